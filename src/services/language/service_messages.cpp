#include "services/language/service_messages.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace tavrine {

namespace {

struct Message
{
    const char *context;
    const char *english;
};

// Contexts whose messages are marked where they are written and never hold a placeholder.
constexpr std::array kMarkedContexts{"AccountMessages", "ApiMessages"};

// What the other services say, word for word as they write it. The connection core and the kill
// switch keep theirs in their own files; until those mark them for translation themselves, the
// entries here carry them into the translations.
constexpr std::array kListedMessages{
    // The running instance, answering the command line (instance_commands.cpp, instance_server.cpp).
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "Not signed in. Open Tavrine VPN and sign in first.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "Tavrine VPN is shutting down.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "Unknown command \"%1\".")},
    Message{"InstanceMessages",
            QT_TRANSLATE_NOOP("InstanceMessages", "Unknown location \"%1\". \"tavrine locations\" lists them.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "The tunnel did not come up in time.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "The tunnel did not come up.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "The tunnel did not come down in time.")},
    Message{"InstanceMessages", QT_TRANSLATE_NOOP("InstanceMessages", "The request could not be read.")},

    // The connection controller, the tunnel client's driver, the tunnel's routes and the system
    // service that runs them (vpn_service.cpp, usque_service.cpp, user_facing_error.h,
    // tunnel_routing.cpp, connection_messages.cpp, the service's answers to its callers).
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Create an account to connect.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages",
                                                    "usque.exe not found next to tavrine.exe — reinstall from the "
                                                    "release zip")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Connection lost. Kill switch active.")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic could not be routed through the tunnel: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic is still blocked: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Names are not resolved through the tunnel: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "the tunnel's network adapter did not appear")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "usque.exe not found next to tavrine.exe")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "WARP MASQUE registration failed: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "no answer within %1 seconds")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "MASQUE TUN requires administrator. Run Tavrine as admin.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "usque exited early (code %1): %2")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "usque exited early (code %1)")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Exception: %1")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "routes of an earlier tunnel could not be removed: %1")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "the tunnel's peer could not be kept outside it: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "the tunnel carries neither IPv4 nor IPv6")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "traffic could not be routed into the tunnel: %1; nor blocked: %2")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "Another program holds the routes this tunnel needs: traffic to "
                                                    "%1 leaves through %2, not through the tunnel.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "traffic to %1 has no route into the tunnel")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages",
                              "The Tavrine VPN service is not running, so nothing can connect. Start it with "
                              "“sudo systemctl start tavrine”, or install Tavrine VPN again.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "The caller could not be identified.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Not allowed: %1.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "The service is stopping.")},
    // The connection core reports these two about the kill switch's block in its own words.
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic is not being blocked: %1")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "Another program removed the kill switch's block; it has been put "
                                                    "back.")},

    // The kill switch and the firewall beneath it (kill_switch_firewall.cpp, platform/*/firewall*).
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Block traffic if VPN drops")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Not blocking: no firewall rights")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Traffic is not being blocked: %1")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages",
                              "Traffic was still blocked from an earlier run; the block has been lifted.")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "Tavrine has no network-administrator rights here and its "
                                                    "firewall helper is not installed.")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Tavrine is not running as administrator.")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "pkexec could not be started: %1")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "the firewall helper did not finish")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the system did not allow the firewall change")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the Windows firewall refused the change (0x%1)")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "the tunnel's DNS could not be set: %1")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the tunnel's IPv6 DNS could not be set: %1")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages",
                              "This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server's "
                              "address stays reachable for every program on this computer, not only for the tunnel "
                              "client. Everything else is blocked.")},
};

// A message inside a message ("Exception: usque exited early (code 1): ...") is looked up at
// most this deep.
constexpr int kMaxNesting = 4;

// The pattern of a listed text with placeholders: "%1" and "%2" match whatever fills them (the
// listed texts hold them in ascending order).
QRegularExpression patternOf(const QString &english)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QString pattern;
    qsizetype from = 0;
    for (auto match = placeholder.globalMatch(english); match.hasNext();) {
        const auto found = match.next();
        pattern += QRegularExpression::escape(english.mid(from, found.capturedStart() - from));
        pattern += QStringLiteral("(.*?)");
        from = found.capturedEnd();
    }
    pattern += QRegularExpression::escape(english.mid(from));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

QString localized(const QString &message, int depth)
{
    if (message.isEmpty() || depth > kMaxNesting)
        return message;
    const auto bytes = message.toUtf8();
    for (const char *context : kMarkedContexts) {
        const auto translated = QCoreApplication::translate(context, bytes.constData());
        if (translated != message)
            return translated;
    }
    for (const auto &entry : kListedMessages) {
        const auto english = QString::fromUtf8(entry.english);
        if (!english.contains(QLatin1Char('%'))) {
            if (english == message)
                return QCoreApplication::translate(entry.context, entry.english);
            continue;
        }
        const auto match = patternOf(english).match(message);
        if (!match.hasMatch())
            continue;
        const auto translated = QCoreApplication::translate(entry.context, entry.english);
        const auto part = [&](int i) { return localized(match.captured(i), depth + 1); };
        // In one pass, so that a "%1" inside what fills a placeholder stays as it is.
        if (match.lastCapturedIndex() == 2)
            return translated.arg(part(1), part(2));
        return translated.arg(part(1));
    }
    return message;
}

} // namespace

QString localizedServiceMessage(const QString &message)
{
    return localized(message, 0);
}

} // namespace tavrine

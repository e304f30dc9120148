#include "services/language/service_messages.h"

#include "services/tunnel/connection_messages.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace tavrine {

namespace {

struct Message
{
    const char *context;
    const char *english;
};

// Contexts whose messages are marked where they are written and never hold a placeholder.
constexpr std::array kMarkedContexts{"AccountMessages", "ApiMessages"};

// What the other services say, word for word as they write it, where they do not mark it
// themselves. A text that begins like another with a placeholder comes before it: the first
// that matches is taken.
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

    // The connection beyond the controller's own texts (services/tunnel/connection_messages.cpp
    // marks those): the app's refusal without an account (vpn_service.cpp), the tunnel client's
    // driver (usque_service.cpp, user_facing_error.h), the tunnel's routes (tunnel_routing.cpp,
    // connection_controller.cpp).
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Create an account to connect.")},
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

    // The system service that runs the controller: the app finding it missing or silent
    // (service_tunnel_control.cpp, pipe_tunnel_control.cpp), its refusals to a caller
    // (service_requests.cpp, service_object.cpp, pipe_endpoint.cpp) and the reasons the system's
    // authority gives (polkit_authority.cpp).
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages",
                              "The Tavrine VPN service is not running, so nothing can connect. Start it with "
                              "“sudo systemctl start tavrine”, or install Tavrine VPN again.")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages",
                              "The Tavrine VPN service is not running, so nothing can connect. Start the "
                              "“Tavrine VPN” service in Services, or install Tavrine VPN again.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "The service did not answer in time.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "The caller could not be identified.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "Not allowed: %1.")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "The service is stopping.")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "the system's authority (polkit) did not answer: %1")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "the system asks for authentication first")},
    Message{"ConnectionMessages", QT_TRANSLATE_NOOP("ConnectionMessages", "the system did not allow it")},
    Message{"ConnectionMessages",
            QT_TRANSLATE_NOOP("ConnectionMessages", "the caller is not logged on at this computer")},

    // The kill switch and the firewall beneath it (kill_switch_firewall.cpp, platform/*/firewall*,
    // platform/windows/wfp/block_session.cpp).
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Block traffic if VPN drops")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Not blocking: no firewall rights")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Traffic is not being blocked: %1")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages",
                              "Traffic was still blocked from an earlier run; the block has been lifted.")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "Tavrine has no network-administrator rights here.")},
    Message{"KillSwitchMessages", QT_TRANSLATE_NOOP("KillSwitchMessages", "Tavrine is not running as administrator.")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the Windows firewall refused the change (0x%1)")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the Windows firewall could not be reached (0x%1)")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the tunnel's network adapter (%1) was not found, so the block "
                                                    "could not let the tunnel through")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "the Windows firewall could not identify the tunnel client %1 "
                                                    "(0x%2), so the block could not let it through")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages", "too many routes inside %1 to keep them reachable")},
    Message{"KillSwitchMessages",
            QT_TRANSLATE_NOOP("KillSwitchMessages",
                              "the tunnel's DNS could not be set: its network adapter (%1) was not found")},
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

QString localized(const QString &message, int depth);

// `message` in the user's language when it is `english` (with whatever fills its placeholders);
// nothing when it is another text.
std::optional<QString> translatedAs(const char *context, const char *english, const QString &message, int depth)
{
    const auto text = QString::fromUtf8(english);
    if (!text.contains(QLatin1Char('%'))) {
        if (text != message)
            return std::nullopt;
        return QCoreApplication::translate(context, english);
    }
    const auto match = patternOf(text).match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const auto translated = QCoreApplication::translate(context, english);
    const auto part = [&](int i) { return localized(match.captured(i), depth + 1); };
    // In one pass, so that a "%1" inside what fills a placeholder stays as it is.
    if (match.lastCapturedIndex() == 2)
        return translated.arg(part(1), part(2));
    return translated.arg(part(1));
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
        if (auto translated = translatedAs(entry.context, entry.english, message, depth))
            return *translated;
    }
    for (const char *english : connection_messages::templates()) {
        if (auto translated = translatedAs(connection_messages::kContext, english, message, depth))
            return *translated;
    }
    return message;
}

} // namespace

QString localizedServiceMessage(const QString &message)
{
    return localized(message, 0);
}

} // namespace tavrine

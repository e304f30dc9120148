#include "standin_switches.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kEnvironmentPrefix = "USQUE_STANDIN_";
constexpr auto kSwitchFileName = "usque-standin.json";
// 2147483647 / 1000 gives 2147483 s, which is 2147483000 ms and still fits an int; one second more
// would be 2147484000 ms and overflow.
constexpr int kMaxDelaySeconds = std::numeric_limits<int>::max() / 1000; // kept in ms as int

// Collects raw switch values, file first, environment over it, and remembers the
// first problem so that a misconfigured test fails loudly instead of silently.
class SwitchSource
{
public:
    SwitchSource() { readSwitchFile(); }

    // A recorded problem comes before unknown keys. Call this only after all switches have been
    // read, since a file key not yet asked for counts as unknown. Misspelt environment variables
    // are not noticed, as only the file's keys are checked.
    QString error() const
    {
        if (!m_error.isEmpty())
            return m_error;
        for (auto it = m_fileValues.cbegin(); it != m_fileValues.cend(); ++it) {
            if (!m_consumedKeys.contains(it.key()))
                return QStringLiteral("unknown switch \"%1\" in %2").arg(it.key(), m_filePath);
        }
        return {};
    }

    // The key is marked as consumed before the environment is looked at, so a file key that a
    // variable overrides is not reported as unknown. A variable that is set but empty still wins:
    // an empty ENDPOINT_V4 clears the default peer. File keys must be in lower case to match.
    std::optional<QString> raw(const QString& name)
    {
        const QString key = name.toLower();
        m_consumedKeys.insert(key);
        const QByteArray variable = kEnvironmentPrefix + name.toLatin1();
        if (qEnvironmentVariableIsSet(variable.constData()))
            return qEnvironmentVariable(variable.constData());
        if (m_fileValues.contains(key))
            return m_fileValues.value(key);
        return std::nullopt;
    }

    void text(const QString& name, QString& target)
    {
        if (const auto value = raw(name))
            target = *value;
    }

    // Unset keeps the default, but an empty value means off, so an empty TUN variable turns off a
    // flag that is on by default. Other words are an error and leave the target as it was.
    void flag(const QString& name, bool& target)
    {
        const auto value = raw(name);
        if (!value)
            return;
        const QString lowered = value->trimmed().toLower();
        if (QStringList{u"1"_s, u"true"_s, u"yes"_s, u"on"_s}.contains(lowered))
            target = true;
        else if (QStringList{u"0"_s, u"false"_s, u"no"_s, u"off"_s, QString()}.contains(lowered))
            target = false;
        else
            fail(name, *value, u"a flag (1 or 0)"_s);
    }

    void number(const QString& name, int minimum, int maximum, int& target)
    {
        const auto value = raw(name);
        if (!value)
            return;
        bool ok = false;
        // Parsed as 64 bits so that a value such as 3000000000 reaches the range check and is
        // refused instead of being cut down to an int.
        const qlonglong parsed = value->trimmed().toLongLong(&ok);
        if (!ok || parsed < minimum || parsed > maximum)
            fail(name, *value, QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum));
        else
            target = int(parsed);
    }

    // Gives the target a value only when the switch is set, so that an explicit 0 (at once) stays
    // distinct from no value. After a bad number the target holds 0 and the error is recorded by
    // number().
    void optionalNumber(const QString& name, int maximum, std::optional<int>& target)
    {
        if (!raw(name))
            return;
        int parsed = 0;
        number(name, 0, maximum, parsed);
        target = parsed;
    }

    // The text is stored before it is checked, so after a failure the target holds the bad text
    // and only the error tells. Empty passes as "no address"; endpoint() and ipv6Address() work
    // the same way.
    void ipv4Address(const QString& name, QString& target)
    {
        text(name, target);
        if (!target.isEmpty() && !isIpv4Address(target))
            fail(name, target, u"an IPv4 address"_s);
    }

    void endpoint(const QString& name, QString& target)
    {
        text(name, target);
        if (!target.isEmpty() && !parseEndpoint(target))
            fail(name, target, u"ADDRESS:PORT or [IPv6]:PORT"_s);
    }

    void ipv6Address(const QString& name, QString& target)
    {
        text(name, target);
        QHostAddress address;
        if (!target.isEmpty()
            && (!address.setAddress(target) || address.protocol() != QAbstractSocket::IPv6Protocol))
            fail(name, target, u"an IPv6 address"_s);
    }

private:
    static bool isIpv4Address(const QString& text)
    {
        const QStringList parts = text.split(u'.');
        if (parts.size() != 4)
            return false;
        for (const QString& part : parts) {
            bool ok = false;
            const int value = part.toInt(&ok);
            if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255)
                return false;
        }
        return true;
    }

    // Keeps the earliest problem, so a file that could not be read is not hidden by a bad switch
    // found later.
    void fail(const QString& name, const QString& value, const QString& expected)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("switch %1%2 is \"%3\", expected %4")
                          .arg(QLatin1String(kEnvironmentPrefix), name, value, expected);
    }

    void readSwitchFile()
    {
        m_filePath = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kSwitchFileName));
        QFile file(m_filePath);
        // Having no file is normal: the environment and the defaults then decide alone.
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString());
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (!document.isObject()) {
            m_error = QStringLiteral("%1 is not a JSON object: %2").arg(m_filePath, parseError.errorString());
            return;
        }
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // Each value becomes the text a variable would hold: true turns into "1" and 500 into
            // "500". With 17 digits 1.5 stays "1.5", which number() then refuses as not whole. A
            // null is skipped, as if the key were absent.
            const QJsonValue value = it.value();
            if (value.isString())
                m_fileValues.insert(it.key(), value.toString());
            else if (value.isBool())
                m_fileValues.insert(it.key(), value.toBool() ? u"1"_s : u"0"_s);
            else if (value.isDouble())
                m_fileValues.insert(it.key(), QString::number(value.toDouble(), 'g', 17));
            else if (!value.isNull())
                m_error = QStringLiteral("%1: \"%2\" must be a text, number or boolean").arg(m_filePath, it.key());
        }
    }

    QString m_filePath;
    QHash<QString, QString> m_fileValues;
    QSet<QString> m_consumedKeys;
    QString m_error;
};

} // namespace

std::optional<std::pair<QHostAddress, quint16>> parseEndpoint(const QString& text)
{
    // The last colon separates the port, because an IPv6 address has colons of its own.
    // "[2001:db8::1]:443" gives 2001:db8::1 and 443, while ":443" has no host and is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return std::nullopt; // an IPv6 address needs its brackets
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    const QHostAddress address(host);
    // QHostAddress does not look up names, so "localhost:80" gives a null address and is refused,
    // as is port 0.
    if (!ok || port == 0 || port > 65535 || address.isNull())
        return std::nullopt;
    return std::make_pair(address, quint16(port));
}

// Each switch needs its line here: without one, its key in the file would be reported as unknown.
// The struct is returned even when there is an error, so callers must check the error text.
LoadedSwitches loadStandinSwitches()
{
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    SwitchSource source;
    StandinSwitches s;
    source.text(u"LOG"_s, s.logPath);
    source.text(u"FAIL_REGISTER"_s, s.failRegisterText);
    source.flag(u"FAIL_REGISTER_STDOUT"_s, s.failRegisterToStdout);
    source.flag(u"REGISTER_NO_KEY"_s, s.registerWithoutKey);
    source.number(u"REGISTER_DELAY_MS"_s, 0, kMaxInt, s.registerDelayMs);
    source.flag(u"NESTED"_s, s.nestedIdentity);
    source.optionalNumber(u"EXIT_AFTER_MS"_s, kMaxInt, s.exitAfterMs);
    // Unix passes only the low 8 bits of an exit code to the parent, so 256 would arrive as 0.
    source.number(u"EXIT_CODE"_s, 0, 255, s.exitCode);
    source.text(u"EXIT_STDERR"_s, s.exitStderrText);
    source.optionalNumber(u"DIE_AFTER_S"_s, kMaxDelaySeconds, s.dieAfterS);
    source.number(u"FLOOD_STDERR"_s, 0, kMaxInt, s.floodStderrBytes);
    source.flag(u"IGNORE_TERM"_s, s.ignoreTerm);
    source.optionalNumber(u"CHATTER_MS"_s, kMaxInt, s.chatterMs);
    source.flag(u"TUN"_s, s.tunAllowed);
    source.flag(u"REQUIRE_TUN"_s, s.tunRequired);
    source.number(u"TUN_DELAY_MS"_s, 0, kMaxInt, s.tunDelayMs);
    source.text(u"TUN_NAME"_s, s.tunNameTemplate);
    source.ipv4Address(u"TUN_ADDRESS"_s, s.tunAddress);
    source.ipv4Address(u"TUN_PEER"_s, s.tunPeer);
    source.endpoint(u"PEER_TRAFFIC"_s, s.peerTraffic);
    source.number(u"PEER_TRAFFIC_INTERVAL_MS"_s, 10, 60000, s.peerTrafficIntervalMs);
    source.ipv6Address(u"TUN_ADDRESS6"_s, s.tunAddress6);
    source.flag(u"SELF_ROUTE"_s, s.selfRoute);
    source.flag(u"TUN_DOWN"_s, s.tunDown);
    source.ipv4Address(u"ENDPOINT_V4"_s, s.endpointV4);
    source.ipv6Address(u"ENDPOINT_V6"_s, s.endpointV6);
    return {s, source.error()};
}

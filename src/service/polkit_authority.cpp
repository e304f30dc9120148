/*
 * Puts one yes-or-no question to polkit over D-Bus and turns the reply into an Authorization.
 * check() wraps the caller's bus name in a PolkitSubject, sends it without blocking the thread and
 * reads the first reply argument back as a PolkitResult. The stream operators give both structs
 * their wire form, and QtDBus finds them only through registerTypes(), which therefore has to run
 * before the first check(). An error, a timeout or an empty reply counts as a refusal.
 */
#include "service/polkit_authority.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QMap>
#include <QVariantMap>

#include <chrono>

namespace {

// "(sa{sv})": the kind of subject and its details.
struct PolkitSubject
{
    QString kind;
    QVariantMap details;
};

// "(bba{ss})": authorized, a challenge (authentication would be needed), details.
struct PolkitResult
{
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> details;
};

// The streaming order is the wire layout, as D-Bus structures carry no field names. Registration
// needs both directions, even for a type that is only sent or only received here.
QDBusArgument &operator<<(QDBusArgument &argument, const PolkitSubject &subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitSubject &subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PolkitResult &result)
{
    argument.beginStructure();
    argument << result.authorized << result.challenge << result.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitResult &result)
{
    argument.beginStructure();
    argument >> result.authorized >> result.challenge >> result.details;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PolkitSubject)
Q_DECLARE_METATYPE(PolkitResult)

namespace tavrine {

namespace {

constexpr quint32 kAllowUserInteraction = 0x1;
// polkit answers at once unless it asks the user; then the user has this long.
constexpr std::chrono::milliseconds kAnswerTimeout{10'000};
constexpr std::chrono::milliseconds kPromptTimeout{5 * 60'000};

} // namespace

PolkitAuthority::PolkitAuthority(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void PolkitAuthority::registerTypes()
{
    qDBusRegisterMetaType<PolkitSubject>();
    qDBusRegisterMetaType<PolkitResult>();
    // check() passes an empty map of this type as the details, and QtDBus does not know a{ss} by
    // itself.
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

// The parameters are taken by value, so they live in the coroutine's frame while it waits. Nothing
// after the co_await reads a member.
QCoro::Task<Authorization> PolkitAuthority::check(ServiceCaller caller, QString actionId, bool mayPrompt)
{
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                               QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                               QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                               QStringLiteral("CheckAuthorization"));
    const PolkitSubject subject{QStringLiteral("system-bus-name"), {{QStringLiteral("name"), caller.name}}};
    call << QVariant::fromValue(subject) << actionId << QVariant::fromValue(QMap<QString, QString>())
         << quint32(mayPrompt ? kAllowUserInteraction : 0) << QString();
    // With the short limit, a user still typing a password after 10 seconds would be refused; a
    // prompt gets 300,000 ms instead.
    const auto timeout = mayPrompt ? kPromptTimeout : kAnswerTimeout;
    QDBusPendingCall pending = m_bus.asyncCall(call, int(timeout.count()));
    const QDBusMessage reply = co_await pending;
    // A timeout also arrives here, as an error message. The test for no arguments protects
    // constFirst() below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return Authorization{false, QStringLiteral("the system's authority (polkit) did not answer: ")
                                           + reply.errorMessage()};
    }
    const auto result = qdbus_cast<PolkitResult>(reply.arguments().constFirst());
    if (result.authorized)
        co_return Authorization{true, {}};
    // Only `authorized` decides; `challenge` merely picks the words of the refusal.
    co_return Authorization{false, result.challenge ? QStringLiteral("the system asks for authentication first")
                                                    : QStringLiteral("the system did not allow it")};
}

} // namespace tavrine

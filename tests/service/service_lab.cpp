/*
 * Builds a small private system around one test: a temporary folder, a user, a D-Bus daemon, a
 * mock polkit and, on request, the service itself. The constructor runs make(), whose steps depend
 * on one another in order and stop at the first that fails, leaving the reason in m_error. After
 * that, root's calls go to the service over one named bus connection, while the user's programs go
 * through runuser with an environment built from nothing. The lab's own processes find its bus
 * through DBUS_SYSTEM_BUS_ADDRESS. The destructor takes down whatever was made, even when make()
 * got only part of the way.
 */
#include "service_lab.h"

#include "service/protocol/service_protocol.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrine::test {

namespace {

using namespace tavrine::service_protocol;

// Each step of making the lab is quick; this only bounds a wait that never should be long.
constexpr int kStepMs = 10000;
// Two minutes for one blocking call to the service. A command gets 30 seconds more, so one that
// waits as long as such a call still has time to print its result and exit.
constexpr int kCallMs = 120000;
constexpr int kCommandMs = 150000;
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kDbusmock = QStringLiteral("/usr/lib/python3/dist-packages/dbusmock");

// Empty means success; otherwise the text names the command line and what it printed, with stderr
// merged in so that the tool's own complaint is part of it. A program that cannot be started also
// ends up here, as waitForFinished() then returns false.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kStepMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
               + QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

bool copyExecutable(const QString &from, const QString &to, QFile::Permissions permissions)
{
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first. The result is
    // ignored because usually there is nothing to remove.
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, permissions);
}

// Mode 0755 for what the ordinary user must enter or run, and 0700 below for what stays with its
// owner.
const QFile::Permissions kEveryoneRuns = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kOwnerRuns = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

// Gives the first obstacle found, root before the programs. dbusmock is looked for as a folder
// because it is a Python module, run later with python3 -m.
std::optional<QString> ServiceLab::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("the system service runs as root, and the test makes a user: it needs root (CI runs as root)");
    for (const auto &program : {QStringLiteral("/usr/bin/dbus-daemon"), QStringLiteral("/usr/sbin/runuser"),
                                QStringLiteral("/usr/sbin/useradd"), QStringLiteral("/usr/sbin/userdel"), kPython}) {
        if (!QFileInfo(program).isExecutable())
            return program + QStringLiteral(" is missing (tools/setup.sh installs it)");
    }
    if (!QFileInfo(kDbusmock).isDir())
        return QStringLiteral("python3-dbusmock is missing (tools/setup.sh installs it)");
    return std::nullopt;
}

ServiceLab::ServiceLab()
    : m_folder(QStringLiteral("/tmp/tavrine-service-lab-XXXXXX"))
{
    // A failure does not throw: the object exists all the same, so its destructor still runs and
    // removes what make() had finished.
    m_error = make();
}

QString ServiceLab::make()
{
    // QTemporaryDir makes its folder with mode 0700. Without the wider mode the ordinary user
    // could reach neither the program copies, nor the bus socket, nor the home folder inside it.
    if (!m_folder.isValid() || ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755) != 0)
        return QStringLiteral("no folder for the lab");
    const auto path = [this](const QString &name) { return m_folder.filePath(name); };
    QDir(m_folder.path()).mkpath(QStringLiteral("bin"));
    QDir(m_folder.path()).mkpath(QStringLiteral("service"));
    // Set explicitly, as the modes mkpath() gives depend on the umask. Only root can enter the
    // service's folder.
    QFile::setPermissions(path(QStringLiteral("bin")), kEveryoneRuns);
    QFile::setPermissions(path(QStringLiteral("service")), kOwnerRuns);
    // The checkout may sit where the user cannot enter: the user runs copies.
    if (!copyExecutable(QStringLiteral(TAVRINE_APP_EXE), path(QStringLiteral("bin/tavrine")), kEveryoneRuns)
        || !copyExecutable(QStringLiteral(TAVRINE_SERVICE_EXE), path(QStringLiteral("service/tavrine-service")), kOwnerRuns)
        || !copyExecutable(QCoreApplication::applicationDirPath() + QStringLiteral("/usque"),
                           path(QStringLiteral("service/usque")), kOwnerRuns))
        return QStringLiteral("the programs could not be copied into the lab");

    // The process id keeps test programs that run at the same time from sharing a user: process
    // 4242 makes "tvrnlab4242".
    m_user = QStringLiteral("tvrnlab%1").arg(QCoreApplication::applicationPid());
    const auto home = path(QStringLiteral("home"));
    if (auto problem = run(QStringLiteral("/usr/sbin/useradd"),
                           {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                            home, QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_user});
        !problem.isEmpty()) {
        // The destructor takes a non-empty name as a user to kill and delete, so a name that was
        // never created must not stay here.
        m_user.clear();
        return problem;
    }
    for (const auto &folder : {QStringLiteral("home"), QStringLiteral("home/run"), QStringLiteral("home/.config/Tavrine"),
                               QStringLiteral("home/.local/share")})
        QDir(m_folder.path()).mkpath(folder);
    // The runtime folder is private to its user, as XDG_RUNTIME_DIR has to be.
    QFile::setPermissions(path(QStringLiteral("home/run")), kOwnerRuns);
    // Comes after every folder is made: root created them, and only what exists by now is handed
    // to the user.
    if (auto problem = run(QStringLiteral("/usr/bin/chown"), {QStringLiteral("-R"), m_user, home}); !problem.isEmpty())
        return problem;

    // The bus, with the service's policy as the package installs it.
    QFile templateFile(QStringLiteral(TAVRINE_BUS_CONFIG_TEMPLATE));
    QFile config(path(QStringLiteral("bus.conf")));
    if (!templateFile.open(QIODevice::ReadOnly) || !config.open(QIODevice::WriteOnly))
        return QStringLiteral("no bus configuration");
    auto text = QString::fromUtf8(templateFile.readAll());
    text.replace(QStringLiteral("@LISTEN@"), QStringLiteral("unix:path=") + path(QStringLiteral("bus")));
    text.replace(QStringLiteral("@SERVICE_POLICY@"), QStringLiteral(TAVRINE_SERVICE_BUS_POLICY));
    config.write(text.toUtf8());
    // Closing writes out the buffered text; the daemon started next must find the whole
    // configuration on disk.
    config.close();
    m_bus = std::make_unique<QProcess>();
    // With --nofork the daemon stays the child that m_bus holds, so the destructor can end it. It
    // prints its addresses on standard output, and that line is also the sign that it is ready.
    m_bus->start(QStringLiteral("/usr/bin/dbus-daemon"),
                 {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    // Also stops waiting when the daemon exits, so a bad configuration is reported at once instead
    // of after kStepMs. The second check tells the two outcomes apart.
    if (!QTest::qWaitFor([this] { return m_bus->canReadLine() || m_bus->state() == QProcess::NotRunning; }, kStepMs)
        || !m_bus->canReadLine())
        return QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_bus->readAllStandardError());
    // "unix:path=...,guid=...;tcp:host=127.0.0.1,port=...,guid=..."
    for (const auto &address : QString::fromLatin1(m_bus->readLine().trimmed()).split(QLatin1Char(';'))) {
        // The whole entry is kept, guid included. If the configuration has no TCP listener,
        // m_anonymousAddress stays empty.
        if (address.startsWith(QLatin1String("unix:")))
            m_busAddress = address;
        else if (address.startsWith(QLatin1String("tcp:")))
            m_anonymousAddress = address;
    }
    // Qt keeps the connection under this name; bus() finds it again by it, and the destructor
    // closes it by it.
    m_connectionName = QStringLiteral("tavrine-service-lab");
    auto connection = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!connection.isConnected())
        return QStringLiteral("cannot reach the lab's bus: ") + connection.lastError().message();

    // polkit's stand-in: everything is refused until the test allows it.
    m_polkit = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    // Sends the mock to the lab's bus; it would otherwise look for the machine's system bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    m_polkit->setProcessEnvironment(environment);
    m_polkit->setProcessChannelMode(QProcess::MergedChannels);
    m_polkit->start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                              QStringLiteral("polkitd")});
    const auto polkitThere = [&connection] {
        return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.PolicyKit1")).value();
    };
    if (!QTest::qWaitFor(polkitThere, kStepMs))
        return QStringLiteral("polkit's stand-in did not start: ") + QString::fromLocal8Bit(m_polkit->readAll());
    return {};
}

ServiceLab::~ServiceLab()
{
    // Apps go first, while the service and the bus they use are still there. This kills the
    // runuser process; whatever the user still has running is ended by pkill below.
    for (const auto &app : m_apps) {
        app->kill();
        app->waitForFinished(kStepMs);
    }
    // Must come before the bus goes, since stopService() asks the bus whether the name was
    // released. Only a process that has not ended may be signalled: processId() is 0 afterwards,
    // and to kill() 0 means the caller's own process group.
    if (m_service && m_service->state() != QProcess::NotRunning)
        stopService(SIGTERM);
    QDBusConnection::disconnectFromBus(m_connectionName);
    for (auto *process : {m_polkit.get(), m_bus.get()}) {
        if (process) {
            process->terminate();
            if (!process->waitForFinished(kStepMs))
                process->kill();
            process->waitForFinished(kStepMs);
        }
    }
    if (!m_user.isEmpty()) {
        // userdel refuses a user who still has processes, so these are killed first.
        run(QStringLiteral("/usr/bin/pkill"), {QStringLiteral("-KILL"), QStringLiteral("-u"), m_user});
        run(QStringLiteral("/usr/sbin/userdel"), {m_user});
    }
}

bool ServiceLab::startService()
{
    // Each start gets a new QProcess but the same state folder, so a service started again finds
    // what the one before it stored.
    m_service = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    m_service->setProcessEnvironment(environment);
    m_service->setProcessChannelMode(QProcess::MergedChannels);
    m_service->start(m_folder.filePath(QStringLiteral("service/tavrine-service")),
                     {QStringLiteral("--state-dir"), m_folder.filePath(QStringLiteral("state"))});
    auto connection = bus();
    const auto onTheBus = [&connection, this] {
        // An early exit ends the wait too, which is why the state is checked again after it.
        return m_service->state() == QProcess::NotRunning
               || connection.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value();
    };
    if (!QTest::qWaitFor(onTheBus, kStepMs) || m_service->state() == QProcess::NotRunning) {
        // As m_error is set here, ready() is false from now on as well.
        m_error = QStringLiteral("the service did not start: ") + serviceOutput();
        return false;
    }
    return true;
}

void ServiceLab::stopService(int signal)
{
    if (!m_service)
        return;
    ::kill(pid_t(m_service->processId()), signal);
    m_service->waitForFinished(kStepMs);
    // The process being gone is not enough: the bus drops the name only when it notices the closed
    // connection. A startService() right after could otherwise see the old name and take the new
    // service for ready.
    auto connection = bus();
    // Bounded: a name still taken by then is said, not waited for.
    const bool released = QTest::qWaitFor([&connection] {
        return !connection.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value();
    }, kStepMs);
    if (!released)
        qWarning("the service's bus name is still taken after it stopped");
}

bool ServiceLab::serviceRuns() const
{
    // A process still starting does not count as running.
    return m_service && m_service->state() == QProcess::Running;
}

// Reading empties the process's buffer, so the text is gathered in m_serviceOutput. Each call
// returns everything read so far, including what was read before a restart.
QString ServiceLab::serviceOutput() const
{
    if (m_service)
        m_serviceOutput += QString::fromLocal8Bit(m_service->readAll());
    return m_serviceOutput;
}

bool ServiceLab::allowActions(const QStringList &actions)
{
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                                  QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                  QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("SetAllowed"));
    // The list goes in as one argument, an array of strings, not as one argument for each action.
    message << actions;
    return bus().call(message, QDBus::Block, kStepMs).type() == QDBusMessage::ReplyMessage;
}

QDBusConnection ServiceLab::bus() const
{
    // Only looks the connection up by name. If make() failed before connecting, the result is a
    // connection that is not connected.
    return QDBusConnection(m_connectionName);
}

// Errors and timeouts come back as a message of type ErrorMessage, so callers must check the type.
// QDBus::Block runs no event loop: signals and process output are handled only after the call
// returns.
QDBusMessage ServiceLab::call(const QString &method, const QVariantList &arguments)
{
    auto message = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                                  QString::fromLatin1(kInterface), method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, kCallMs);
}

QVariant ServiceLab::property(const QString &name)
{
    auto message = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << QString::fromLatin1(kInterface) << name;
    const auto reply = bus().call(message, QDBus::Block, kStepMs);
    // An error reply gives an invalid QVariant. A good one holds the value wrapped in a
    // QDBusVariant, which is taken off so that callers get the plain value.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QProcessEnvironment ServiceLab::userEnvironment() const
{
    // Starts empty, so nothing of root's environment leaks in. The XDG paths must match the
    // folders make() creates under home.
    QProcessEnvironment environment;
    const auto home = m_folder.filePath(QStringLiteral("home"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    return environment;
}

// Gives runuser's arguments: -u, the user, --, /usr/bin/env, -i, then HOME=... and the other
// variables, then the program and its arguments. The -- ends runuser's own options, so that -i
// reaches env. Each word is a separate argument and no shell reads them, so spaces need no
// quoting.
QStringList ServiceLab::asUser(const QString &program, const QStringList &arguments) const
{
    // runuser keeps little of the caller's environment: the user's is given in full.
    QStringList words{QStringLiteral("-u"), m_user, QStringLiteral("--"), QStringLiteral("/usr/bin/env"),
                      QStringLiteral("-i")};
    const auto environment = userEnvironment();
    for (const auto &key : environment.keys())
        words.append(key + QLatin1Char('=') + environment.value(key));
    words.append(program);
    words.append(arguments);
    return words;
}

CommandRun ServiceLab::commandLine(const QStringList &arguments)
{
    return runAsUser(m_folder.filePath(QStringLiteral("bin/tavrine")), arguments);
}

CommandRun ServiceLab::runAsUser(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/sbin/runuser"), asUser(program, arguments));
    // Also false when runuser could not be started. Either way the result is the default
    // CommandRun: exit code -1 and no output, even if the command had printed something.
    if (!process.waitForFinished(kCommandMs)) {
        process.kill();
        process.waitForFinished(kStepMs);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

// The lab owns the process, and the pointer holds until the lab is destroyed; starting more apps
// does not move it. A null pointer means runuser did not start. A valid one does not yet say that
// the app itself is up.
QProcess *ServiceLab::startApp()
{
    auto app = std::make_unique<QProcess>();
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->start(QStringLiteral("/usr/sbin/runuser"), asUser(m_folder.filePath(QStringLiteral("bin/tavrine")), {}));
    if (!app->waitForStarted(kStepMs))
        return nullptr;
    m_apps.push_back(std::move(app));
    return m_apps.back().get();
}

bool ServiceLab::signInUser()
{
    // As the window keeps the account after a sign-in; the token is not needed by the command line.
    const auto path = m_folder.filePath(QStringLiteral("home/.config/Tavrine/Tavrine.conf"));
    QFile file(path);
    // Replaces the whole file, so any other setting the app had stored is lost.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The value is JSON inside a quoted INI string, hence the escaped quotes: read back, it begins
    // {"accountId":"1234567890123456".
    file.write(R"([General]
user_account="{\"accountId\":\"1234567890123456\",\"deviceIds\":[\"d1\"],\"createdAt\":\"2026-01-02T03:04:05.000Z\",\"deviceCount\":1}"
)");
    file.close();
    // Root has just written the file; the app, running as the user, must be able to change it.
    return run(QStringLiteral("/usr/bin/chown"), {m_user, path}).isEmpty();
}

bool ServiceLab::giveToUser(const QString &path) const
{
    // Null when there is no such user, and the answer is then false. lchown() changes a symbolic
    // link itself rather than its target, and a folder's contents keep their owner.
    const auto *user = ::getpwnam(m_user.toLocal8Bit().constData());
    return user && ::lchown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace tavrine::test

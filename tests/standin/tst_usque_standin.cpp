// Runs the usque stand-in as a real child process and checks what the app's
// driver relies on: identity files, exit codes and texts, and signal handling.

#include "network_guard.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cstring>
#include <linux/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int kProcessTimeoutMs = 10'000;            // generous for a loaded shared machine
constexpr int kIgnoredTerminationWindowMs = 500;     // long enough for a handled SIGTERM to end it
constexpr int kLoopbackDeliveryMs = 200;             // a datagram on loopback has long arrived by then
// Size of the decoded key; in the JSON the same 32 bytes are 44 characters of padded base64.
constexpr qsizetype kPrivateKeyBytes = 32;
constexpr int kProbeBatchDatagrams = 250; // half the TUN queue (500): a batch never overruns a live reader
constexpr int kProbeBatches = 4;          // 1000 in all, twice the queue: an idle reader gets stuck

const auto kConfigToken = u"CONFIG"_s; // stands for the config path in argument tables

// A missing file, text that is not JSON and a document that is not an object all give an empty
// object. Callers then see absent members, and registerFailure() can ask for a key without first
// checking that a file was written.
QJsonObject readJsonObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The pattern must cover the text from first to last character, so an empty pattern accepts only
// empty output. The tables use that to say that a stream stays silent.
bool matchesWhole(const QString& pattern, const QString& text)
{
    // Without this option a dot stops at a newline, and ".*" could not span usage text of several
    // lines.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::DotMatchesEverythingOption);
    return expression.match(text).hasMatch();
}

} // namespace

class TstUsqueStandin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row, not just around every function, so
    // each row gets its own directory and process. A slot ending in _data fills the table for the
    // slot of the same name.
    void init();
    void cleanup();

    void registerWritesIdentity_data();
    void registerWritesIdentity();
    void registerFailure_data();
    void registerFailure();
    void runEndsByItself_data();
    void runEndsByItself();
    void terminationSignal_data();
    void terminationSignal();
    void tunDeviceLivesWhileRunning();
    void peerTrafficReachesThePeer_data();
    void peerTrafficReachesThePeer();
    void peerTrafficNeedsAnEndpoint();

private:
    // The reference points into m_process and dies with the next start(), also with the one hidden
    // in writeIdentity(). Fetch it after writing the identity, not before.
    QProcess& start(const QStringList& arguments, const QStringList& switches,
                    const QString& program = QStringLiteral(USQUE_STANDIN_PATH));
    bool waitUntilReady();
    void writeIdentity();
    QString configPath() const { return m_dir->filePath(u"usque.json"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
};

void TstUsqueStandin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after failed and skipped rows too, so a test may return while its child is still running.
// It uses kill() because a child started with IGNORE_TERM would outlive a polite request.
void TstUsqueStandin::cleanup()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(kProcessTimeoutMs);
    }
    m_process.reset();
}

// switches are "NAME=value" without the USQUE_STANDIN_ prefix. The TUN stays off
// unless a test asks for it: most tests have no use for a network interface.
QProcess& TstUsqueStandin::start(const QStringList& arguments, const QStringList& switches, const QString& program)
{
    // The caller's environment is kept, but switches set in the surrounding shell are dropped so
    // that they cannot change a row's outcome. keys() returns a list of its own, so removing
    // entries does not disturb the loop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys()) {
        if (key.startsWith("USQUE_STANDIN_"_L1))
            environment.remove(key);
    }
    // Inserted before the caller's switches, so that "TUN=1" in the list replaces it.
    environment.insert(u"USQUE_STANDIN_TUN"_s, u"0"_s);
    // Only the first '=' separates name and value: "EXIT_CODE=3" becomes USQUE_STANDIN_EXIT_CODE
    // with "3", and any later '=' stays in the value.
    for (const QString& assignment : switches)
        environment.insert(u"USQUE_STANDIN_"_s + assignment.section(u'=', 0, 0), assignment.section(u'=', 1));

    QStringList resolved = arguments;
    // The token is replaced inside strings as well, so no other argument may contain "CONFIG".
    resolved.replaceInStrings(kConfigToken, configPath());
    // Assigning here destroys the previous QProcess along with its unread output.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // Does not wait for the launch. A program that cannot be started shows up later, in
    // waitForFinished() or waitUntilReady().
    m_process->start(program, resolved);
    return *m_process;
}

// Peeks rather than reads, so the output stays buffered and a test can still take the first line
// afterwards.
bool TstUsqueStandin::waitUntilReady()
{
    // The stand-in says "ready" once its signal handlers are in place.
    const auto isReady = [this] { return m_process->peek(4096).contains("ready\n"); };
    // The wait also stops when the child ends, so an early exit fails at once instead of using up
    // the timeout. Both conditions are then checked again, because a child that printed "ready"
    // and died is of no use to the caller.
    return QTest::qWaitFor([&] { return isReady() || m_process->state() == QProcess::NotRunning; },
                           kProcessTimeoutMs)
        && isReady() && m_process->state() == QProcess::Running;
}

// Registers without switches, which puts the identity at the top level of the file, and waits for
// the end so that m_process is free for the next start().
void TstUsqueStandin::writeIdentity()
{
    QProcess& process = start({u"register"_s, u"-c"_s, kConfigToken, u"-a"_s, u"-n"_s, u"Tavrine"_s, u"-m"_s, u"PC"_s}, {});
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
}

void TstUsqueStandin::registerWritesIdentity_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("container"); // member holding the identity, empty: top level

    QTest::addRow("top level") << QStringList{} << QString();
    QTest::addRow("inside account") << QStringList{u"NESTED=1"_s} << u"account"_s;
}

void TstUsqueStandin::registerWritesIdentity()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, container);

    QProcess& process =
        start({u"register"_s, u"-c"_s, kConfigToken, u"-a"_s, u"-n"_s, u"Tavrine"_s, u"-m"_s, u"PC"_s}, switches);
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());

    const QJsonObject root = readJsonObject(configPath());
    const QJsonObject identity = container.isEmpty() ? root : root.value(container).toObject();
    // In the nested layout the key must have moved, not been copied: a second one at the top level
    // would hide a reader that never looks inside the container.
    QVERIFY(container.isEmpty() || !root.contains("private_key"_L1));
    // With this flag a bad character yields an empty array, which fails the size check. The
    // default would skip the character and carry on.
    const QByteArray key = QByteArray::fromBase64(identity.value("private_key"_L1).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    QCOMPARE(key.size(), kPrivateKeyBytes);
    QCOMPARE(identity.value("name"_L1).toString(), u"Tavrine"_s);
    QCOMPARE(identity.value("model"_L1).toString(), u"PC"_s);

    // What one registration writes, the run command accepts.
    start({u"run"_s, u"-c"_s, kConfigToken}, {});
    // This run gets no NESTED switch, even in the nested row, so it has to find the identity in
    // either place by itself. The child is left running for cleanup() to end.
    QVERIFY(waitUntilReady());
}

void TstUsqueStandin::registerFailure_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutPattern");
    QTest::addColumn<QString>("stderrPattern");
    QTest::addColumn<bool>("fileWritten");

    // The valid command line. Rows about switches share it, so their result can only come from the
    // switch; the "-a missing" row is the same line without that flag.
    const QStringList goodShape{u"register"_s, u"-c"_s, kConfigToken, u"-a"_s, u"-n"_s, u"Tavrine"_s, u"-m"_s, u"PC"_s};
    QTest::addRow("failure text on stderr")
        << QStringList{u"FAIL_REGISTER=quota exceeded"_s} << goodShape << 1 << QString() << u"quota exceeded"_s << false;
    QTest::addRow("failure text on stdout")
        << QStringList{u"FAIL_REGISTER=quota exceeded"_s, u"FAIL_REGISTER_STDOUT=1"_s} << goodShape << 1
        << u"quota exceeded"_s << QString() << false;
    // Exit code 0 and a file on disk, yet no key: a caller cannot take the exit code alone as
    // proof of a registration.
    QTest::addRow("success without a key")
        << QStringList{u"REGISTER_NO_KEY=1"_s} << goodShape << 0 << QString() << QString() << true;
    QTest::addRow("-a missing")
        << QStringList{} << QStringList{u"register"_s, u"-c"_s, kConfigToken, u"-n"_s, u"Tavrine"_s, u"-m"_s, u"PC"_s}
        << 2 << QString() << u"usage: .*"_s << false;
    QTest::addRow("unknown command")
        << QStringList{} << QStringList{u"enroll"_s, u"-c"_s, kConfigToken} << 2 << QString() << u"usage: .*"_s << false;
    // A value that is not a number ends with 2, like a usage error, and the message must give the
    // switch's full name.
    QTest::addRow("bad switch value")
        << QStringList{u"REGISTER_DELAY_MS=soon"_s} << goodShape << 2 << QString()
        << u".*USQUE_STANDIN_REGISTER_DELAY_MS.*"_s << false;
}

void TstUsqueStandin::registerFailure()
{
    QFETCH(QStringList, switches);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutPattern);
    QFETCH(QString, stderrPattern);
    QFETCH(bool, fileWritten);

    QProcess& process = start(arguments, switches);
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(matchesWhole(stdoutPattern, standardOutput), qPrintable(standardOutput));
    QVERIFY2(matchesWhole(stderrPattern, standardError), qPrintable(standardError));
    QCOMPARE(QFile::exists(configPath()), fileWritten);
    // Matters most for the row that does write a file. In the others there is nothing to read and
    // the object is empty.
    QVERIFY(!readJsonObject(configPath()).contains("private_key"_L1));
}

void TstUsqueStandin::runEndsByItself_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QByteArray>("switchFile"); // usque-standin.json beside a copy of the program
    QTest::addColumn<bool>("withIdentity");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrPattern");

    QTest::addRow("no identity") << QStringList{} << QByteArray() << false << 1 << u"no identity in .*usque\\.json\n"_s;
    // Zero is a real delay here, meaning leave at once; it does not turn the switch off.
    QTest::addRow("immediate exit with code and text")
        << QStringList{u"EXIT_AFTER_MS=0"_s, u"EXIT_CODE=3"_s, u"EXIT_STDERR=bad peer"_s} << QByteArray() << true << 3
        << u"bad peer"_s;
    // Sets no EXIT_CODE, so the expected 1 is the default for a requested exit.
    QTest::addRow("administrator refusal after a delay")
        << QStringList{u"EXIT_AFTER_MS=300"_s, u"EXIT_STDERR=needs root/administrator"_s} << QByteArray() << true << 1
        << u"needs root/administrator"_s;
    // start() has already set TUN=0, so the device is unavailable even when the test runs as root.
    QTest::addRow("required TUN unavailable")
        << QStringList{u"REQUIRE_TUN=1"_s} << QByteArray() << true << 1 << u".*root/administrator.*"_s;
    QTest::addRow("tunnel lost after a second")
        << QStringList{u"DIE_AFTER_S=1"_s, u"EXIT_CODE=4"_s} << QByteArray() << true << 4 << QString();
    // All 60000 characters and the closing text must arrive. A larger flood needs another pattern,
    // since PCRE2 accepts repeat counts only up to 65535.
    QTest::addRow("stderr flood before the last words")
        << QStringList{u"FLOOD_STDERR=60000"_s, u"EXIT_AFTER_MS=0"_s, u"EXIT_STDERR=last words"_s} << QByteArray()
        << true << 1 << u".{60000}last words"_s;
    // The file asks for code 5 and the environment for 6, and 6 is expected, while delay and text
    // still come from the file. The two sources are thus merged switch by switch, not as a whole.
    QTest::addRow("switch file, environment wins")
        << QStringList{u"EXIT_CODE=6"_s}
        << QByteArray(R"({"exit_after_ms": 0, "exit_code": 5, "exit_stderr": "from the file"})") << true << 6
        << u"from the file"_s;
}

void TstUsqueStandin::runEndsByItself()
{
    QFETCH(QStringList, switches);
    QFETCH(QByteArray, switchFile);
    QFETCH(bool, withIdentity);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrPattern);

    // Registration uses the program at its usual path and comes before the switch file exists, so
    // that file affects the run alone.
    if (withIdentity)
        writeIdentity();
    QString program = QStringLiteral(USQUE_STANDIN_PATH);
    if (!switchFile.isEmpty()) {
        // The copy shares a directory with the switch file, which is how the file gets found.
        // QFile::copy() carries the permissions over, so the copy can be executed.
        const QString copy = m_dir->filePath(u"usque"_s);
        QVERIFY(QFile::copy(program, copy));
        QFile file(m_dir->filePath(u"usque-standin.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(switchFile);
        // Closing flushes the text to disk before the child looks for it.
        file.close();
        program = copy;
    }

    QProcess& process = start({u"run"_s, u"-c"_s, kConfigToken}, switches, program);
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    // Shows just the tail on failure, as the flood row would otherwise print 60000 characters.
    QVERIFY2(matchesWhole(stderrPattern, standardError), qPrintable(standardError.right(200)));
}

void TstUsqueStandin::terminationSignal_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("survives");

    QTest::addRow("SIGTERM ends run cleanly") << QStringList{} << false;
    QTest::addRow("SIGTERM ignored") << QStringList{u"IGNORE_TERM=1"_s} << true;
}

void TstUsqueStandin::terminationSignal()
{
#ifndef Q_OS_UNIX
    QSKIP("needs POSIX signals");
#endif
    QFETCH(QStringList, switches);
    QFETCH(bool, survives);

    writeIdentity();
    QProcess& process = start({u"run"_s, u"-c"_s, kConfigToken}, switches);
    // A signal sent before the handlers are installed would kill the child by default action, and
    // both rows would fail for the wrong reason.
    QVERIFY(waitUntilReady());
    process.terminate();
    // waitForFinished() returns false while the child lives, so its negation must equal survives.
    // The surviving row spends the full 500 ms; the other returns as soon as the child ends and
    // has up to 10 s.
    QCOMPARE(!process.waitForFinished(survives ? kIgnoredTerminationWindowMs : kProcessTimeoutMs), survives);
    if (survives) {
        process.kill();
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
        // SIGKILL cannot be caught, and QProcess reports death by signal as a crash.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    } else {
        // An unhandled SIGTERM would be a CrashExit too, so a normal exit shows that the handler
        // did the work.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
}

#ifdef Q_OS_LINUX
namespace {

// The command selects the local address (SIOCGIFADDR) or the peer address (SIOCGIFDSTADDR). Both
// answers land in the same union inside ifreq, so one read of ifr_addr serves either. A failed
// request gives an empty string.
QString interfaceAddress(const QString& interfaceName, unsigned long command)
{
    // Only a handle for the ioctl; nothing is sent through it.
    const int controlSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Zeroed first, so that copying at most IFNAMSIZ - 1 characters leaves the name terminated.
    ifreq request = {};
    std::strncpy(request.ifr_name, interfaceName.toLatin1().constData(), IFNAMSIZ - 1);
    const bool ok = ::ioctl(controlSocket, command, &request) == 0;
    ::close(controlSocket);
    if (!ok)
        return {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(&request.ifr_addr);
    // inet_ntoa() returns a static buffer that the next call overwrites, hence the immediate copy
    // into a QString.
    return QString::fromLatin1(::inet_ntoa(address->sin_addr));
}

// Returns how many datagrams the kernel accepted.
int sendDatagrams(const char* peer, int count)
{
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(9); // discard
    ::inet_pton(AF_INET, peer, &target.sin_addr);
    int accepted = 0;
    for (int i = 0; i < count; ++i)
        accepted += ::sendto(sender, "probe", 5, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 5;
    ::close(sender);
    return accepted;
}

// Gives -1 when the counter cannot be read, for instance because the interface is gone; a real
// counter is never negative.
qlonglong interfaceStatistic(const QString& interfaceName, const QString& counter)
{
    QFile file(u"/sys/class/net/%1/statistics/%2"_s.arg(interfaceName, counter));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : -1;
}

} // namespace
#endif

void TstUsqueStandin::tunDeviceLivesWhileRunning()
{
#ifndef Q_OS_LINUX
    QSKIP("the stand-in creates a TUN device on Linux only");
#else
    // A TUN device with addresses adds routes: never in the machine's own namespace.
    if (::geteuid() == 0 && tavrine::test::inMachineNetworkNamespace())
        QFAIL("as root this test runs only in a network namespace of its own: run it through ctest "
              "or under tests/support/own-network.sh");
    writeIdentity();
    // The kernel replaces %d with the first free number, so the final name is known only from the
    // child's output.
    QProcess& process = start({u"run"_s, u"-c"_s, kConfigToken},
                              {u"TUN=1"_s, u"TUN_NAME=tvrntest%d"_s, u"TUN_ADDRESS=10.213.77.1"_s,
                               u"TUN_PEER=10.213.77.2"_s});
    QVERIFY(waitUntilReady());
    const QString firstLine = QString::fromUtf8(process.readLine()).trimmed();
    if (firstLine.startsWith("running without a TUN device"_L1))
        QSKIP(qPrintable(u"no right to create a TUN here: "_s + firstLine));
    QVERIFY2(firstLine.startsWith("tun: tvrntest"_L1), qPrintable(firstLine));
    // Drops the five characters of "tun: ", so "tun: tvrntest0" leaves "tvrntest0".
    const QString interfaceName = firstLine.mid(5);

    QCOMPARE(interfaceAddress(interfaceName, SIOCGIFADDR), u"10.213.77.1"_s);
    QCOMPARE(interfaceAddress(interfaceName, SIOCGIFDSTADDR), u"10.213.77.2"_s);
    // The system may send packets of its own through a new interface. The test therefore counts
    // from this value and waits with >= instead of for an exact total.
    const qlonglong packetsBefore = interfaceStatistic(interfaceName, u"tx_packets"_s);
    // Each batch waits until the previous one is counted: 250, 500, 750, then 1000 above the
    // start. Sending all 1000 at once could overflow the queue even with a healthy reader.
    for (int batch = 1; batch <= kProbeBatches; ++batch) {
        QCOMPARE(sendDatagrams("10.213.77.2", kProbeBatchDatagrams), kProbeBatchDatagrams);
        QTRY_VERIFY_WITH_TIMEOUT(interfaceStatistic(interfaceName, u"tx_packets"_s)
                                     >= packetsBefore + batch * kProbeBatchDatagrams,
                                 kProcessTimeoutMs);
    }
    // Packets that found the queue full would be counted here.
    QCOMPARE(interfaceStatistic(interfaceName, u"tx_dropped"_s), 0);

    process.terminate();
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
    // The device must vanish with its process, leaving no interface behind for the next run.
    QVERIFY(!QFile::exists(u"/sys/class/net/"_s + interfaceName));
#endif
}

void TstUsqueStandin::peerTrafficReachesThePeer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("endpointPattern");
    QTest::addRow("IPv4") << u"127.0.0.1"_s << u"127.0.0.1:%1"_s;
    // Brackets keep the colons of the address apart from the one before the port; %1 takes the
    // port.
    QTest::addRow("IPv6") << u"::1"_s << u"[::1]:%1"_s;
}

void TstUsqueStandin::peerTrafficReachesThePeer()
{
    QFETCH(QString, address);
    QFETCH(QString, endpointPattern);
    QUdpSocket peer;
    // Port 0 lets the system pick a free one. The socket is bound before the child starts, so
    // datagram number 1 has somewhere to arrive.
    if (!peer.bind(QHostAddress(address), 0))
        QSKIP(qPrintable(u"no loopback for "_s + address + u": "_s + peer.errorString()));
    writeIdentity();
    start({u"run"_s, u"-c"_s, kConfigToken},
          {u"PEER_TRAFFIC="_s + endpointPattern.arg(peer.localPort()), u"PEER_TRAFFIC_INTERVAL_MS=20"_s});
    QVERIFY(waitUntilReady());
    // A steady stream of numbered datagrams: three in a row show it repeats.
    QStringList received;
    // Kept whole because makeReply() takes the sender's address and port from it.
    QNetworkDatagram last;
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) {
                last = peer.receiveDatagram();
                received.append(QString::fromUtf8(last.data()));
            }
            return received.size() >= 3;
        },
        kProcessTimeoutMs));
    // More than three may have arrived by now, so only the first three are compared. They also
    // show that counting starts at 1.
    QCOMPARE(received.mid(0, 3),
             (QStringList{u"usque-standin peer 1"_s, u"usque-standin peer 2"_s, u"usque-standin peer 3"_s}));
    // The peer's answer is noticed once.
    peer.writeDatagram(last.makeReply("answer"));
    peer.writeDatagram(last.makeReply("answer"));
    // Peeking leaves the output in the buffer, so the count below looks at the same text again.
    QVERIFY(QTest::qWaitFor([&] { return m_process->peek(4096).contains("peer answered\n"); }, kProcessTimeoutMs));
    QTest::qWait(kLoopbackDeliveryMs); // the second answer has arrived: it is not reported again
    QCOMPARE(m_process->peek(4096).count("peer answered"), 1);
}

// Without brackets "::1:5" could be an address alone or an address with a port, so it is refused
// with exit code 2, like a bad switch value, instead of being guessed at.
void TstUsqueStandin::peerTrafficNeedsAnEndpoint()
{
    writeIdentity();
    QProcess& process = start({u"run"_s, u"-c"_s, kConfigToken}, {u"PEER_TRAFFIC=::1:5"_s});
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("expected ADDRESS:PORT or [IPv6]:PORT"));
}

// Needs no display, yet still provides the application object and event loop that the process and
// socket waits depend on.
QTEST_GUILESS_MAIN(TstUsqueStandin)
#include "tst_usque_standin.moc"

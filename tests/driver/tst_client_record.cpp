// Whether a process the system reports is the client a record names. The executable's path is
// compared as the system's file names are: Windows reports a path in whatever case the file
// system holds, which need not be the case the path was recorded in.

#include "test_environment.h"

#include "services/tunnel/client_record.h"

#include <QCoreApplication>
#include <QtTest>

using tavrine::ClientRecord;
using tavrine::platform::ProcessDetails;
using tavrine::platform::ProcessIdentity;

class TestClientRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void executablePathComparesAsTheFileSystemDoes_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<Qt::CaseSensitivity>("pathCase");
        QTest::addColumn<bool>("describes");

        const QString windowsPath = QStringLiteral("C:/Program Files/Tavrine/usque.exe");
        QTest::newRow("same spelling") << windowsPath << windowsPath << Qt::CaseInsensitive << true;
        QTest::newRow("other case, Windows") << windowsPath << QStringLiteral("c:/program files/tavrine/USQUE.EXE")
                                             << Qt::CaseInsensitive << true;
        QTest::newRow("other case, Linux") << QStringLiteral("/opt/tavrine/usque")
                                           << QStringLiteral("/opt/Tavrine/usque") << Qt::CaseSensitive << false;
        QTest::newRow("other file, Windows") << windowsPath << QStringLiteral("C:/Program Files/Tavrine/usque2.exe")
                                             << Qt::CaseInsensitive << false;
        QTest::newRow("replaced file, Linux") << QStringLiteral("/opt/tavrine/usque")
                                              << QStringLiteral("/opt/tavrine/usque (deleted)") << Qt::CaseSensitive
                                              << true;
    }

    void executablePathComparesAsTheFileSystemDoes()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, reported);
        QFETCH(Qt::CaseSensitivity, pathCase);
        QFETCH(bool, describes);
        ClientRecord record;
        record.process = ProcessIdentity{4242, 777};
        record.executable = recorded;
        record.configuration = QStringLiteral("/tmp/config.json");
        ProcessDetails details;
        details.identity = record.process;
        details.executablePath = reported;
        QCOMPARE(record.describes(details, pathCase), describes);

        details.identity.startTime = 778; // a later process that was given the same pid
        QVERIFY(!record.describes(details, pathCase));
    }

    void thisSystemsFileNames()
    {
#ifdef Q_OS_WIN
        QCOMPARE(tavrine::platform::filePathCaseSensitivity(), Qt::CaseInsensitive);
#else
        QCOMPARE(tavrine::platform::filePathCaseSensitivity(), Qt::CaseSensitive);
#endif
    }
};

TAVRINE_TEST_MAIN(TestClientRecord, QCoreApplication)
#include "tst_client_record.moc"

// The preferences store: typed reads, escaped keys, persistence across instances.

#include "test_environment.h"

#include "services/core/preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

namespace {

// Exercises the preferences store against the real QSettings store kept under the Tavrine
// organisation and application names. Tests write through one short-lived object and read through
// another, so a value has to pass through the store to be seen. Where a state can't be made
// through Preferences, raw QSettings or file permission calls set it up first. Since the tests
// share that one store, it is emptied before each of them.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                            | QFileDevice::WriteUser;

} // namespace

using tavrine::Preferences;

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // keys left by the one before.
    void init()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
    }

    void booleansSurviveANewInstance()
    {
        // The temporary is destroyed at the end of this statement, so the next line reads through
        // a fresh instance. The stored false must also stay distinct from a key never set, which
        // reads as nullopt.
        Preferences().setBoolean(QStringLiteral("killSwitch"), false);
        QCOMPARE(Preferences().boolean(QStringLiteral("killSwitch")), std::optional<bool>(false));
        QCOMPARE(Preferences().boolean(QStringLiteral("autoConnect")), std::nullopt);
    }

    void wrongTypesAreRefused()
    {
        Preferences preferences;
        preferences.setText(QStringLiteral("killSwitch"), QStringLiteral("maybe"));
        QVERIFY_THROWS_EXCEPTION(tavrine::PreferenceTypeError, preferences.boolean(QStringLiteral("killSwitch")));
        // A stored list is treated differently from a bad boolean: text() reports it as absent,
        // while boolean() throws on "maybe".
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
            .setValue(QStringLiteral("selectedServer"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(Preferences().text(QStringLiteral("selectedServer")), std::nullopt);
    }

    // The file holds the account ID and the device ID.
    void fileIsReadableByTheUserOnly_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::addColumn<QFileDevice::Permissions>("rightsBefore");
        // The empty permissions are only a filler, since the test applies them just when
        // existsBefore is true.
        QTest::addRow("made anew") << false << QFileDevice::Permissions();
        QTest::addRow("found readable by all") << true
                                               << (kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QTest::addRow("found writable by all")
            << true
            << (kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther);
    }

    void fileIsReadableByTheUserOnly()
    {
#ifndef Q_OS_LINUX
        QSKIP("the preferences are a file on Linux only");
#endif
        QFETCH(bool, existsBefore);
        QFETCH(QFileDevice::Permissions, rightsBefore);
        const QString path = QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).fileName();
        QFile::remove(path);
        if (existsBefore) {
            // The temporary writes its value out when destroyed, so the file exists by the time
            // its permissions are changed.
            QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
                .setValue(QStringLiteral("account_id"), QStringLiteral("AB12"));
            QVERIFY(QFile::setPermissions(path, rightsBefore));
            QCOMPARE(QFileInfo(path).permissions(), rightsBefore);
        }

        // Construction alone must create the file or narrow its rights, as nothing has been set
        // yet.
        Preferences preferences;
        QCOMPARE(QFileInfo(path).permissions(), kOwnerOnly); // before anything is written
        preferences.setText(QStringLiteral("device_id"), QStringLiteral("0123abcd"));
        QCOMPARE(QFileInfo(path).permissions(), kOwnerOnly); // and after the file is rewritten
        QCOMPARE(Preferences().text(QStringLiteral("account_id")),
                 existsBefore ? std::optional(QStringLiteral("AB12")) : std::nullopt);
        QCOMPARE(Preferences().text(QStringLiteral("device_id")), std::optional(QStringLiteral("0123abcd")));
    }

    void keysWithSeparatorsStayWhole_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("plain") << QStringLiteral("a1b2");
        QTest::addRow("slash") << QStringLiteral("dev/ice");
        QTest::addRow("backslash") << QStringLiteral("dev\\ice");
        // An id that already looks escaped must come back as 50%2F%25, not decoded to 50/%.
        QTest::addRow("percent codes") << QStringLiteral("50%2F%25");
    }

    void keysWithSeparatorsStayWhole()
    {
        QFETCH(QString, id);
        const auto key = QStringLiteral("device_name_") + id;
        Preferences().setText(key, QStringLiteral("Laptop"));
        Preferences preferences;
        // QSettings takes a slash as a group separator, so the listed key must be the original
        // one, whole.
        QCOMPARE(preferences.keysWithPrefix(QStringLiteral("device_name_")), QStringList{key});
        QCOMPARE(preferences.text(key), std::optional<QString>(QStringLiteral("Laptop")));
        preferences.remove(key);
        QVERIFY(!Preferences().contains(key));
    }
};

TAVRINE_TEST_MAIN(TestPreferences, QCoreApplication)
#include "tst_preferences.moc"

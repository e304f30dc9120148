// The preferences store: typed reads, escaped keys, persistence across instances.

#include "test_environment.h"

#include "services/preferences.h"

#include <QSettings>
#include <QtTest>

using tavrine::Preferences;

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
    }

    void booleansSurviveANewInstance()
    {
        Preferences().setBoolean(QStringLiteral("killSwitch"), false);
        QCOMPARE(Preferences().boolean(QStringLiteral("killSwitch")), std::optional<bool>(false));
        QCOMPARE(Preferences().boolean(QStringLiteral("autoConnect")), std::nullopt);
    }

    void wrongTypesAreRefused()
    {
        Preferences preferences;
        preferences.setText(QStringLiteral("killSwitch"), QStringLiteral("maybe"));
        QVERIFY_THROWS_EXCEPTION(tavrine::PreferenceTypeError, preferences.boolean(QStringLiteral("killSwitch")));
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
            .setValue(QStringLiteral("selectedServer"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(Preferences().text(QStringLiteral("selectedServer")), std::nullopt);
    }

    void keysWithSeparatorsStayWhole_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("plain") << QStringLiteral("a1b2");
        QTest::addRow("slash") << QStringLiteral("dev/ice");
        QTest::addRow("backslash") << QStringLiteral("dev\\ice");
        QTest::addRow("percent codes") << QStringLiteral("50%2F%25");
    }

    void keysWithSeparatorsStayWhole()
    {
        QFETCH(QString, id);
        const auto key = QStringLiteral("device_name_") + id;
        Preferences().setText(key, QStringLiteral("Laptop"));
        Preferences preferences;
        QCOMPARE(preferences.keysWithPrefix(QStringLiteral("device_name_")), QStringList{key});
        QCOMPARE(preferences.text(key), std::optional<QString>(QStringLiteral("Laptop")));
        preferences.remove(key);
        QVERIFY(!Preferences().contains(key));
    }
};

TAVRINE_TEST_MAIN(TestPreferences, QCoreApplication)
#include "tst_preferences.moc"

// The settings object: each property is kept under the name earlier versions stored it by, says
// when it changes (once, and not when set to what it holds), and reads its default when the
// store holds a value of another type.

#include "test_environment.h"

#include "services/core/settings.h"

#include <QFile>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using tavrine::Settings;

namespace {

// Checks the settings object from both sides: through its Qt properties and methods, and through a
// raw QSettings on the same store, which this helper opens. Most tests are table-driven: a _data
// function names a property and its storage key, and the test body looks the property up by name
// through the meta-object, so one body serves properties of different types. Values are written on
// one side and read on the other, or by a second settings object. The store is shared by all tests
// and cleared before each.
QSettings store()
{
    return QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"));
}

// An unknown name gives index -1 and so an invalid QMetaProperty, not a crash. The main property
// test checks isValid() first, so a misspelt or renamed property fails there plainly.
QMetaProperty propertyNamed(const QByteArray &name)
{
    const auto &meta = Settings::staticMetaObject;
    return meta.property(meta.indexOfProperty(name.constData()));
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { store().clear(); }

    // Pairs each property with its storage key. The two can differ: selectedLocation is stored as
    // selectedServer, so renaming a property must leave its key alone or values already stored
    // would no longer be found.
    void propertiesAreKeptAndSayWhenTheyChange_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("storedAs");
        const QList<std::pair<const char *, const char *>> rows{
            {"killSwitch", "killSwitch"},
            {"autoConnect", "autoConnect"},
            {"selectedLocation", "selectedServer"},
            {"language", "language"},
            {"appearance", "appearance"},
            {"trayNoticeShown", "trayNoticeShown"},
            {"keptLocations", "locationCatalogue"},
            {"accountRecord", "user_account"},
            {"pinSetUp", "pin_setup_complete"},
            {"accountId", "account_id"},
            {"deviceId", "device_id"},
            {"fingerprintSeed", "device_fp_seed"},
            {"preferredApiBase", "api_base_preferred"},
            {"blockStood", "blockStood"},
            {"tunnelRoutes", "tunnelRoutes"},
        };
        for (const auto &[property, key] : rows)
            QTest::addRow("%s", property) << QByteArray(property) << QString::fromLatin1(key);
        // A property added without a row here would go untested.
        const auto &meta = Settings::staticMetaObject;
        // propertyOffset() leaves out properties inherited from QObject, such as objectName, so
        // only those Settings declares are counted against the rows.
        QCOMPARE(meta.propertyCount() - meta.propertyOffset(), rows.size());
    }

    void propertiesAreKeptAndSayWhenTheyChange()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, storedAs);
        const auto meta = propertyNamed(property);
        QVERIFY(meta.isValid() && meta.hasNotifySignal());
        Settings settings;
        QSignalSpy changed(&settings, meta.notifySignal());
        const auto initial = meta.read(&settings);
        // The new value must differ from the initial one or no signal would be due. A boolean is
        // flipped, so a killSwitch of true becomes false; a text becomes a/b\c, whose separators
        // must survive storage.
        const auto other = initial.typeId() == QMetaType::Bool ? QVariant(!initial.toBool())
                                                                : QVariant(QStringLiteral("a/b\\c"));

        QVERIFY(meta.write(&settings, other));
        QCOMPARE(changed.count(), 1);
        QVERIFY(meta.write(&settings, other));
        QCOMPARE(changed.count(), 1); // the same value again is no change
        // Compared as text because an INI file gives a boolean back as the string "true" or
        // "false".
        QCOMPARE(store().value(storedAs).toString(), other.toString());
        const Settings later;
        QCOMPARE(meta.read(&later), other); // another object over the store reads it

        // Going back to the initial value is a real change, so the count rises from 1 to 2.
        QVERIFY(meta.write(&settings, initial));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(meta.read(&settings), initial);
    }

    // Emptied, a record of the signed-in account or of our routes leaves the store: a later
    // start must not take an empty text for one.
    void emptiedRecordsLeaveTheStore_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QVariant>("emptied");
        QTest::addColumn<QString>("storedAs");
        QTest::addRow("account record") << QByteArray("accountRecord") << QVariant(QStringLiteral("{}"))
                                        << QVariant(QString()) << QStringLiteral("user_account");
        QTest::addRow("account id") << QByteArray("accountId") << QVariant(QStringLiteral("AB12"))
                                    << QVariant(QString()) << QStringLiteral("account_id");
        // For this boolean, false is the emptied state and removes the key. Not every boolean
        // works so: killSwitch set to false must stay stored as false.
        QTest::addRow("pin set up") << QByteArray("pinSetUp") << QVariant(true) << QVariant(false)
                                    << QStringLiteral("pin_setup_complete");
        QTest::addRow("routes") << QByteArray("tunnelRoutes") << QVariant(QStringLiteral("{}"))
                                << QVariant(QString()) << QStringLiteral("tunnelRoutes");
    }

    void emptiedRecordsLeaveTheStore()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, held);
        QFETCH(QVariant, emptied);
        QFETCH(QString, storedAs);
        Settings settings;
        const auto meta = propertyNamed(property);
        QVERIFY(meta.write(&settings, held));
        // Shows that the key was there first, so its absence below proves a removal and not a
        // write that never happened.
        QVERIFY(store().contains(storedAs));
        QVERIFY(meta.write(&settings, emptied));
        QVERIFY(!store().contains(storedAs));
    }

    void otherTypesReadAsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("reads");
        // The default here is true, so an unreadable value leaves the kill switch on.
        QTest::addRow("kill switch as a word") << QStringLiteral("killSwitch") << QVariant(QStringLiteral("maybe"))
                                               << QByteArray("killSwitch") << QVariant(true);
        // A plain QVariant conversion would turn 7 into true; the property must read false
        // instead.
        QTest::addRow("auto-connect as a number") << QStringLiteral("autoConnect") << QVariant(7)
                                                  << QByteArray("autoConnect") << QVariant(false);
        // A list gives the default even when its only entry is the word true.
        QTest::addRow("tray notice as a list") << QStringLiteral("trayNoticeShown")
                                               << QVariant(QStringList{QStringLiteral("true")})
                                               << QByteArray("trayNoticeShown") << QVariant(false);
        QTest::addRow("location as a list") << QStringLiteral("selectedServer")
                                            << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                            << QByteArray("selectedLocation") << QVariant(QString());
    }

    void otherTypesReadAsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, reads);
        // Stored through raw QSettings, since the typed properties offer no way to put a value of
        // the wrong type under their key.
        store().setValue(key, stored);
        const Settings settings;
        QCOMPARE(propertyNamed(property).read(&settings), reads);
    }

    // Three calls give two signals, because the second repeats the first. The slash in dev/ice
    // must not split the id, and a new object must return exactly these two entries.
    void deviceNamesAreKeptByDeviceId()
    {
        Settings settings;
        QSignalSpy changed(&settings, &Settings::deviceNamesChanged);
        settings.setDeviceName(QStringLiteral("dev/ice"), QStringLiteral("Laptop"));
        settings.setDeviceName(QStringLiteral("dev/ice"), QStringLiteral("Laptop"));
        settings.setDeviceName(QStringLiteral("d2"), QStringLiteral("Phone"));
        QCOMPARE(changed.count(), 2);
        const QMap<QString, QString> expected{{QStringLiteral("dev/ice"), QStringLiteral("Laptop")},
                                              {QStringLiteral("d2"), QStringLiteral("Phone")}};
        QCOMPARE(Settings().deviceNames(), expected);
    }

    // The app's processes (the window, the command line) share the file: what one writes, the
    // other's long-lived object reads at once.
    void aValueWrittenByAnotherProcessIsReadAtOnce()
    {
        Settings settings;
        // Reading once before the file changes makes sure the object has already seen the empty
        // store, so the last check fails if it keeps serving that earlier answer.
        QCOMPARE(settings.selectedLocation(), QString());
        QFile file(store().fileName());
        // Writing with QFile goes around QSettings, whose objects within one process share their
        // values in memory. A write through store() would therefore not stand in for another
        // process.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys that belong to no group in the General section of an INI file.
        file.write("[General]\nselectedServer=de-fra\n");
        // QFile buffers its writes, so the file must be closed before the text is sure to be there
        // for the read below.
        file.close();
        QCOMPARE(settings.selectedLocation(), QStringLiteral("de-fra"));
    }

    // The device id is drawn once per installation: an empty one stored counts as drawn.
    void anEmptyDeviceIdCountsAsDrawn()
    {
        Settings settings;
        QVERIFY(!settings.hasDeviceId());
        // Unlike an emptied accountId, which leaves the store, an empty device id must stay in it:
        // hasDeviceId() goes by whether the key is present, not by whether its text is empty.
        settings.setDeviceId(QString());
        QVERIFY(Settings().hasDeviceId());
        QCOMPARE(Settings().deviceId(), QString());
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at the end, after the class is complete.
TAVRINE_TEST_MAIN(TestSettings, QCoreApplication)
#include "tst_settings.moc"

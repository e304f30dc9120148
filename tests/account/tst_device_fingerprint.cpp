// The device fingerprint: stored seed first, native answer next, host and OS last.

#include "test_environment.h"
#include "test_settings.h"

#include "wait_for.h"

#include "build_settings.h"
#include "platform/platform.h"
#include "services/account/device_fingerprint.h"
#include "services/core/preferences.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QSysInfo>
#include <QtTest>

using tavrine::DeviceFingerprint;
using tavrine::Preferences;

namespace {

// Checks that a fingerprint is the lower-case hex SHA-256 of a fixed prefix plus a seed, and where
// that seed comes from. expectedFor() repeats the calculation, so the tests compare full values.
// The stored seed and a cache shared between DeviceFingerprint objects both outlast a test, so
// init() clears them first.
QString expectedFor(const QString &seed)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((tavrine::build::kFingerprintPrefix.toString() + seed).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
}

} // namespace

class TestDeviceFingerprint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        DeviceFingerprint::clearCache();
    }

    void storedSeedWinsWithoutAskingTheNativeSide()
    {
        Preferences().setText(QStringLiteral("device_fp_seed"), QStringLiteral("stored-seed"));
        // Captured by reference, so the count shows whether the callback ran at all, which the
        // hash alone would not reveal.
        int nativeCalls = 0;
        DeviceFingerprint fingerprint([&nativeCalls] {
            ++nativeCalls;
            return std::optional<QString>(QStringLiteral("native"));
        });
        QCOMPARE(tavrine::test::waitFor(fingerprint.get(tavrine::test::settings())), expectedFor(QStringLiteral("stored-seed")));
        QCOMPARE(nativeCalls, 0);
    }

    void seedSources_data()
    {
        QTest::addColumn<std::optional<QString>>("native");
        QTest::addColumn<QString>("seed");
        // Has to be built from the same parts in the same order as the service's own fallback, or
        // the hashes differ.
        const auto fallback = QSysInfo::machineHostName() + QStringLiteral("|") + tavrine::platform::platformName()
                              + QStringLiteral("|") + QSysInfo::prettyProductName();
        QTest::addRow("native answer") << std::optional<QString>(QStringLiteral("GUID-1")) << QStringLiteral("GUID-1");
        // A lone separator has nothing on either side, so it identifies no machine and is treated
        // like no answer.
        QTest::addRow("bar alone falls back") << std::optional<QString>(QStringLiteral("|")) << fallback;
        QTest::addRow("empty answer falls back") << std::optional<QString>(QString()) << fallback;
        QTest::addRow("no answer falls back") << std::optional<QString>() << fallback;
    }

    void seedSources()
    {
        QFETCH(std::optional<QString>, native);
        QFETCH(QString, seed);
        DeviceFingerprint fingerprint([native] { return native; });
        const auto value = tavrine::test::waitFor(fingerprint.get(tavrine::test::settings()));
        QCOMPARE(value, expectedFor(seed));
        // The fallback is saved as well, so a later change of host name does not alter the
        // fingerprint while the seed remains.
        QCOMPARE(Preferences().text(QStringLiteral("device_fp_seed")), std::optional<QString>(seed));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(value).hasMatch());
    }

    void secondCallReadsNothing()
    {
        DeviceFingerprint fingerprint([] { return std::optional<QString>(QStringLiteral("GUID-2")); });
        const auto first = tavrine::test::waitFor(fingerprint.get(tavrine::test::settings()));
        // With the stored seed gone, only the cache can give the same answer.
        Preferences().remove(QStringLiteral("device_fp_seed"));
        // A second object with a different answer: had it worked out a seed of its own, the hash
        // would be that of "another machine", not GUID-2.
        DeviceFingerprint other([] { return std::optional<QString>(QStringLiteral("another machine")); });
        QCOMPARE(tavrine::test::waitFor(other.get(tavrine::test::settings())), first);
        // An answer from the cache must not write the seed back.
        QVERIFY(!Preferences().contains(QStringLiteral("device_fp_seed")));
    }
};

TAVRINE_TEST_MAIN(TestDeviceFingerprint, QCoreApplication)
#include "tst_device_fingerprint.moc"

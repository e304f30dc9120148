// The TLS settings are built off the user-interface thread, and not before the application
// lets them: requests made while the builds are held wait, and go on once they are released.

#include "api_test_support.h"

#include "services/api/tls_trust.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTest>

using namespace tavrine;

class TlsTrustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldBuildWaitsForTheRelease();
};

void TlsTrustTest::heldBuildWaitsForTheRelease()
{
    // Far longer than building the settings takes here, so a build that was not held would
    // have ended.
    constexpr int kHeldMs = 1500;
    const auto caFile = test::sandboxCaFile();
    const auto sandboxCa = QSslCertificate::fromPath(caFile);
    QCOMPARE(sandboxCa.size(), 1);

    TlsTrust::holdBuilds();
    TlsTrust trust(caFile);
    std::optional<std::optional<QSslConfiguration>> answer;
    QCoro::connect(trust.configuration(), &trust, [&](std::optional<QSslConfiguration> tls) { answer = tls; });
    QTest::qWait(kHeldMs);
    QVERIFY(!answer);

    TlsTrust::releaseBuilds();
    QTRY_VERIFY(answer);
    QVERIFY(answer->has_value());
    QVERIFY((*answer)->caCertificates().contains(sandboxCa.first()));

    // Released, a second client gets the same settings without waiting for anything new.
    TlsTrust other(caFile);
    std::optional<std::optional<QSslConfiguration>> second;
    QCoro::connect(other.configuration(), &other, [&](std::optional<QSslConfiguration> tls) { second = tls; });
    QTRY_VERIFY(second);
    QCOMPARE(second->value().caCertificates(), (*answer)->caCertificates());
}

QTEST_GUILESS_MAIN(TlsTrustTest)
#include "tst_tls_trust.moc"

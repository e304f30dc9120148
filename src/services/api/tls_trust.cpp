#include "services/api/tls_trust.h"

#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"

#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QSslCertificate>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace tavrine {
namespace {

// Runs on a worker thread: QSslConfiguration and QSslCertificate are reentrant.
QSslConfiguration buildConfiguration(const QString &caFile)
{
    auto tls = QSslConfiguration::defaultConfiguration();
    if (caFile.isEmpty() || !QFileInfo::exists(caFile))
        return tls;
    const auto extraCas = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (extraCas.isEmpty()) {
        qCDebug(lcApi).noquote() << QStringLiteral("No certificate in %1; trusting the system CAs only").arg(caFile);
        return tls;
    }
    // Setting a CA list ends the loading of system CAs on demand, so they are named explicitly.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCas);
    return tls;
}

// Builds asked for while the builds are held (see TlsTrust::holdBuilds). Only the
// user-interface thread touches these, and the table below.
bool buildsHeld = false;
QList<std::function<void()>> &heldBuilds()
{
    static QList<std::function<void()>> held;
    return held;
}

// One build per CA file for the whole process, started by the first client that needs it.
QFuture<QSslConfiguration> sharedBuild(const QString &caFile)
{
    static QHash<QString, QFuture<QSslConfiguration>> builds;
    if (const auto found = builds.constFind(caFile); found != builds.cend())
        return *found;
    auto promise = std::make_shared<QPromise<QSslConfiguration>>();
    auto future = promise->future();
    promise->start();
    // The global pool is drained before the application object goes, so the work never
    // outlives the process's use of OpenSSL.
    auto start = [promise, caFile] {
        QThreadPool::globalInstance()->start([promise, caFile] {
            promise->addResult(buildConfiguration(caFile));
            promise->finish();
        });
    };
    if (buildsHeld)
        heldBuilds().append(std::move(start));
    else
        start();
    builds.insert(caFile, future);
    return future;
}

} // namespace

TlsTrust::TlsTrust(QString extraCaFile, QObject *parent)
    : QObject(parent)
    , m_extraCaFile(std::move(extraCaFile))
{
    connect(&m_build, &QFutureWatcherBase::finished, this, [this] {
        m_configuration = m_build.result();
        Q_EMIT ready();
    });
}

void TlsTrust::holdBuilds()
{
    buildsHeld = true;
}

void TlsTrust::releaseBuilds()
{
    buildsHeld = false;
    for (const auto &start : std::exchange(heldBuilds(), {}))
        start();
}

QCoro::Task<std::optional<QSslConfiguration>> TlsTrust::configuration()
{
    if (m_configuration)
        co_return m_configuration;
    NextEmission built(this, &TlsTrust::ready);
    if (!m_buildStarted) {
        m_buildStarted = true;
        m_build.setFuture(sharedBuild(m_extraCaFile));
    }
    if (!co_await built)
        co_return std::nullopt; // destroyed first
    co_return m_configuration;
}

} // namespace tavrine

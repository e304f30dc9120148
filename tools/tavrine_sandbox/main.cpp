// tavrine-sandbox: the Tavrine backend and release feed, on loopback, for development and tests.
#include "account_routes.h"
#include "device_routes.h"
#include "login_throttle.h"
#include "release_route.h"
#include "request_log.h"
#include "sandbox_context.h"
#include "sandbox_options.h"
#include "sandbox_state.h"
#include "server_routes.h"
#include "termination_signals.h"
#include "tls_identity.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTextStream>

using namespace tavrine::sandbox;

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "tavrine-sandbox: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrine-sandbox"));

    const auto options = parseSandboxOptions(app);
    if (!options)
        return 2;
    if (!QSslSocket::supportsSsl())
        return fail(QStringLiteral("this Qt has no working TLS backend"));

    QString error;
    const auto identity = loadTlsIdentity(options->certificateFile, options->privateKeyFile, &error);
    if (!identity)
        return fail(error);
    SandboxState state(options->stateFile);
    if (!state.load(&error))
        return fail(error);
    LoginThrottle loginThrottle;
    SandboxContext context{state, loginThrottle, options->apiKey};

    // One server, two listening sockets: the client's two base addresses reach the same routes
    // and the same state, as the real backend's two front doors do.
    QHttpServer server;
    addAccountRoutes(server, context);
    addDeviceRoutes(server, context);
    addServerRoutes(server, context);
    addReleaseRoute(server, options->releaseFile);
    addRequestLog(server);
    // The whole chain goes out, as servers send their intermediates: a client that trusts the
    // sandbox CA finds its issuer in the handshake (Windows' chain engine looks there first).
    auto tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(identity->chain);
    tls.setPrivateKey(identity->privateKey);
    server.sslSetup(tls);

    std::array<quint16, 2> ports{};
    for (size_t i = 0; i < ports.size(); ++i) {
        ports[i] = server.listen(QHostAddress::LocalHost, options->ports[i]);
        if (ports[i] == 0)
            return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options->ports[i]));
    }
    if (!ensureReleaseFile(options->releaseFile, ports[0], &error))
        return fail(error);

    quitOnTerminationSignals(app);
    QTextStream(stdout) << "listening " << ports[0] << ' ' << ports[1] << Qt::endl;

    const int exitCode = app.exec();
    if (!state.save(&error))
        return fail(error);
    return exitCode;
}

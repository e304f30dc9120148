/*
 * Turns the command line into a SandboxOptions, with defaults taken from the build's settings and
 * the sandbox directory. Qt's parser handles the syntax; the checks after it cover what Qt can't
 * know, namely stray arguments, the port pair and an empty API key. The first problem found is
 * printed to stderr and ends the parsing with an empty result. File paths are passed on without a
 * look at the files.
 */
#include "sandbox_options.h"

#include "build_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QUrl>

namespace tavrine::sandbox {
namespace {

// Applies to the default file names only. A path given on the command line is used as it stands,
// so a relative one counts from the working directory.
QString inSandboxDir(const QString &fileName)
{
    return QDir(QStringLiteral(TAVRINE_SANDBOX_DIR)).filePath(fileName);
}

// The build's base addresses name the ports the client will call. A build whose bases carry
// no port (a production build) has no default, so --ports is then required.
QString defaultPorts()
{
    // QUrl::port() gives -1 when the address names no port. One such base is enough to drop the
    // default for both.
    const int first = QUrl(build::kApiBase1.toString()).port();
    const int second = QUrl(build::kApiBase2.toString()).port();
    if (first < 0 || second < 0)
        return {};
    return QStringLiteral("%1,%2").arg(first).arg(second);
}

// Takes exactly two parts, with spaces around each allowed: "8443, 8444" works, "8443" and "1,2,3"
// don't. Empty text splits into one part and fails too, which is how a build without default ports
// makes --ports necessary.
std::optional<std::array<quint16, 2>> parsePorts(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    std::array<quint16, 2> ports{};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const uint port = parts[i].trimmed().toUInt(&ok);
        // Checked before the cast, since 65536 would wrap to 0 in a quint16 and quietly ask for
        // any free port. Negative numbers already fail in toUInt.
        if (!ok || port > 65535)
            return std::nullopt;
        ports[i] = static_cast<quint16>(port);
    }
    return ports;
}

} // namespace

std::optional<SandboxOptions> parseSandboxOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loopback HTTPS stand-in for the Tavrine backend and its release feed."));
    parser.addHelpOption();
    const QCommandLineOption portsOption(
        QStringLiteral("ports"), QStringLiteral("The two listening ports, P1,P2 (0: any free port)."),
        QStringLiteral("P1,P2"), defaultPorts());
    const QCommandLineOption certOption(QStringLiteral("cert"),
                                        QStringLiteral("PEM certificate of the server."),
                                        QStringLiteral("FILE"), inSandboxDir(QStringLiteral("server.crt")));
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("PEM private key of the server."),
                                       QStringLiteral("FILE"), inSandboxDir(QStringLiteral("server.key")));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("JSON file holding accounts and devices."),
                                         QStringLiteral("FILE"), inSandboxDir(QStringLiteral("state.json")));
    const QCommandLineOption releaseOption(
        QStringLiteral("release-file"),
        QStringLiteral("JSON served as the latest release; edit it to announce a newer build."),
        QStringLiteral("FILE"), inSandboxDir(QStringLiteral("release.json")));
    const QCommandLineOption apiKeyOption(QStringLiteral("api-key"),
                                          QStringLiteral("Value expected in X-Api-Key."),
                                          QStringLiteral("KEY"), build::kApiKey.toString());
    parser.addOptions({portsOption, certOption, keyOption, stateOption, releaseOption, apiKeyOption});
    // process() doesn't return on --help or an unknown option: it prints its text and exits the
    // program. The options must be added before it, and values read after it.
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.positionalArguments().isEmpty()) {
        err << "tavrine-sandbox: unexpected argument " << parser.positionalArguments().constFirst() << '\n';
        return std::nullopt;
    }
    // An option not given yields its default here, so defaults pass through the same checks as
    // typed values.
    const auto ports = parsePorts(parser.value(portsOption));
    if (!ports) {
        err << "tavrine-sandbox: --ports needs two port numbers, P1,P2\n";
        return std::nullopt;
    }
    SandboxOptions options;
    options.ports = *ports;
    options.certificateFile = parser.value(certOption);
    options.privateKeyFile = parser.value(keyOption);
    options.stateFile = parser.value(stateOption);
    options.releaseFile = parser.value(releaseOption);
    // Kept as UTF-8 bytes because the request gate compares it byte by byte with the raw header
    // value.
    options.apiKey = parser.value(apiKeyOption).toUtf8();
    // headerValue gives an empty array for an absent header, so an empty key would match requests
    // that carry no X-Api-Key at all.
    if (options.apiKey.isEmpty()) {
        err << "tavrine-sandbox: --api-key must not be empty\n";
        return std::nullopt;
    }
    return options;
}

} // namespace tavrine::sandbox

#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

class QCoreApplication;

namespace tavrine::sandbox {

// What one run of the sandbox serves and where it keeps its files.
struct SandboxOptions {
    std::array<quint16, 2> ports{};  // the client's two base addresses; 0 picks a free port
    QString certificateFile;
    QString privateKeyFile;
    QString stateFile;
    QString releaseFile;
    QByteArray apiKey;
};

// Reads the command line over the defaults of this build. Prints the problem and
// returns nothing when the command line cannot be used.
std::optional<SandboxOptions> parseSandboxOptions(const QCoreApplication &app);

} // namespace tavrine::sandbox

#pragma once

// The program's name, version and options as --help shows them, in the user's language: the
// window's options (for tests, benchmarks and Launch at Login), the command line's commands
// (command_line.h) and the uninstaller's requests (maintenance.h).

#include <QCommandLineParser>
#include <QString>

namespace tavrine::application_options {

inline const QString kQuitAfter = QStringLiteral("quit-after");
inline const QString kQuitAfterFirstFrame = QStringLiteral("quit-after-first-frame");
inline const QString kMinimized = QStringLiteral("minimized");

// Organisation, application name and version, which the preferences and --version use.
void nameApplication();

// Every option and command with its description, translated when it is called: call it once
// the user's language is installed.
void describe(QCommandLineParser &parser);

} // namespace tavrine::application_options

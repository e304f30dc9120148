#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// Texts go out verbatim and at once: the app collects them whole, untrimmed, and
// a child that dies next must not leave them stuck in a buffer.
inline void writeConsole(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

inline void printError(const QString& text) { writeConsole(stderr, text); }
inline void printOutput(const QString& text) { writeConsole(stdout, text); }

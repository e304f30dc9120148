#pragma once

// The stand-in tunnel client reads its behaviour switches from USQUE_STANDIN_* variables, which
// its children inherit from the test. Each test starts from a clean set: no failure switch left
// over from an earlier test, the invocation log where the test reads it, and no tunnel device
// (the tests run unprivileged).

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace tavrine::test {

inline void resetStandinSwitches(const QString &logFile)
{
    const auto names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("USQUE_STANDIN_")))
            qunsetenv(name.toLatin1().constData());
    }
    qputenv("USQUE_STANDIN_LOG", logFile.toUtf8());
    qputenv("USQUE_STANDIN_TUN", "0");
}

} // namespace tavrine::test

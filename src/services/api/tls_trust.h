#pragma once

// The TLS settings of an HTTPS client: the system's CAs, plus an extra PEM file of CAs when
// the build names one (the sandbox's, which no system knows). Verification always stays on.
//
// Trusting an extra CA means listing every system CA as well (Qt stops loading them on demand
// once a CA list is set), and reading and parsing them is a few hundred milliseconds of OpenSSL
// work; even without one, the first TLS settings load the TLS library. So the settings are built
// on a worker thread when the first request asks for them, once per process and CA file (the
// app's clients share the work), and the user-interface thread never waits for them.

#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace tavrine {

class TlsTrust : public QObject
{
    Q_OBJECT

public:
    // `extraCaFile`: trusted on top of the system's CAs when it names a readable PEM file with
    // at least one certificate; otherwise the system's CAs alone.
    explicit TlsTrust(QString extraCaFile, QObject *parent = nullptr);

    // The settings to give a request. The first call starts building them; nothing when this
    // object is destroyed before they are ready.
    [[nodiscard]] QCoro::Task<std::optional<QSslConfiguration>> configuration();

    // The application holds the builds back until its window's first frame is on screen: on a
    // machine with few cores the OpenSSL work would otherwise compete with the first frame,
    // which needs none of it. Requests made meanwhile wait. Both are for the user-interface
    // thread; releasing starts every build asked for so far, and later ones at once.
    static void holdBuilds();
    static void releaseBuilds();

Q_SIGNALS:
    void ready();

private:
    QString m_extraCaFile;
    QFutureWatcher<QSslConfiguration> m_build;
    bool m_buildStarted = false;
    std::optional<QSslConfiguration> m_configuration;
};

} // namespace tavrine

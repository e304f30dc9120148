#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <array>

// The real tavrine-sandbox as a child process on two free loopback ports, with its own state
// and release files. Certificates and API key are the build's defaults.
class SandboxProcess {
public:
    SandboxProcess(QString stateFile, QString releaseFile);
    ~SandboxProcess();

    void start();
    // True once the sandbox has announced its ports on stdout.
    bool isListening() const { return m_ports[0] != 0 && m_ports[1] != 0; }
    std::array<quint16, 2> ports() const { return m_ports; }
    // Asks it to end as an operator would, with SIGTERM.
    void terminate();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    const QProcess &process() const { return m_process; }
    // Everything it wrote to stderr: its request log.
    const QByteArray &log() const { return m_log; }

private:
    void readAnnouncement();

    QString m_stateFile;
    QString m_releaseFile;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_log;
    std::array<quint16, 2> m_ports{};
};

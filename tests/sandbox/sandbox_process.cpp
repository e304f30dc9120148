/*
 * Runs the sandbox executable as a child and learns its ports from what it prints. After start,
 * the output handlers collect stdout and stderr whenever an event loop runs, and the announcement
 * line fills m_ports, which is what isListening looks at.
 */
#include "sandbox_process.h"

#include <QRegularExpression>

SandboxProcess::SandboxProcess(QString stateFile, QString releaseFile)
    : m_stateFile(std::move(stateFile))
    , m_releaseFile(std::move(releaseFile))
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { readAnnouncement(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_log += m_process.readAllStandardError(); });
}

SandboxProcess::~SandboxProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void SandboxProcess::start()
{
    // Ports of an earlier run must go too, or isListening would be true before the new process has
    // announced its own.
    m_stdout.clear();
    m_log.clear();
    m_ports = {};
    m_process.start(QStringLiteral(TAVRINE_SANDBOX_EXE),
                    {QStringLiteral("--ports"), QStringLiteral("0,0"),
                     QStringLiteral("--state"), m_stateFile,
                     QStringLiteral("--release-file"), m_releaseFile});
}

void SandboxProcess::terminate()
{
    m_process.terminate();
}

void SandboxProcess::readAnnouncement()
{
    // Collected across reads, because one line can arrive in several pieces.
    m_stdout += m_process.readAllStandardOutput();
    static const QRegularExpression announcement(QStringLiteral("^listening (\\d+) (\\d+)$"),
                                                 QRegularExpression::MultilineOption);
    const auto match = announcement.match(QString::fromUtf8(m_stdout));
    if (match.hasMatch())
        m_ports = {match.captured(1).toUShort(), match.captured(2).toUShort()};
}

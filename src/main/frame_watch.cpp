/*
 * Counts the frames a window presents, on a clock that starts with the object. countFrame does the
 * counting and then emits framePresented, which quitting after the first frame hangs on; the
 * report reads the counters when the application is about to quit.
 */
#include "main/frame_watch.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTextStream>

namespace tavrine {

FrameWatch::FrameWatch(QQuickWindow *window, QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    // frameSwapped comes from the render thread when there is one; counting happens here, on
    // this object's thread, a moment later.
    connect(window, &QQuickWindow::frameSwapped, this, &FrameWatch::countFrame, Qt::QueuedConnection);
}

void FrameWatch::quitAfterFirstFrame()
{
    if (m_total > 0) {
        QCoreApplication::quit();
        return;
    }
    connect(this, &FrameWatch::framePresented, qApp, &QCoreApplication::quit, Qt::SingleShotConnection);
}

void FrameWatch::reportAtQuitIfAsked()
{
    bool isNumber = false;
    const int fromMs = qEnvironmentVariableIntValue(kReportVariable, &isNumber);
    // 0 is accepted and counts from the beginning; negative values are refused because -1 marks
    // the report as off.
    if (!isNumber || fromMs < 0)
        return;
    m_reportFromMs = fromMs;
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FrameWatch::printReport);
}

void FrameWatch::countFrame()
{
    ++m_total;
    // With 5000 asked for, a frame at 4990 ms raises only the total, one at 5000 ms both counters.
    if (m_reportFromMs >= 0 && m_clock.elapsed() >= m_reportFromMs)
        ++m_inSpan;
    Q_EMIT framePresented();
}

void FrameWatch::printReport() const
{
    // Quitting at 3000 ms with 5000 asked for would give -2000, so the span is held at 0.
    const qint64 spanMs = std::max<qint64>(0, m_clock.elapsed() - m_reportFromMs);
    QTextStream(stderr) << "frame report: from_ms=" << m_reportFromMs << " span_ms=" << spanMs
                        << " frames=" << m_inSpan << " total=" << m_total << Qt::endl;
}

} // namespace tavrine

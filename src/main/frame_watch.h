#pragma once

// Watches the frames a window presents, for two uses outside normal running: quitting right
// after the first frame (the start-up benchmark and a smoke test), and an opt-in count of the
// frames presented over a span, printed when the application quits (the idle-frames
// benchmark). Neither changes what the window shows or when it renders.

#include <QElapsedTimer>
#include <QObject>

class QQuickWindow;

namespace tavrine {

class FrameWatch : public QObject
{
    Q_OBJECT

public:
    // Set to a number of milliseconds N, asks for the report: the frames presented from N ms
    // after the watch began until the application quits, printed to stderr as
    // "frame report: from_ms=N span_ms=S frames=F total=T".
    static constexpr char kReportVariable[] = "TAVRINE_FRAME_REPORT";

    explicit FrameWatch(QQuickWindow *window, QObject *parent = nullptr);

    // Quits the application as soon as the window has presented its first frame.
    void quitAfterFirstFrame();
    // Prints the report at quit when kReportVariable holds a number; otherwise does nothing.
    void reportAtQuitIfAsked();

    int framesPresented() const { return m_total; }

Q_SIGNALS:
    void framePresented();

private:
    void countFrame();
    void printReport() const;

    QElapsedTimer m_clock;
    qint64 m_reportFromMs = -1;
    int m_total = 0;
    int m_inSpan = 0;
};

} // namespace tavrine

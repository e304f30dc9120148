#pragma once

// The logo mark for QML: TavrineLogo { size: 26 }. It takes exactly size x size in a layout;
// the brackets' outer half-strokes are painted on a canvas that reaches past that square on
// every side, so nothing of the mark is cut off.

#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

// The canvas under the logo item, a little larger than the logo's square.
class TavrineLogoCanvas : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit TavrineLogoCanvas(QQuickItem *parent = nullptr);

    void setMark(qreal side, qreal margin);
    void setDark(bool dark);
    // Runs on the render thread: reads the two numbers, creates nothing, emits nothing.
    void paint(QPainter *painter) override;

private:
    qreal m_side = 0.0;
    qreal m_margin = 0.0;
    bool m_dark = false;
};

class TavrineLogo : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The side of the mark's square in logical pixels; it sets the implicit width and height.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // Drawn with the dark table's ink and accent (Theme.dark).
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit TavrineLogo(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

Q_SIGNALS:
    void sizeChanged();
    void darkChanged();

private:
    void layoutCanvas();

    qreal m_size = 0.0;
    bool m_dark = false;
    TavrineLogoCanvas *m_canvas = nullptr;
};

} // namespace tavrine

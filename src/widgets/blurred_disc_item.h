#pragma once

// A soft glow for QML: a disc of `discRadius` blurred with `sigma`, centred in the item, whose
// implicit size is just large enough for the whole blur. Fade it with the item's opacity;
// that needs no repaint.
//   BlurredDisc { anchors.centerIn: dot; discRadius: 3.5; sigma: 4; color: Theme.green }

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class BlurredDisc : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal discRadius READ discRadius WRITE setDiscRadius NOTIFY discRadiusChanged)
    Q_PROPERTY(qreal sigma READ sigma WRITE setSigma NOTIFY sigmaChanged)

public:
    explicit BlurredDisc(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal discRadius() const { return m_discRadius; }
    void setDiscRadius(qreal radius);
    qreal sigma() const { return m_sigma; }
    void setSigma(qreal sigma);

    // Runs on the render thread: reads the properties, creates nothing, emits nothing.
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void discRadiusChanged();
    void sigmaChanged();

private:
    void resize();

    QColor m_color = Qt::black;
    qreal m_discRadius = 0.0;
    qreal m_sigma = 0.0;
};

} // namespace tavrine

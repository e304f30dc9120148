/*
 * Keeps an icon's name, colour and size for QML and passes them to the glyph painter. Each setter
 * ignores an unchanged value, otherwise stores it, schedules a repaint and signals.
 */
#include "widgets/app_icon.h"

#include "services/logging/log_categories.h"
#include "widgets/app_icon_glyphs.h"

#include <QPainter>

namespace tavrine {

AppIcon::AppIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void AppIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    // Said here rather than in paint(), which runs on the render thread.
    if (!name.isEmpty() && !isKnownAppIcon(name))
        qCWarning(lcApp, "AppIcon: no glyph called \"%s\"", qPrintable(name));
    // An unknown name is still stored, and paints nothing.
    m_name = name;
    update();
    Q_EMIT nameChanged();
}

void AppIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void AppIcon::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void AppIcon::paint(QPainter *painter)
{
    // Uses the item's real size, not m_size: at 40 by 24 the glyph is 24 wide, starting at x = 8.
    paintAppIcon(*painter, QSizeF(width(), height()), m_name, m_color);
}

} // namespace tavrine

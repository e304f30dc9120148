#pragma once

// The texts a window shows, as a reader meets them: every Text item that is visible, on the
// topmost layer (the open popup, or the window's pages when none is open) and not scrolled or
// clipped out of view, with the rectangle its glyphs take. And the checks run on them in every
// language and both colour schemes: nothing cut off, nothing spilling out of its box or over
// another text, every text readable on what is drawn behind it.

#include "theme/palette.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace tavrine::test {

struct ShownText
{
    QQuickItem *item = nullptr;
    QString text;
    QRectF painted; // the glyphs' box, in window coordinates
    QRectF visible; // the part of it not clipped away
};

namespace shown_texts {

// QQuickText's enumerations as the Text element gives them.
constexpr int kElideNone = 3;
constexpr int kNoWrap = 0;
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignHCenter = 4;
constexpr int kAlignTop = 32;
constexpr int kAlignBottom = 64;
// A layout's rounding: a box may be this much smaller than what it holds.
constexpr qreal kTolerancePx = 1.0;

inline bool isClass(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

inline qreal effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1.0;
    for (auto *at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// The glyphs' box inside the item, from its alignment, padding and content size.
inline QRectF paintedRect(const QQuickItem *text)
{
    const qreal left = text->property("leftPadding").toReal();
    const qreal right = text->property("rightPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal bottom = text->property("bottomPadding").toReal();
    const qreal contentWidth = text->property("contentWidth").toReal();
    const qreal contentHeight = text->property("contentHeight").toReal();
    const qreal availableWidth = text->width() - left - right;
    const qreal availableHeight = text->height() - top - bottom;
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    qreal x = left;
    if (horizontal == kAlignRight)
        x = left + availableWidth - contentWidth;
    else if (horizontal == kAlignHCenter)
        x = left + (availableWidth - contentWidth) / 2;
    qreal y = top;
    if (vertical == kAlignBottom)
        y = top + availableHeight - contentHeight;
    else if (vertical != kAlignTop)
        y = top + (availableHeight - contentHeight) / 2;
    return text->mapRectToScene(QRectF(x, y, contentWidth, contentHeight));
}

// The items that make up the topmost layer: the last open popup, else the window's content.
inline QQuickItem *topLayer(QQuickWindow *window)
{
    auto *root = window->contentItem();
    QQuickItem *popup = nullptr;
    std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        for (auto *child : item->childItems()) {
            if (isClass(child, "QQuickOverlay")) {
                for (auto *layer : child->childItems()) {
                    if (isClass(layer, "QQuickPopupItem") && layer->isVisible())
                        popup = layer;
                }
            } else {
                find(child);
            }
        }
    };
    find(root);
    return popup ? popup : root;
}

inline void collect(QQuickItem *item, QRectF clip, QList<ShownText> &out)
{
    if (!item->isVisible() || item->opacity() <= 0.0 || isClass(item, "QQuickOverlay"))
        return;
    if (item->clip())
        clip = clip.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    if (isClass(item, "QQuickText")) {
        ShownText shown{item, item->property("text").toString(), paintedRect(item), {}};
        shown.visible = shown.painted.intersected(clip);
        // A text squeezed to no width at all is kept too: it is cut off entirely.
        const bool squeezed = item->width() < 1 && item->implicitWidth() >= 1
                              && clip.contains(item->mapToScene(QPointF(0, 0)));
        if (!shown.text.trimmed().isEmpty() && ((shown.visible.width() > 1 && shown.visible.height() > 1) || squeezed))
            out.append(shown);
    }
    for (auto *child : item->childItems())
        collect(child, clip, out);
}

// The texts on the topmost layer that can be seen now.
inline QList<ShownText> shownTexts(QQuickWindow *window)
{
    QList<ShownText> texts;
    collect(topLayer(window), QRectF(QPointF(0, 0), window->size()), texts);
    return texts;
}

// The colour most of a rectangle of the image is: what a text's glyphs are drawn over.
inline QColor backgroundUnder(const QImage &image, const QRectF &area)
{
    QHash<QRgb, int> counts;
    const auto scale = image.devicePixelRatio();
    const auto pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

// The nearest ancestor that draws a box around the text (a filled or bordered rectangle); none
// when the text sits straight on the page or in a view that scrolls (which may hide part of it
// by design: what is scrolled out of view is left out of `visible`).
inline const QQuickItem *boxAround(const QQuickItem *text)
{
    for (auto *at = text->parentItem(); at; at = at->parentItem()) {
        if (isClass(at, "QQuickPopupItem") || isClass(at, "QQuickRootItem"))
            return nullptr;
        if (at->clip())
            return nullptr;
        if (isClass(at, "QQuickRectangle")) {
            const auto fill = at->property("color").value<QColor>();
            const auto *border = at->property("border").value<QObject *>();
            if (fill.alpha() > 0 || (border && border->property("width").toReal() > 0))
                return at;
        }
    }
    return nullptr;
}

inline bool isLargeText(const QQuickItem *text)
{
    const auto font = text->property("font").value<QFont>();
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    // WCAG's large text: 18 pt (24 px), or 14 pt (18.67 px) in bold.
    return px >= 24.0 || (px >= 18.66 && font.weight() >= QFont::Bold);
}

// What is wrong with the shown texts, one line each; empty when nothing is. `mayShorten`
// tells the texts that show data (names, ids) and may end in an ellipsis by design.
inline QStringList layoutProblems(const QList<ShownText> &texts,
                                  const std::function<bool(const QQuickItem *, const QString &)> &mayShorten)
{
    QStringList problems;
    const auto name = [](const ShownText &shown) {
        return QStringLiteral("\"%1\"%2").arg(shown.text.left(60),
                                              shown.item->objectName().isEmpty()
                                                  ? QString()
                                                  : QStringLiteral(" (%1)").arg(shown.item->objectName()));
    };
    for (const auto &shown : texts) {
        const auto *item = shown.item;
        if (item->width() < kTolerancePx && item->implicitWidth() > kTolerancePx)
            problems.append(QStringLiteral("squeezed to nothing: %1").arg(name(shown)));
        if (item->property("truncated").toBool() && !mayShorten(item, shown.text))
            problems.append(QStringLiteral("cut off: %1").arg(name(shown)));
        const bool wraps = item->property("wrapMode").toInt() != kNoWrap;
        const bool elides = item->property("elide").toInt() != kElideNone;
        if (!wraps && !elides && item->implicitWidth() > item->width() + kTolerancePx)
            problems.append(QStringLiteral("wider than its item (%1 > %2): %3")
                                .arg(item->implicitWidth())
                                .arg(item->width())
                                .arg(name(shown)));
        if (item->property("contentHeight").toReal() > item->height() + kTolerancePx && !elides)
            problems.append(QStringLiteral("taller than its item: %1").arg(name(shown)));
        if (const auto *box = boxAround(item)) {
            const auto boxRect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()))
                                     .adjusted(-kTolerancePx, -kTolerancePx, kTolerancePx, kTolerancePx);
            if (!boxRect.contains(shown.painted))
                problems.append(QStringLiteral("spills out of its box: %1").arg(name(shown)));
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const auto overlap = texts[i].visible.intersected(texts[j].visible);
            if (overlap.width() > kTolerancePx && overlap.height() > kTolerancePx)
                problems.append(QStringLiteral("overlaps: %1 and %2").arg(name(texts[i]), name(texts[j])));
        }
    }
    return problems;
}

// Texts that do not reach WCAG 2.1's contrast on what is drawn behind them (disabled controls
// are exempt, as WCAG has them).
inline QStringList contrastProblems(const QList<ShownText> &texts, const QImage &image)
{
    QStringList problems;
    for (const auto &shown : texts) {
        if (!shown.item->isEnabled() || effectiveOpacity(shown.item) < 0.99 || shown.visible.width() < 1)
            continue;
        const auto colour = shown.item->property("color").value<QColor>();
        const auto background = backgroundUnder(image, shown.visible);
        const auto ratio = contrast::ratio(colour, background);
        const auto needed = isLargeText(shown.item) ? contrast::kLargeText : contrast::kNormalText;
        if (ratio + 0.005 < needed)
            problems.append(QStringLiteral("contrast %1:1 below %2:1: \"%3\" in %4 on %5")
                                .arg(ratio, 0, 'f', 2)
                                .arg(needed)
                                .arg(shown.text.left(40), colour.name(), background.name()));
    }
    return problems;
}

} // namespace shown_texts

} // namespace tavrine::test

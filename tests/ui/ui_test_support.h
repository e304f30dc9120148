#pragma once

// Helpers shared by the window tests: finding QML items, reading rendered pixels, saving
// screenshots next to the test binary.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

namespace tavrine::test {

// Searches the visual tree, which also holds what QML parents elsewhere (popups, the
// window's content).
inline QQuickItem *findItemBelow(QQuickItem *root, QLatin1String objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItemBelow(child, objectName))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findItem(QQuickWindow *window, const char *objectName)
{
    return findItemBelow(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                             : window->contentItem(),
                         QLatin1String(objectName));
}

// The item's rectangle in window pixels.
inline QRect sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

inline QPoint sceneCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline QColor pixel(const QImage &image, QPoint point)
{
    return image.pixelColor(point);
}

// Exact match to within a rounding step of the renderer.
inline bool sameColour(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline int countPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    int count = 0;
    const auto clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (test(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

inline QString saveScreenshot(const QImage &image, const QString &name)
{
    const QString path = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    if (!image.save(path))
        qWarning("could not save %s", qPrintable(path));
    return path;
}

inline QString describe(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

} // namespace tavrine::test

#define COMPARE_COLOUR(actual, expected)                                                                              \
    QVERIFY2(tavrine::test::sameColour((actual), QColor(expected)),                                                   \
             qPrintable(QStringLiteral("got %1, expected %2").arg(tavrine::test::describe(actual), QColor(expected).name())))

#pragma once

// Reaching entries of the Settings tab in a window test: select the tab and scroll the entry
// into the middle of the view, since the tab is taller than the window.

#include "screen_fixture.h"

#include <QQuickItem>

#include <algorithm>

namespace tavrine::test {

// False when the entry does not exist or is hidden (e.g. a signed-in entry while signed out).
inline bool revealSettingsEntry(ScreenFixture &screen, const char *objectName)
{
    if (screen.item("homeScreen")->property("tabIndex").toInt() != 2 && !screen.click("navSettings"))
        return false;
    auto *target = screen.item(objectName);
    if (!target || !target->isVisible())
        return false;
    auto *flickable = screen.item("settingsScroll")->property("contentItem").value<QQuickItem *>();
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
    const qreal maxY = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", std::clamp<qreal>(top - flickable->height() / 2, 0, maxY));
    return true;
}

inline bool tapSettingsEntry(ScreenFixture &screen, const char *objectName)
{
    return revealSettingsEntry(screen, objectName) && screen.click(objectName);
}

} // namespace tavrine::test

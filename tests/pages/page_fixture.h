#pragma once

// Helpers for the pushed pages' window tests: a page created on top of the real main window,
// and, for the Account page, the real application started over an account record of the
// test's own choosing (the shared screen fixture only knows one stored account).

#include "screen_fixture.h"

#include <QQmlComponent>

#include <memory>
#include <optional>

namespace tavrine::test {

// Creates `pageType` (a page of the module) filling the window, above everything else in it,
// and lays it out. Null, with a warning, when it does not load.
inline std::unique_ptr<QQuickItem> showPage(QQmlEngine &engine, QQuickWindow *window, const QString &pageType)
{
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Tavrine\n%1 { objectName: \"page\"; anchors.fill: parent }")
                          .arg(pageType)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/%1Page.qml").arg(pageType)));
    // Placed in the window before it completes, so "parent" is the window's content from the start.
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
    if (!page) {
        qWarning("%s did not load: %s", qPrintable(pageType), qPrintable(component.errorString()));
        return nullptr;
    }
    page->setParentItem(window->contentItem());
    page->setZ(100);
    component.completeCreate();
    (void)window->grabWindow(); // positioners place their children when the window polishes
    return page;
}

// The real application with `storedAccount` (a "user_account" record, or none) saved on the
// machine before the start, the backend on a closed port (the built-in catalogue), and the
// Account page shown over its main window on request.
class AccountPageFixture : public ScreenFixture
{
public:
    explicit AccountPageFixture(const std::optional<QByteArray> &storedAccount)
        : ScreenFixture(ScreenOptions{Backend::Unreachable, storedAccount.has_value(), {}, {},
                                      storedAccount.value_or(QByteArray())})
    {
    }
    // The page goes before the application it lives in.
    ~AccountPageFixture() { stop(); }

    void stop()
    {
        m_page.reset();
        ScreenFixture::stop();
    }

    using ScreenFixture::click;
    // Presses an item at its centre; false when it is missing or hidden.
    bool click(QQuickItem *target) const
    {
        (void)window()->grabWindow(); // lay out and place popups as on screen
        if (!target || !target->isVisible())
            return false;
        QTest::mouseClick(window(), Qt::LeftButton, {}, sceneCentre(target));
        return true;
    }

    // Shows the Account page over the main window.
    QQuickItem *showAccountPage()
    {
        m_page = showPage(app().engine(), window(), QStringLiteral("AccountScreen"));
        return m_page.get();
    }

    QQuickItem *page() const { return m_page.get(); }
    // As the owner does when it pops the page.
    void closePage() { m_page.reset(); }
    // An item of the page (the main window below has items of the same names).
    QQuickItem *pageItem(const char *objectName) const
    {
        return m_page ? findItemBelow(m_page.get(), QLatin1String(objectName)) : nullptr;
    }

private:
    std::unique_ptr<QQuickItem> m_page;
};

} // namespace tavrine::test

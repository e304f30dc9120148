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

// The real root, its services and window, with `storedAccount` (a "user_account" record) saved
// on the machine before the start, the backend on a closed port (the built-in catalogue) and the
// stand-in tunnel client beside the test binary.
class AccountPageFixture
{
public:
    explicit AccountPageFixture(std::optional<QByteArray> storedAccount)
        : m_storedAccount(std::move(storedAccount))
    {
    }
    ~AccountPageFixture() { stop(); }

    bool start()
    {
        QSettings settings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"));
        settings.clear();
        if (m_storedAccount)
            settings.setValue(QStringLiteral("user_account"), QString::fromUtf8(*m_storedAccount));
        settings.sync();

        m_clientLog = m_dir.filePath(QStringLiteral("standin.log"));
        qputenv("USQUE_STANDIN_LOG", m_clientLog.toUtf8());
        qputenv("USQUE_STANDIN_TUN", "0"); // no tunnel device: the tests run unprivileged
        qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");

        TavrineAppOptions options;
        options.api.bases = {closedBase(), closedBase()};
        options.api.extraCaFile = QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt");
        options.api.credentialStore = &m_credentials;
        options.usque = screenUsqueTiming();
        m_app = std::make_unique<TavrineApp>(nullptr, options);
        if (!m_app->show())
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_app->engine().rootObjects().first());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        return QTest::qWaitFor([this] { return m_app->accountService().isInitialized(); }, kAccountReadyMs);
    }

    void stop()
    {
        m_page.reset();
        if (m_app) {
            // The application leaves a running client running when it ends; a test may not.
            auto &vpn = m_app->vpnService();
            QTest::qWaitFor([&vpn] { return vpn.state() != VPNState::connecting && vpn.state() != VPNState::disconnecting; },
                            kConnectMs);
            if (vpn.state() != VPNState::disconnected)
                tavrine::test::waitFor(vpn.disconnect());
            m_window = nullptr;
            m_app.reset();
        }
        for (const qint64 pid : clientPids())
            ::kill(pid_t(pid), SIGKILL); // only clients this test started; gone ones ignore it
    }

    // Shows the Account page over the main window.
    QQuickItem *showAccountPage()
    {
        m_page = showPage(m_app->engine(), m_window, QStringLiteral("AccountScreen"));
        return m_page.get();
    }

    QQuickItem *page() const { return m_page.get(); }
    // As the owner does when it pops the page.
    void closePage() { m_page.reset(); }
    QQuickItem *item(const char *objectName) const { return findItem(m_window, objectName); }
    // An item of the page (the main window below has items of the same names).
    QQuickItem *pageItem(const char *objectName) const
    {
        return m_page ? findItemBelow(m_page.get(), QLatin1String(objectName)) : nullptr;
    }

    // Presses an item at its centre; false when it is missing or hidden.
    bool click(QQuickItem *target) const
    {
        (void)m_window->grabWindow(); // lay out and place popups as on screen
        if (!target || !target->isVisible())
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneCentre(target));
        return true;
    }

    QImage grab() const { return m_window->grabWindow(); }
    TavrineApp &app() { return *m_app; }
    AccountService &account() { return m_app->accountService(); }
    VPNService &vpn() { return m_app->vpnService(); }
    QQuickWindow *window() const { return m_window; }
    QString lastError() const { return m_app ? m_app->vpnService().errorMessageText() : QString(); }

    // The tunnel clients started so far, by process id.
    QList<qint64> clientPids() const
    {
        QList<qint64> pids;
        QFile log(m_clientLog);
        if (!log.open(QIODevice::ReadOnly))
            return pids;
        for (const auto &line : log.readAll().split('\n')) {
            const auto entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("args")).toArray().first().toString() == QLatin1String("run"))
                pids.append(entry.value(QStringLiteral("pid")).toInteger());
        }
        return pids;
    }

private:
    // A loopback address that refuses connections: its port was free a moment ago.
    static QString closedBase()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
    }

    std::optional<QByteArray> m_storedAccount;
    QTemporaryDir m_dir;
    QString m_clientLog;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<TavrineApp> m_app;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickItem> m_page;
};

} // namespace tavrine::test

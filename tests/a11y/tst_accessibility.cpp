// The application as assistive technology meets it: the real window on an X server, exposed on
// the AT-SPI bus (tests/a11y/with-accessibility-desktop.sh), read by atspi_probe.py the way a
// screen reader reads it, and driven by real key presses (xdotool) alone.
//
//  - keyboardOnlyFlow: sign in, connect, change the location, disconnect and sign out with the
//    keyboard, checking every step through the accessibility tree (what has the focus, what the
//    state chip and the announcer say), and that Escape closes a sheet and hands the focus back.
//  - everyControlIsNamed: on every screen, each control a user can focus or press has a role
//    and a name; decoration is not in the tree; the state chip, the map's locations and the
//    dialogs say what they are.

#include "atspi_probe.h"
#include "screen_fixture.h"
#include "settings_navigation.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr auto kPin = "4826";
// Tab presses it may take to reach a control on the busiest screen (Settings).
constexpr int kMaxTabs = 60;
// How often the tree is read while waiting for the connection to settle.
constexpr int kPollMs = 300;
// xdotool hands the key to the X server; the window has it a moment later.
constexpr int kKeyArrivalMs = 5000;

// Roles that say nothing about what a control is.
const QStringList kMeaninglessRoles{QStringLiteral("unknown"), QStringLiteral("invalid"), QStringLiteral("filler"),
                                    QStringLiteral("redundant object")};

// Counts the key releases the window receives, so a test waits for each key to arrive.
class KeyArrivals : public QObject
{
public:
    int released = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease)
            ++released;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keyboardOnlyFlow();
    void everyControlIsNamed();

private:
    bool startApp();
    // Presses keys on the X server (xdotool key syntax: "Tab", "Return", "Escape", "4") and waits
    // until the window has received them.
    bool press(const QString &keys);
    // Presses Tab until the focused node matches; false when it never does.
    bool tabUntil(const std::function<bool(const AccessibleNode &)> &matches);
    // Reads the tree until a showing node matches, within `timeoutMs`.
    std::optional<AccessibleNode> waitForNode(const std::function<bool(const AccessibleNode &)> &matches,
                                              int timeoutMs);
    QString chipName();
    // Escape closes the page on top; true once it has slid away.
    bool closeTopPage();
    // Keeps the tree as JSON in <build>/tests/a11y/trees/<name>.json, to look at.
    void saveTree(const QString &name);
    // The controls of the tree without a role or a name, one line each.
    QStringList unnamedControls(const QString &scene);

    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<AtspiProbe> m_probe;
    KeyArrivals m_keys;
};

void AccessibilityTest::initTestCase()
{
    AppTheme::installFonts();
    QVERIFY2(qEnvironmentVariableIsSet("TAVRINE_ATSPI_PYTHON"), "run through tests/a11y/with-accessibility-desktop.sh");
}

void AccessibilityTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void AccessibilityTest::cleanup()
{
    m_probe.reset();
    if (m_screen && m_screen->window())
        m_screen->window()->removeEventFilter(&m_keys);
    m_screen.reset();
}

bool AccessibilityTest::startApp()
{
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Sandbox, false, {}});
    if (!m_screen->start())
        return false;
    auto *window = m_screen->window();
    window->installEventFilter(&m_keys);
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    m_probe = std::make_unique<AtspiProbe>();
    if (!m_probe->start(qEnvironmentVariable("TAVRINE_ATSPI_PYTHON"), QStringLiteral(TAVRINE_ATSPI_PROBE),
                        QCoreApplication::applicationPid()))
        return false;
    // The window registers with the accessibility bus shortly after it shows.
    return waitForNode([](const AccessibleNode &node) { return node.role() == QLatin1String("frame"); }, kPollMs * 30)
        .has_value();
}

bool AccessibilityTest::press(const QString &keys)
{
    const int before = m_keys.released;
    const auto list = keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                                 QStringLiteral("0")} + list)
        != 0)
        return false;
    return QTest::qWaitFor([&] { return m_keys.released >= before + list.size(); }, kKeyArrivalMs);
}

bool AccessibilityTest::tabUntil(const std::function<bool(const AccessibleNode &)> &matches)
{
    for (int i = 0; i < kMaxTabs; ++i) {
        const auto focused = m_probe->focused();
        if (focused && matches(*focused))
            return true;
        if (!press(QStringLiteral("Tab")))
            return false;
    }
    return false;
}

void AccessibilityTest::saveTree(const QString &name)
{
    if (const auto tree = m_probe->tree()) {
        QFile file(QDir(QStringLiteral(TAVRINE_ATSPI_TREES)).filePath(name + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(tree->json).toJson());
    }
}

std::optional<AccessibleNode> AccessibilityTest::waitForNode(const std::function<bool(const AccessibleNode &)> &matches,
                                                             int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (const auto tree = m_probe->tree()) {
            if (const auto found = tree->find(matches))
                return found;
        }
        QTest::qWait(kPollMs);
    } while (waited.elapsed() < timeoutMs);
    saveTree(QStringLiteral("not-found"));
    return std::nullopt;
}

QString AccessibilityTest::chipName()
{
    const auto chip = waitForNode(
        [](const AccessibleNode &node) { return node.description() == QLatin1String("Connection state"); }, kPollMs);
    return chip ? chip->name() : QString();
}

bool AccessibilityTest::closeTopPage()
{
    auto *stack = m_screen->item("pageStack");
    if (!QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }))
        return false;
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    return QTest::qWaitFor(
        [stack] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); });
}

QStringList AccessibilityTest::unnamedControls(const QString &scene)
{
    QStringList problems;
    const auto tree = m_probe->tree();
    if (!tree)
        return {scene + QStringLiteral(": the application's tree could not be read")};
    saveTree(QString(scene).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
    tree->visit([&](const AccessibleNode &node, const AccessibleNode *parent) {
        if (!node.has("showing"))
            return;
        // What a user can act on: anything with an action beyond taking the focus (which Qt gives
        // every item, labels included so they can be read), and the fields one types into.
        auto actions = node.actions();
        actions.removeAll(QStringLiteral("SetFocus"));
        const bool control = !actions.isEmpty() || node.has("editable");
        if (!control)
            return;
        if (node.spokenName(parent).trimmed().isEmpty() || kMeaninglessRoles.contains(node.role()))
            problems.append(QStringLiteral("%1: a %2 without a name (states %3, actions %4)")
                                .arg(scene, node.role(),
                                     node.json.value(QStringLiteral("states")).toVariant().toStringList().join(
                                         QLatin1Char(',')),
                                     node.actions().join(QLatin1Char(','))));
    });
    return problems;
}

void AccessibilityTest::keyboardOnlyFlow()
{
    QVERIFY(startApp());
    const auto named = [](const QString &name) {
        return [name](const AccessibleNode &node) { return node.name() == name; };
    };

    // Sign in: Connect opens the sheet with the keyboard in the PIN field; Return submits.
    QVERIFY(tabUntil(named(QStringLiteral("Connect"))));
    QVERIFY(press(QStringLiteral("Return")));
    const auto focusedName = [this] {
        const auto node = m_probe->focused();
        if (!node)
            return QString();
        const auto parent = node->parent();
        return node->spokenName(parent ? &*parent : nullptr);
    };
    QTRY_COMPARE_WITH_TIMEOUT(focusedName(), QStringLiteral("4-digit PIN"), kConnectMs);
    saveTree(QStringLiteral("sign-in-sheet"));
    QVERIFY(press(QStringLiteral("4 8 2 6 Return")));
    QTRY_COMPARE_WITH_TIMEOUT(chipName(), QStringLiteral("Connected"), kSignInMs + kConnectMs);
    const auto firstLocation = m_screen->vpn().selectedServer()->name;
    QVERIFY(waitForNode(
        [&](const AccessibleNode &node) {
            return node.role() == QLatin1String("alert") && node.name() == QStringLiteral("Connected to ") + firstLocation;
        },
        kConnectMs));

    // Another location from the picker; Escape closes it and the focus goes back where it was.
    const auto isSelector = [](const AccessibleNode &node) {
        return node.name().startsWith(QLatin1String("Switch Location: "));
    };
    QVERIFY(tabUntil(isSelector));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(waitForNode(named(QStringLiteral("SWITCH LOCATION")), kConnectMs));
    QVERIFY(press(QStringLiteral("Escape")));
    QTRY_VERIFY(m_probe->focused() && isSelector(*m_probe->focused()));
    QVERIFY(!m_probe->tree()->find(named(QStringLiteral("SWITCH LOCATION"))));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(waitForNode(named(QStringLiteral("SWITCH LOCATION")), kConnectMs));
    QString secondLocation;
    QVERIFY(tabUntil([&](const AccessibleNode &node) {
        const auto &servers = m_screen->vpn().servers();
        const bool another = node.name() != firstLocation
                             && std::any_of(servers.begin(), servers.end(),
                                            [&](const ServerConfig &server) { return server.name == node.name(); });
        if (another)
            secondLocation = node.name();
        return another && node.description() == QLatin1String("Connects through this location");
    }));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(waitForNode(named(QStringLiteral("Switch Location: ") + secondLocation), kConnectMs));
    QVERIFY(waitForNode(
        [&](const AccessibleNode &node) {
            return node.role() == QLatin1String("alert") && node.name() == QStringLiteral("Connected to ") + secondLocation;
        },
        kConnectMs * 2));
    QTRY_COMPARE_WITH_TIMEOUT(chipName(), QStringLiteral("Connected"), kConnectMs);

    // Disconnect.
    QVERIFY(tabUntil(named(QStringLiteral("Disconnect"))));
    QVERIFY(press(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(chipName(), QStringLiteral("Disconnected"), kConnectMs);

    // Sign out from Settings: the tab, the row, the dialog's button.
    QVERIFY(tabUntil([](const AccessibleNode &node) {
        return node.role() == QLatin1String("page tab") && node.name() == QLatin1String("Settings");
    }));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(tabUntil([](const AccessibleNode &node) {
        return node.name() == QLatin1String("Sign Out") && node.description().startsWith(QLatin1String("Asks"));
    }));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.role() == QLatin1String("dialog") && node.name() == QLatin1String("Sign Out"); },
                        kConnectMs));
    QVERIFY(tabUntil([](const AccessibleNode &node) {
        return node.name() == QLatin1String("Sign Out") && node.description().isEmpty()
               && node.role() == QLatin1String("push button");
    }));
    QVERIFY(press(QStringLiteral("Return")));
    QVERIFY(waitForNode(named(QStringLiteral("Create Account")), kConnectMs));
    QVERIFY(!m_screen->account().isSignedIn());
}

void AccessibilityTest::everyControlIsNamed()
{
    QVERIFY(startApp());
    QStringList problems;
    problems += unnamedControls(QStringLiteral("connect, signed out"));
    QVERIFY(m_screen->click("connectButton"));
    QVERIFY(waitForNode([](const AccessibleNode &node) {
        return node.role() == QLatin1String("panel") && node.name() == QLatin1String("4-digit PIN");
    }, kConnectMs));
    problems += unnamedControls(QStringLiteral("sign-in sheet"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);

    QVERIFY(tavrine::test::waitFor(m_screen->account().createAccount(QString::fromLatin1(kPin))));
    m_screen->vpn().connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    const auto tree = m_probe->tree();
    QVERIFY(tree);
    // The chip says the state in words; every location of the map is there by its name.
    QCOMPARE(chipName(), QStringLiteral("Connected"));
    for (const auto &server : m_screen->vpn().servers()) {
        QVERIFY2(tree->find([&](const AccessibleNode &node) {
            return node.name() == server.name && node.role() == QLatin1String("radio button")
                   && node.has("focusable");
        }),
                 qPrintable(server.name));
    }
    // Decoration stays out: the logo, the icons, the labels inside buttons.
    QVERIFY(!tree->find([](const AccessibleNode &node) { return node.role() == QLatin1String("label") && node.name() == QLatin1String("CONNECTED"); }));
    problems += unnamedControls(QStringLiteral("connect, connected"));
    QVERIFY(m_screen->click("locationSelector"));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.name() == QLatin1String("SWITCH LOCATION"); }, kConnectMs));
    problems += unnamedControls(QStringLiteral("location picker"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    // Until the sheet has slid away, its dimmed overlay takes the clicks meant for the tabs.
    QTRY_VERIFY(!m_screen->object("locationPicker")->property("visible").toBool());
    QVERIFY(m_screen->click("navLocations"));
    problems += unnamedControls(QStringLiteral("locations"));

    QVERIFY(m_screen->click("navSettings"));
    problems += unnamedControls(QStringLiteral("settings"));
    QVERIFY(tapSettingsEntry(*m_screen, "appearanceTile"));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.role() == QLatin1String("dialog") && node.name() == QLatin1String("Appearance"); }, kConnectMs));
    problems += unnamedControls(QStringLiteral("appearance dialog"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QVERIFY(tapSettingsEntry(*m_screen, "accountDetailsTile"));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.name() == QLatin1String("Copy Account ID"); }, kConnectMs));
    problems += unnamedControls(QStringLiteral("account page"));
    QVERIFY(closeTopPage());
    QVERIFY(tapSettingsEntry(*m_screen, "manageDevicesTile"));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.name().startsWith(QLatin1String("This Device")); }, kConnectMs));
    problems += unnamedControls(QStringLiteral("devices page"));
    QVERIFY(closeTopPage());
    QVERIFY(tapSettingsEntry(*m_screen, "termsTile"));
    QVERIFY(waitForNode([](const AccessibleNode &node) { return node.name() == QLatin1String("1. Acceptance of Terms"); }, kConnectMs));
    problems += unnamedControls(QStringLiteral("terms"));
    QVERIFY(closeTopPage());

    problems.removeDuplicates();
    for (const auto &problem : problems)
        qInfo("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 controls without a name, listed above").arg(problems.size())));
}

TAVRINE_TEST_MAIN(AccessibilityTest, QApplication)
#include "tst_accessibility.moc"

// The sign-in sheet over the real window, against the sandbox backend: what a press does while
// the fields are incomplete, the error box with the account service's words, the mode link,
// and a successful sign-in that closes the sheet and connects, also after the sheet was
// dismissed while the login was still running.

#include "screen_fixture.h"

#include "theme/app_theme.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Chooses which form the data-driven test fills in and which button text and screenshot name it
// expects.
enum class Mode { Create, Login };

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

// Needed for the enum to travel through the test data as a QVariant; it must stay outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Mode)

class SignInSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensInCreateModeWithMaskedLimitedPin();
    void pressWithTheFieldsAsTyped_data();
    void pressWithTheFieldsAsTyped();
    void modeLinkClearsEverything();
    void createClosesTheSheetAndConnects();
    void loginAfterTheSheetWasDismissedStillConnects();
    void keyboardReachesEveryField();
    void typingStartsAtOnceAndEnterSubmits();

private:
    // Looked up anew on each call and null once the sheet is gone. model() goes through it without
    // a check, so it may be called only while the sheet exists.
    QObject *sheet() const { return m_screen->object("signInSheet"); }
    QObject *model() const { return sheet()->property("model").value<QObject *>(); }
    // Returns a bool so that init() can assert on it. The three helpers below assert themselves,
    // and QVERIFY in a void helper returns from that helper only.
    bool openSheet();
    void type(const char *field, const QString &text);
    void switchToLogin();
    void waitForResize();

    std::unique_ptr<ScreenFixture> m_screen;
};

void SignInSheetTest::initTestCase()
{
    AppTheme::installFonts();
}

void SignInSheetTest::init()
{
    // Set before each test because Qt drops the patterns when a test function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
    // Not signed in, so the connect button brings up the sheet instead of connecting.
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Sandbox, false, {}});
    QVERIFY(m_screen->start());
    // Every test and every data row therefore starts with the sheet open in create mode. If this
    // fails, Qt skips the test function.
    QVERIFY(openSheet());
}

void SignInSheetTest::cleanup()
{
    m_screen.reset();
}

bool SignInSheetTest::openSheet()
{
    if (!m_screen->click("connectButton"))
        return false;
    // The object is looked up on each try, as it need not exist right after the click. Waiting for
    // "opened" keeps later clicks from going to a sheet that is still on its way in.
    return QTest::qWaitFor([this] { return sheet() && sheet()->property("opened").toBool(); });
}

void SignInSheetTest::type(const char *field, const QString &typed)
{
    auto *input = m_screen->item(field);
    // The field's name is the failure message, which tells apart the many calls of this helper.
    QVERIFY2(input && input->isVisible(), field);
    QVERIFY(m_screen->click(field));
    // Keys go to whatever has focus in the window, so typing before the focus has moved could fill
    // another field.
    QTRY_VERIFY(input->hasActiveFocus());
    typeKeys(m_screen->window(), typed);
}

void SignInSheetTest::switchToLogin()
{
    QVERIFY(m_screen->click("signInModeLink"));
    QTRY_VERIFY(model()->property("loginMode").toBool());
    // The two modes differ in height. Without this wait the next click could aim at a field that
    // is still moving.
    waitForResize();
}

void SignInSheetTest::waitForResize()
{
    // The sheet eases to its new height over 300 ms; the fields move with it.
    auto *content = sheet()->property("contentItem").value<QQuickItem *>();
    // The column that holds the sheet's content is taken to be the first child, so this guards the
    // access below.
    QVERIFY(content && !content->childItems().isEmpty());
    auto *column = content->childItems().first();
    // The column measures itself when the window polishes, which a rendered frame forces.
    for (int frame = 0; frame < 2; ++frame) {
        (void)m_screen->grab();
        // Settled means that the animated height equals the height the column asks for. The second
        // round renders once more and compares again, which catches a column that changed its
        // height only after the first frame.
        QTRY_COMPARE(content->property("shownHeight").toReal(), column->implicitHeight());
    }
}

void SignInSheetTest::opensInCreateModeWithMaskedLimitedPin()
{
    QCOMPARE(text(m_screen->item("signInTitle")), QStringLiteral("Create Account"));
    QCOMPARE(text(m_screen->item("signInSubtitle")), QStringLiteral("Set a 4-digit PIN to secure your connection"));
    QCOMPARE(text(m_screen->item("signInSubmit")), QStringLiteral("Create & Connect"));
    QCOMPARE(text(m_screen->item("signInModeLink")), QStringLiteral("I already have an account"));
    QVERIFY(!m_screen->item("signInError")->isVisible());
    // The login field exists in create mode too and is merely hidden, so the tests check
    // visibility and not existence.
    QVERIFY(!m_screen->item("accountIdField")->isVisible());
    QCOMPARE(m_screen->item("createPinField")->property("placeholderText").toString(), QStringLiteral("4-digit PIN"));

    // Five keys are typed on purpose: the fifth must be dropped, not replace an earlier one.
    type("createPinField", QStringLiteral("12345"));
    auto *pin = m_screen->item("createPinField");
    QCOMPARE(text(pin), QStringLiteral("1234")); // four characters at most
    // Only the displayed text is masked. The field's own text and the model keep the real digits,
    // as the lines around this show.
    QCOMPARE(pin->property("displayText").toString(), QStringLiteral("••••"));
    QCOMPARE(model()->property("createPin").toString(), QStringLiteral("1234"));
    saveScreenshot(m_screen->grab(), QStringLiteral("sign_in_create"));
}

void SignInSheetTest::pressWithTheFieldsAsTyped_data()
{
    // The rows separate two kinds of incomplete input: a PIN that is too short or a missing
    // account ID is ignored silently, while four characters with a letter in them give a message.
    // Neither reaches the backend.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("accountId");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("error");       // empty: the press does nothing at all
    QTest::addColumn<QByteArray>("request");  // the backend path the press may reach
    QTest::addColumn<int>("requests");

    QTest::addRow("create, three characters") << Mode::Create << QString() << "123" << QString()
                                              << QByteArray("/api/accounts/register") << 0;
    // Long enough to be accepted as a press, but "a" is no digit: the sheet answers by itself,
    // with 0 requests.
    QTest::addRow("create, a letter in the PIN") << Mode::Create << QString() << "12a4"
                                                 << "PIN must be exactly 4 digits"
                                                 << QByteArray("/api/accounts/register") << 0;
    QTest::addRow("login, no account ID") << Mode::Login << QString() << "1234" << QString()
                                          << QByteArray("/api/accounts/login") << 0;
    // The account ID is filled in here, so only the short PIN can hold the press back.
    QTest::addRow("login, three-digit PIN") << Mode::Login << "ABCD1234" << "123" << QString()
                                            << QByteArray("/api/accounts/login") << 0;
    // Complete input for an account the backend refuses, hence the one row that expects a request.
    QTest::addRow("login, refused (401)") << Mode::Login << "0000111122223333" << "1234"
                                          << "Invalid Account ID or PIN" << QByteArray("/api/accounts/login") << 1;
}

void SignInSheetTest::pressWithTheFieldsAsTyped()
{
    QFETCH(Mode, mode);
    QFETCH(QString, accountId);
    QFETCH(QString, pin);
    QFETCH(QString, error);
    QFETCH(QByteArray, request);
    QFETCH(int, requests);

    if (mode == Mode::Login) {
        switchToLogin();
        // An empty account ID means that the field is not even touched, as when a user skips it.
        if (!accountId.isEmpty())
            type("accountIdField", accountId);
        type("loginPinField", pin);
    } else {
        type("createPinField", pin);
    }
    QVERIFY(m_screen->click("signInSubmit"));

    auto *submit = m_screen->item("signInSubmit");
    if (error.isEmpty()) {
        // Nothing at all: no busy state, no message, no request.
        QVERIFY(!model()->property("busy").toBool());
        QVERIFY(submit->isEnabled());
        QVERIFY(!m_screen->item("signInError")->isVisible());
    } else {
        // The PIN message comes from the sheet, but the refusal has to travel to the backend and
        // back, so the longer timeout serves both.
        QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("signInErrorText")), error, kSignInMs);
        QVERIFY(m_screen->item("signInError")->isVisible());
        QTRY_VERIFY(submit->isEnabled()); // ready for another try
        QVERIFY(!m_screen->item("signInSpinner")->isVisible());
        QCOMPARE(text(submit), mode == Mode::Login ? QStringLiteral("Login & Connect") : QStringLiteral("Create & Connect"));
        // The error box makes the sheet taller; the screenshot has to wait for the final height.
        waitForResize();
        saveScreenshot(m_screen->grab(), mode == Mode::Login ? QStringLiteral("sign_in_login_error")
                                                              : QStringLiteral("sign_in_create_error"));
    }
    // Checked for both outcomes: 0 where the sheet held the press back, 1 for the refused login.
    QTRY_COMPARE(m_screen->backendRequests(request), requests);
    // In none of the rows may the press close the sheet, sign in or start the tunnel.
    QVERIFY(sheet()->property("opened").toBool());
    QVERIFY(!m_screen->account().isSignedIn());
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
}

void SignInSheetTest::modeLinkClearsEverything()
{
    switchToLogin();
    QCOMPARE(text(m_screen->item("signInTitle")), QStringLiteral("Welcome Back"));
    QCOMPARE(text(m_screen->item("signInSubtitle")), QStringLiteral("Enter your Account ID and PIN"));
    QCOMPARE(text(m_screen->item("signInSubmit")), QStringLiteral("Login & Connect"));
    QCOMPARE(text(m_screen->item("signInModeLink")), QStringLiteral("Don't have an account? Create one"));
    QVERIFY(!m_screen->item("createPinField")->isVisible());
    QCOMPARE(m_screen->item("accountIdField")->property("placeholderText").toString(), QStringLiteral("Account ID"));
    QCOMPARE(m_screen->item("loginPinField")->property("placeholderText").toString(), QStringLiteral("4-digit PIN"));

    // Fills both fields and provokes an error first, so that there are three things for the link
    // to clear.
    type("accountIdField", QStringLiteral("0000111122223333"));
    type("loginPinField", QStringLiteral("9876"));
    QVERIFY(m_screen->click("signInSubmit"));
    QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("signInErrorText")), QStringLiteral("Invalid Account ID or PIN"),
                              kSignInMs);
    waitForResize();
    saveScreenshot(m_screen->grab(), QStringLiteral("sign_in_login"));

    QVERIFY(m_screen->click("signInModeLink"));
    QTRY_VERIFY(!model()->property("loginMode").toBool());
    // The sheet changes height again, and the link is clicked once more below.
    waitForResize();
    QVERIFY(!m_screen->item("signInError")->isVisible());
    QCOMPARE(text(m_screen->item("createPinField")), QString());
    // Going back to login shows that its fields were emptied and not just hidden with their old
    // text.
    QVERIFY(m_screen->click("signInModeLink"));
    // No wait for the resize this time, since the texts are only read and nothing is clicked any
    // more.
    QTRY_VERIFY(model()->property("loginMode").toBool());
    QCOMPARE(text(m_screen->item("accountIdField")), QString());
    QCOMPARE(text(m_screen->item("loginPinField")), QString());
}

void SignInSheetTest::createClosesTheSheetAndConnects()
{
    type("createPinField", QStringLiteral("2468"));
    // A QPointer turns null when its object is destroyed, so the closing can be observed without a
    // dangling pointer.
    QPointer<QObject> shownSheet = sheet();

    // Held at the backend, the flow shows its busy state.
    m_screen->pauseBackend();
    // With the backend paused before the press, no answer can end the busy state before the next
    // lines have looked at it.
    QVERIFY(m_screen->click("signInSubmit"));
    QVERIFY(model()->property("busy").toBool());
    QVERIFY(!m_screen->item("signInSubmit")->isEnabled());
    QVERIFY(m_screen->item("signInSpinner")->isVisible());
    // The button is disabled by now, so this click must have no effect; the single register
    // request counted at the end confirms it.
    QVERIFY(m_screen->click("signInSubmit")); // a second press while busy does nothing more
    m_screen->resumeBackend();

    // Waits for the sheet to be destroyed, not just hidden. By then the sign-in must be complete,
    // which is why the next line needs no wait.
    QTRY_VERIFY_WITH_TIMEOUT(!shownSheet, kSignInMs); // closed, and its state dropped
    QVERIFY(m_screen->account().isSignedIn());
    // Nothing presses connect again: the tunnel comes up as part of the same flow.
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    QTRY_COMPARE(m_screen->backendRequests("/api/accounts/register"), 1);
    QCOMPARE(m_screen->clientRuns(), 1);
}

void SignInSheetTest::loginAfterTheSheetWasDismissedStillConnects()
{
    // Makes an account the backend knows while this window stays signed out, so that the login
    // below can succeed.
    const QString accountId = m_screen->registerAccountElsewhere(QStringLiteral("4321"));
    QVERIFY(!accountId.isEmpty());
    switchToLogin();
    // Two leading spaces and small letters are typed; the check on accountIdText() further down
    // expects the ID exactly as it was registered.
    type("accountIdField", QStringLiteral("  ") + accountId.toLower()); // trimmed and upper-cased
    type("loginPinField", QStringLiteral("4321"));

    QPointer<QObject> shownSheet = sheet();
    // Watched apart from the sheet, because the test must know that the model is gone as well
    // before the answer comes in.
    QPointer<QObject> shownModel = model();
    // Holds the login open, so that Escape surely comes before the answer.
    m_screen->pauseBackend();
    QVERIFY(m_screen->click("signInSubmit"));
    QVERIFY(shownModel->property("busy").toBool());
    QTest::keyClick(m_screen->window(), Qt::Key_Escape); // dismissed while the login waits
    QTRY_VERIFY(!shownSheet);
    QVERIFY(!shownModel); // the sheet's state went with it
    // Resumed only after sheet and model are gone: the answer now arrives with neither of them
    // alive, so whatever finishes the login can't depend on them.
    m_screen->resumeBackend();

    QTRY_VERIFY_WITH_TIMEOUT(m_screen->account().isSignedIn(), kSignInMs);
    QCOMPARE(m_screen->account().accountIdText(), accountId);
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    // Escape closed the sheet alone. The window stays up on its first tab, and the late success
    // does not bring the sheet back.
    QVERIFY(m_screen->window()->isVisible());
    QCOMPARE(m_screen->item("homeScreen")->property("tabIndex").toInt(), 0);
    QVERIFY(!sheet());
}

void SignInSheetTest::keyboardReachesEveryField()
{
    auto *window = m_screen->window();
    // The full qualification is needed: inside its own initializer the bare name would mean this
    // lambda and not the helper. The lambda captures the window, so it fits only this test's
    // window.
    auto tabTo = [window](QQuickItem *target) { return tavrine::test::tabTo(window, target, 12); };

    auto *link = m_screen->item("signInModeLink");
    // The mode is switched without the mouse too, so the whole path down to the refused login is
    // driven by keys.
    QVERIFY(tabTo(link));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(model()->property("loginMode").toBool());

    auto *accountField = m_screen->item("accountIdField");
    auto *pinField = m_screen->item("loginPinField");
    auto *submit = m_screen->item("signInSubmit");
    // Assistive tools read these names. Each field gives the same words as its placeholder, which
    // is no longer visible once something has been typed.
    QCOMPARE(accessibleName(accountField), QStringLiteral("Account ID"));
    QCOMPARE(accessibleName(pinField), QStringLiteral("4-digit PIN"));
    QCOMPARE(accessibleName(submit), QStringLiteral("Login & Connect"));
    QVERIFY(tabTo(accountField));
    typeKeys(window, QStringLiteral("0000111122223333"));
    QVERIFY(tabTo(pinField));
    typeKeys(window, QStringLiteral("1111"));
    QVERIFY(tabTo(submit));
    QTest::keyClick(window, Qt::Key_Return);
    // The refusal shows that Return on the focused button really sent the typed values.
    QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("signInErrorText")), QStringLiteral("Invalid Account ID or PIN"),
                              kSignInMs);
}

// Opened, the sheet has the keyboard in its first field; Enter in the last field submits as the
// button does (in the account ID it moves on to the PIN); a mode switch moves the keyboard to
// the new mode's first field; Escape closes the sheet.
void SignInSheetTest::typingStartsAtOnceAndEnterSubmits()
{
    auto *window = m_screen->window();
    // No click comes before this: the focus has to arrive with the opening of the sheet.
    QTRY_VERIFY(m_screen->item("createPinField")->hasActiveFocus());
    typeKeys(window, QStringLiteral("12a4"));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(text(m_screen->item("signInErrorText")), QStringLiteral("PIN must be exactly 4 digits"));
    // Enter follows the same rule as the button: a letter in the PIN is answered by the sheet and
    // sends nothing.
    QCOMPARE(m_screen->backendRequests("/api/accounts/register"), 0);
    waitForResize(); // the error box has pushed the link down

    switchToLogin();
    // Only the link was clicked, so the mode switch itself must have moved the focus here.
    QTRY_VERIFY(m_screen->item("accountIdField")->hasActiveFocus());
    typeKeys(window, QStringLiteral("0000111122223333"));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(m_screen->item("loginPinField")->hasActiveFocus());
    QVERIFY(!model()->property("busy").toBool()); // the account ID alone submits nothing
    typeKeys(window, QStringLiteral("1111"));
    QTest::keyClick(window, Qt::Key_Enter); // the keypad's Enter too
    QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("signInErrorText")), QStringLiteral("Invalid Account ID or PIN"),
                              kSignInMs);
    // Exactly one, from the Enter in the PIN field; the Return in the account ID added none.
    QTRY_COMPARE(m_screen->backendRequests("/api/accounts/login"), 1);

    // After a refusal the focus stays in the PIN field, so the user can correct it at once, and
    // Escape pressed from there still closes the sheet.
    QVERIFY(m_screen->item("loginPinField")->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!sheet());
    QVERIFY(!m_screen->account().isSignedIn());
}

// The class with Q_OBJECT is declared in this .cpp, so the include below has to bring in its
// generated meta-object code; without it the program doesn't link.
TAVRINE_TEST_MAIN(SignInSheetTest, QGuiApplication)
#include "tst_sign_in_sheet.moc"

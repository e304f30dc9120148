// The devices view model against a loopback backend whose answers the test sets: the join of
// the backend's list with the names kept on this machine, the header counts (also past the
// limit, which the sandbox never lets happen), the platform icons, failed loads, the rename
// rules and the removal with its notices.

#include "test_environment.h"
#include "test_settings.h"

#include "json_test_server.h"

#include "screens/devices_model.h"
#include "services/account/account_service.h"
#include "services/api/api_service.h"
#include "services/account/credential_store.h"
#include "widgets/app_icon_glyphs.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using tavrine::DevicesModel;
using tavrine::test::JsonTestServer;

namespace {

// Both the path of the list request and the prefix for one device: a removal goes to this path
// plus "/" and the ID. The tests count requests per path, so a count on kDevicesPath is the number
// of list loads and leaves removals out.
const QString kDevicesPath = QStringLiteral("/api/accounts/me/devices");
const QString kUnreachableBase = QStringLiteral("https://127.0.0.1:1"); // nothing listens on port 1
// Stands for this installation's device ID, which is only known once the client has started.
const QString kSelf = QStringLiteral("$self");
// A start, a load or a removal against loopback, with room for a busy debug build.
constexpr int kBackendMs = 10000;

// One device of the backend's list as "id|name|platform".
QByteArray devicesJson(const QStringList &devices, const QString &selfId)
{
    // A kSelf ID is swapped for selfId only when it fills the whole first field.
    // QStringList::value() gives an empty string for an absent field, so "d1" alone would yield a
    // record with an empty name and platform instead of an assertion.
    QJsonArray array;
    for (const QString &device : devices) {
        const QStringList fields = device.split(u'|');
        const QString id = fields.value(0) == kSelf ? selfId : fields.value(0);
        array.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("device_name"), fields.value(1)},
                                 {QStringLiteral("platform"), fields.value(2)},
                                 {QStringLiteral("last_seen"), QStringLiteral("2026-03-01T10:00:00Z")},
                                 {QStringLiteral("is_active"), true}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The backend client and account service over the test server (or nowhere), and a model on
// them. The server's answers can be set before the model starts its first load.
struct DevicesFixture
{
    // With reachable set to false the test server still exists and accepts answers, but the client
    // is pointed at the dead port and so never asks for them. The same test body can then serve
    // both cases.
    explicit DevicesFixture(bool reachable = true)
    {
        tavrine::ApiServiceOptions options;
        const QString base = reachable ? server.base() : kUnreachableBase;
        // Both entries hold the same address, so whichever one the client tries, it ends up at
        // this fixture's server, or at the dead port.
        options.bases = {base, base};
        options.passPause = 10ms; // the pause only has to exist here
        options.extraCaFile = QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt");
        options.credentialStore = &credentials;
        api = std::make_unique<tavrine::ApiService>(tavrine::test::settings(), options);
        // The fingerprint comes from a fixed string, so this input is the same on whatever machine
        // runs the test. The API client has to be built first, because the account service is
        // given a raw pointer to it.
        account = std::make_unique<tavrine::AccountService>(
            api.get(), tavrine::test::settings(), nullptr, tavrine::DeviceFingerprint([] { return QStringLiteral("machine"); }));
    }

    // Runs the event loop until the account service reports it is initialised, and returns false
    // after kBackendMs. Tests check it with QVERIFY before anything else, in the unreachable case
    // too, so a start has to complete even without a backend.
    bool started()
    {
        return QTest::qWaitFor([this] { return account->isInitialized(); }, kBackendMs);
    }

    // Sets the answer for the list path from now on. The device ID is read at the time of the
    // call, so call this after started() when the list holds kSelf. The list is sent as the body
    // whatever the status, so a 500 still carries well-formed records.
    void answerDevices(const QStringList &devices, int status = 200)
    {
        server.answer(kDevicesPath, status, devicesJson(devices, api->deviceId()));
    }

    // A model that has finished its first load.
    std::unique_ptr<DevicesModel> loadedModel()
    {
        // Giving the model its account service is what begins the first load. The wait checks its
        // condition before it runs the event loop, so it relies on loading() being true as soon as
        // setAccountService() returns; otherwise it would end before any answer came. A load that
        // failed also counts as finished, and the model is then returned with its error set.
        auto model = std::make_unique<DevicesModel>();
        model->setAccountService(account.get());
        if (!QTest::qWaitFor([&model] { return !model->loading(); }, kBackendMs))
            qWarning("the first load did not finish"); // the test's next comparison fails
        return model;
    }

    // The order of these members matters, since they are destroyed from last to first. The account
    // service goes before the API client it points to, and the client goes before the credential
    // store whose address it was given in its options.
    JsonTestServer server;
    tavrine::MemoryCredentialStore credentials;
    std::unique_ptr<tavrine::ApiService> api;
    std::unique_ptr<tavrine::AccountService> account;
};

// The names as the model shows them, after the join with the local ones, in row order. Comparing
// the whole list checks the number of rows, their order and their names in one step.
QStringList namesOf(const DevicesModel &model)
{
    QStringList names;
    for (const auto &entry : model.entries())
        names.append(entry.name);
    return names;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row, so the two names must
// stay in step.
class DevicesModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void entriesJoinTheBackendListWithLocalNames_data();
    void entriesJoinTheBackendListWithLocalNames();
    void headerCountsAgainstTheLimit_data();
    void headerCountsAgainstTheLimit();
    void platformPicksItsIcon_data();
    void platformPicksItsIcon();
    void failedLoadShowsTheErrorAndKeepsTheRows_data();
    void failedLoadShowsTheErrorAndKeepsTheRows();
    void reloadShowsLoadingThenTheList();
    void renameStoresTrimmedNewNamesOnly_data();
    void renameStoresTrimmedNewNamesOnly();
    void refusedRemovalAnnouncesTheFailureWithoutReload_data();
    void refusedRemovalAnnouncesTheFailureWithoutReload();
    void removalReloadsThenAnnounces_data();
    void removalReloadsThenAnnounces();
    void modelClosedMidCallIsLeftAlone();
};

// Qt Test calls this before each test function and again before each data row, so settings kept
// under this organisation and application name do not carry over from one row to the next.
void DevicesModelTest::init()
{
    QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
}

// Backend rows use the "id|name|platform" form, and local names are keyed by device ID with kSelf
// standing in for this machine. The last two columns give the expected name and current flag for
// each backend row, in the same order.
void DevicesModelTest::entriesJoinTheBackendListWithLocalNames_data()
{
    QTest::addColumn<QStringList>("backend");
    QTest::addColumn<QVariantMap>("localNames");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("current");

    // The fixed label wins over both other sources: this machine is "linux" at the backend and "My
    // own name" locally, yet shows as "This Device". The phone has no such label, so its local
    // name replaces "Pixel 8".
    QTest::addRow("this machine listed, with a local name stored for it")
        << QStringList{QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")}
        << QVariantMap{{kSelf, QStringLiteral("My own name")}, {QStringLiteral("d2"), QStringLiteral("Phone")}}
        << QStringList{QStringLiteral("This Device"), QStringLiteral("Phone")} << QList<bool>{true, false};
    QTest::addRow("this machine not listed")
        << QStringList{QStringLiteral("d1|Old laptop|macos"), QStringLiteral("d2|iPhone|ios")} << QVariantMap{}
        << QStringList{QStringLiteral("Old laptop"), QStringLiteral("iPhone")} << QList<bool>{false, false};
    // A name stored for d7, which the backend does not list, must add no row. Only d1 changes,
    // from "Office" to "Desk", and this machine stays in second place instead of moving to the
    // top.
    QTest::addRow("a local name for one of two devices, in the backend's order")
        << QStringList{QStringLiteral("d9|Tablet|android"), QStringLiteral("$self|linux|linux"),
                       QStringLiteral("d1|Office|windows")}
        << QVariantMap{{QStringLiteral("d1"), QStringLiteral("Desk")}, {QStringLiteral("d7"), QStringLiteral("Gone")}}
        << QStringList{QStringLiteral("Tablet"), QStringLiteral("This Device"), QStringLiteral("Desk")}
        << QList<bool>{false, true, false};
    // The backend's list alone decides which rows exist, so a stored name without a listed device
    // leaves the page empty.
    QTest::addRow("no devices") << QStringList{} << QVariantMap{{QStringLiteral("d1"), QStringLiteral("Desk")}}
                                << QStringList{} << QList<bool>{};
}

void DevicesModelTest::entriesJoinTheBackendListWithLocalNames()
{
    QFETCH(QStringList, backend);
    QFETCH(QVariantMap, localNames);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, current);

    DevicesFixture fixture;
    QVERIFY(fixture.started());
    const QString self = fixture.api->deviceId();
    // Names are saved before the model exists, so its first load already has them to join. The
    // kSelf key is turned into the real device ID here, just as devicesJson() does for the
    // backend's list.
    for (auto it = localNames.cbegin(); it != localNames.cend(); ++it)
        fixture.api->saveDeviceName(it.key() == kSelf ? self : it.key(), it.value().toString());
    fixture.answerDevices(backend);

    auto model = fixture.loadedModel();
    QCOMPARE(model->error(), QString());
    QCOMPARE(namesOf(*model), names);
    // A failed QCOMPARE leaves the function, so this check of the sizes keeps the indexing in the
    // loop below within range.
    QCOMPARE(model->entries().size(), backend.size());
    for (qsizetype i = 0; i < backend.size(); ++i) {
        const QStringList fields = backend[i].split(u'|');
        const auto &entry = model->entries()[i];
        QCOMPARE(entry.id, fields[0] == kSelf ? self : fields[0]);
        QCOMPARE(entry.platform, fields[2]);
        QCOMPARE(entry.isCurrent, current[i]);
        // What QML reads is the same row.
        const QVariantMap shown = model->devices()[i].toMap();
        QCOMPARE(shown.value(QStringLiteral("id")).toString(), entry.id);
        QCOMPARE(shown.value(QStringLiteral("name")).toString(), entry.name);
        QCOMPARE(shown.value(QStringLiteral("platform")).toString(), entry.platform);
        QCOMPARE(shown.value(QStringLiteral("isCurrent")).toBool(), entry.isCurrent);
    }
}

// The limit is three. The remaining count is three minus the number of devices and is not cut off
// at zero, so four devices read "-1 left". The flag is set at the limit as well as past it.
void DevicesModelTest::headerCountsAgainstTheLimit_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QString>("remainingText");
    QTest::addColumn<bool>("atLimit");

    QTest::addRow("none") << 0 << QStringLiteral("0 of 3 devices") << QStringLiteral("3 left") << false;
    QTest::addRow("two") << 2 << QStringLiteral("2 of 3 devices") << QStringLiteral("1 left") << false;
    QTest::addRow("three") << 3 << QStringLiteral("3 of 3 devices") << QStringLiteral("0 left") << true;
    QTest::addRow("four, past the limit") << 4 << QStringLiteral("4 of 3 devices") << QStringLiteral("-1 left")
                                          << true;
}

void DevicesModelTest::headerCountsAgainstTheLimit()
{
    QFETCH(int, devices);
    QFETCH(QString, countText);
    QFETCH(QString, remainingText);
    QFETCH(bool, atLimit);

    DevicesFixture fixture;
    QVERIFY(fixture.started());
    // Makes IDs d0, d1 and so on, none of them this machine. With two devices the list is
    // "d0|Device 0|linux" and "d1|Device 1|linux", since arg() replaces both %1 marks in the
    // string.
    QStringList backend;
    for (int i = 0; i < devices; ++i)
        backend.append(QStringLiteral("d%1|Device %1|linux").arg(i));
    fixture.answerDevices(backend);

    auto model = fixture.loadedModel();
    QCOMPARE(model->entries().size(), devices);
    QCOMPARE(model->countText(), countText);
    QCOMPARE(model->remainingText(), remainingText);
    QCOMPARE(model->atLimit(), atLimit);
}

// Letter case does not matter, but the whole string has to match: "WINDOWS" gets the monitor,
// while "windows 11" falls back to the unknown icon, as an empty platform does.
void DevicesModelTest::platformPicksItsIcon_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("icon");

    QTest::addRow("android") << QStringLiteral("android") << QStringLiteral("android");
    QTest::addRow("Android") << QStringLiteral("Android") << QStringLiteral("android");
    QTest::addRow("iOS") << QStringLiteral("iOS") << QStringLiteral("phone");
    QTest::addRow("linux") << QStringLiteral("linux") << QStringLiteral("computer");
    QTest::addRow("windows") << QStringLiteral("windows") << QStringLiteral("monitor");
    QTest::addRow("Windows") << QStringLiteral("Windows") << QStringLiteral("monitor");
    QTest::addRow("WINDOWS") << QStringLiteral("WINDOWS") << QStringLiteral("monitor");
    QTest::addRow("macOS") << QStringLiteral("macOS") << QStringLiteral("laptop");
    QTest::addRow("unknown") << QStringLiteral("unknown") << QStringLiteral("device-unknown");
    QTest::addRow("empty") << QString() << QStringLiteral("device-unknown");
    QTest::addRow("a platform with more to it") << QStringLiteral("windows 11") << QStringLiteral("device-unknown");
}

void DevicesModelTest::platformPicksItsIcon()
{
    QFETCH(QString, platform);
    QFETCH(QString, icon);
    // The lookup is static and needs neither a backend nor a model, so this test builds no
    // fixture.
    QCOMPARE(DevicesModel::platformIcon(platform), icon);
    // Catches an icon name that the lookup returns and the table expects but the icon set does not
    // know, which the comparison above would let through.
    QVERIFY2(tavrine::isKnownAppIcon(icon), "the icon set draws it");
}

// Two kinds of failure must look alike to the user: an HTTP error status, and a 200 whose body is
// not a list of usable device records.
void DevicesModelTest::failedLoadShowsTheErrorAndKeepsTheRows_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::addRow("server error") << 500 << QByteArray(R"({"error":"boom"})");
    QTest::addRow("signed out elsewhere") << 401 << QByteArray(R"({"error":"invalid_token"})");
    QTest::addRow("an object, not a list") << 200 << QByteArray(R"({"devices":[]})");
    QTest::addRow("a record of the wrong shape") << 200 << QByteArray(R"([{"id":7}])");
}

// The first load succeeds so that there are rows to lose. The second then fails, and both rows
// must stay on show beside the error. The expected two requests are the first load and the one
// explicit reload.
void DevicesModelTest::failedLoadShowsTheErrorAndKeepsTheRows()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    DevicesFixture fixture;
    QVERIFY(fixture.started());
    fixture.answerDevices({QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")});
    auto model = fixture.loadedModel();
    QCOMPARE(model->entries().size(), 2);

    // Replaces the good answer on the same path, so it has to come after the first load has
    // finished and before reload().
    fixture.server.answer(kDevicesPath, status, body);
    model->reload();
    QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), kBackendMs);
    QCOMPARE(model->error(), QStringLiteral("Failed to load devices"));
    QCOMPARE(namesOf(*model), (QStringList{QStringLiteral("This Device"), QStringLiteral("Pixel 8")}));
    QCOMPARE(fixture.server.requests(kDevicesPath), 2); // no retry on its own
}

void DevicesModelTest::reloadShowsLoadingThenTheList()
{
    DevicesFixture fixture;
    QVERIFY(fixture.started());
    fixture.server.answer(kDevicesPath, 500, QByteArray(R"({"error":"boom"})"));
    auto model = fixture.loadedModel();
    QCOMPARE(model->error(), QStringLiteral("Failed to load devices"));
    // With no successful load before it, a failure has no earlier rows to keep, so the list is
    // empty.
    QVERIFY(model->entries().isEmpty());

    fixture.answerDevices({QStringLiteral("$self|linux|linux")});
    model->reload();
    // The loading view replaces the error at once, before the backend has answered.
    QVERIFY(model->loading());
    QCOMPARE(model->error(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), kBackendMs);
    QCOMPARE(model->error(), QString());
    QCOMPARE(namesOf(*model), QStringList{QStringLiteral("This Device")});
}

// The accepted column is the return value of rename(), which says whether the typed name is
// allowed and not whether anything was stored. Typing the current name again is accepted yet
// stores nothing.
void DevicesModelTest::renameStoresTrimmedNewNamesOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored"); // empty: nothing stored, no reload

    QTest::addRow("a new name") << QStringLiteral("Work phone") << true << QStringLiteral("Work phone");
    QTest::addRow("surrounding white space") << QStringLiteral("  Work phone \t") << true
                                             << QStringLiteral("Work phone");
    QTest::addRow("the same name") << QStringLiteral("Pixel 8") << true << QString();
    // Trimming comes before the comparison with the current name: " Pixel 8  " becomes "Pixel 8"
    // and counts as unchanged. In the same way " \t " below becomes empty and is refused.
    QTest::addRow("the same name with spaces") << QStringLiteral(" Pixel 8  ") << true << QString();
    QTest::addRow("white space only") << QStringLiteral(" \t ") << false << QString();
    QTest::addRow("empty") << QString() << false << QString();
}

void DevicesModelTest::renameStoresTrimmedNewNamesOnly()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);

    DevicesFixture fixture;
    QVERIFY(fixture.started());
    fixture.answerDevices({QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")});
    auto model = fixture.loadedModel();

    // The arguments are the device's ID, the name shown now and the text typed. The second is what
    // decides whether the typed name is a new one.
    QCOMPARE(model->rename(QStringLiteral("d2"), QStringLiteral("Pixel 8"), typed), accepted);
    const bool reloads = !stored.isEmpty();
    QCOMPARE(model->loading(), reloads); // a reload starts at once, or not at all
    // Compares the whole map of stored names, so an entry for another device or an untrimmed name
    // would fail as well.
    QCOMPARE(fixture.api->getDeviceNames(),
             reloads ? (QMap<QString, QString>{{QStringLiteral("d2"), stored}}) : (QMap<QString, QString>{}));
    // Where no reload began, the condition already holds and this passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), kBackendMs);
    QCOMPARE(fixture.server.requests(kDevicesPath), reloads ? 2 : 1);
    // The backend still answers "Pixel 8" after the rename, so the new name can reach the list
    // only through the local name that the reload joins in.
    QCOMPARE(namesOf(*model),
             (QStringList{QStringLiteral("This Device"), reloads ? stored : QStringLiteral("Pixel 8")}));
}

void DevicesModelTest::refusedRemovalAnnouncesTheFailureWithoutReload_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("status");

    QTest::addRow("no such device") << true << 404;
    QTest::addRow("server error") << true << 500;
    // The status here is a filler: the client talks to the dead port, so the server never gets to
    // send it.
    QTest::addRow("backend unreachable") << false << 0;
}

void DevicesModelTest::refusedRemovalAnnouncesTheFailureWithoutReload()
{
    QFETCH(bool, reachable);
    QFETCH(int, status);

    DevicesFixture fixture(reachable);
    QVERIFY(fixture.started());
    fixture.answerDevices({QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")});
    fixture.server.answer(kDevicesPath + QStringLiteral("/d2"), status, QByteArray(R"({"error":"no"})"));
    auto model = fixture.loadedModel();
    const auto namesBefore = namesOf(*model);
    const QString errorBefore = model->error(); // unreachable: the first load failed too

    // The spies are attached after the first load has ended, so its own change signals are not
    // counted and the expected zero covers the removal alone.
    QSignalSpy notices(model.get(), &DevicesModel::notice);
    QSignalSpy changes(model.get(), &DevicesModel::changed);
    model->remove(QStringLiteral("d2"));
    // QSignalSpy::wait() reports only a signal emitted while it is waiting, so this also requires
    // the notice to come after remove() has returned.
    QVERIFY(notices.wait(kBackendMs));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices[0][0].toString(), QStringLiteral("Failed to remove device"));
    // The second argument of the signal marks the notice as a failure; a successful removal sends
    // false.
    QCOMPARE(notices[0][1].toBool(), true);
    QCOMPARE(changes.count(), 0); // no reload
    QCOMPARE(namesOf(*model), namesBefore);
    QCOMPARE(model->error(), errorBefore);
    // Without a reachable backend no request arrives at the server, so the counts mean something
    // only in the other rows. There, one list request is the first load and shows that the refusal
    // caused no second one.
    if (reachable) {
        QCOMPARE(fixture.server.requests(kDevicesPath + QStringLiteral("/d2")), 1);
        QCOMPARE(fixture.server.requests(kDevicesPath), 1);
    }
}

// A failed reload keeps the rows of the load before it, so "Pixel 8" is still listed in the second
// row's case although the backend has removed it. The notice must report success either way.
void DevicesModelTest::removalReloadsThenAnnounces_data()
{
    QTest::addColumn<int>("reloadStatus");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");

    QTest::addRow("reload succeeds") << 200 << QString() << QStringList{QStringLiteral("This Device")};
    // The device is gone all the same: the notice follows the reload's own error.
    QTest::addRow("reload fails") << 500 << QStringLiteral("Failed to load devices")
                                  << QStringList{QStringLiteral("This Device"), QStringLiteral("Pixel 8")};
}

void DevicesModelTest::removalReloadsThenAnnounces()
{
    QFETCH(int, reloadStatus);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    DevicesFixture fixture;
    QVERIFY(fixture.started());
    fixture.answerDevices({QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")});
    // A 204 has no body, so the removal has to count as done on its status alone.
    fixture.server.answer(kDevicesPath + QStringLiteral("/d2"), 204, QByteArray());
    auto model = fixture.loadedModel();

    // Set after the first load and before remove(), so it is the reload that gets this answer.
    // With status 500 the shorter list is still sent, but the model must not take it over.
    fixture.answerDevices({QStringLiteral("$self|linux|linux")}, reloadStatus);
    // What the page shows at the moment the notice comes.
    struct AtNotice
    {
        QString text;
        bool failure = true;
        bool loading = true;
        QStringList names;
        QString error;
    };
    std::optional<AtNotice> seen;
    // The state is copied inside the handler, while the signal is being emitted. Reading the model
    // after the wait would not show whether the reload ended before the notice or only shortly
    // after it.
    connect(model.get(), &DevicesModel::notice, this, [&](const QString &text, bool failure) {
        seen = AtNotice{text, failure, model->loading(), namesOf(*model), model->error()};
    });
    model->remove(QStringLiteral("d2"));
    QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), kBackendMs);
    QCOMPARE(seen->text, QStringLiteral("Device removed"));
    QCOMPARE(seen->failure, false);
    QCOMPARE(seen->loading, false); // the reload has finished first
    QCOMPARE(seen->names, names);
    QCOMPARE(seen->error, error);
    QCOMPARE(fixture.server.requests(kDevicesPath + QStringLiteral("/d2")), 1);
    // One request for the first load and one for the reload that the removal caused.
    QCOMPARE(fixture.server.requests(kDevicesPath), 2);
}

void DevicesModelTest::modelClosedMidCallIsLeftAlone()
{
    DevicesFixture fixture;
    QVERIFY(fixture.started());
    fixture.answerDevices({QStringLiteral("$self|linux|linux"), QStringLiteral("d2|Pixel 8|android")});
    fixture.server.answer(kDevicesPath + QStringLiteral("/d2"), 204, QByteArray());

    // A load and a removal are under way when the page goes.
    {
        // There is no wait between these calls and the end of the block, so the event loop does
        // not run and the model is destroyed before either answer can be handled. The account
        // service belongs to the fixture and outlives it.
        auto closing = std::make_unique<DevicesModel>();
        closing->setAccountService(fixture.account.get());
        closing->remove(QStringLiteral("d2"));
    }
    // The removal must still reach the backend although the model that asked for it is gone. This
    // waits for the request to arrive, not for its answer to be handled.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.requests(kDevicesPath + QStringLiteral("/d2")), 1, kBackendMs);
    // A model opened afterwards loads twice; by the end of its second load the removal's
    // answer has long been handled, and it started no reload for the page that is gone.
    auto later = std::make_unique<DevicesModel>();
    later->setAccountService(fixture.account.get());
    QTRY_VERIFY_WITH_TIMEOUT(!later->loading(), kBackendMs);
    later->reload();
    QTRY_VERIFY_WITH_TIMEOUT(!later->loading(), kBackendMs);
    QCOMPARE(later->error(), QString());
    // One load from the closed model and two from the later one. A fourth request would mean that
    // the finished removal had started a reload for the closed model.
    QCOMPARE(fixture.server.requests(kDevicesPath), 3);
}

// The model is tested without a window, so QCoreApplication is enough: it supplies the event loop
// that the waits above depend on.
TAVRINE_TEST_MAIN(DevicesModelTest, QCoreApplication)
#include "tst_devices_model.moc"

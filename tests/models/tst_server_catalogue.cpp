// The location catalogue as the list model the views share: its rows and roles, rows rebuilt
// only when what they show changes (a focused row in a view survives a selection or a list
// that differs only in its peers), and a selection that changes two rows' `selected` role.

#include "test_environment.h"
#include "test_settings.h"

#include "services/locations/server_catalogue.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using tavrine::ServerCatalogue;
using tavrine::ServerConfig;

namespace {

QVariant roleOf(const ServerCatalogue &catalogue, int row, const QByteArray &name)
{
    return catalogue.data(catalogue.index(row), catalogue.roleNames().key(name));
}

} // namespace

class TestServerCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear(); }

    void rowsShowEachLocationInListOrder()
    {
        ServerCatalogue catalogue(tavrine::test::settings());
        QAbstractItemModelTester tester(&catalogue, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(catalogue.rowCount(), 13);
        QCOMPARE(catalogue.count(), 13);
        QCOMPARE(roleOf(catalogue, 3, "serverId").toString(), QStringLiteral("de-frankfurt"));
        QCOMPARE(roleOf(catalogue, 3, "name").toString(), QStringLiteral("Germany Frankfurt"));
        QCOMPARE(roleOf(catalogue, 3, "countryCode").toString(), QStringLiteral("DE"));
        QCOMPARE(roleOf(catalogue, 3, "latitude").toDouble(), 50.1109);
        QCOMPARE(roleOf(catalogue, 3, "longitude").toDouble(), 8.6821);
        QCOMPARE(roleOf(catalogue, 3, "server").value<ServerConfig>().id, QStringLiteral("de-frankfurt"));
        // The first is selected until something else is.
        QCOMPARE(catalogue.selectedId(), QStringLiteral("us-east"));
        QCOMPARE(roleOf(catalogue, 0, "selected").toBool(), true);
        QCOMPARE(roleOf(catalogue, 3, "selected").toBool(), false);
    }

    void aSelectionChangesTwoRowsAndRebuildsNone()
    {
        ServerCatalogue catalogue(tavrine::test::settings());
        QSignalSpy reset(&catalogue, &QAbstractItemModel::modelReset);
        QSignalSpy changedRows(&catalogue, &QAbstractItemModel::dataChanged);
        QSignalSpy selected(&catalogue, &ServerCatalogue::selectedChanged);

        catalogue.select(*catalogue.byId(QStringLiteral("jp-tokyo")));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(changedRows.count(), 2);
        QList<int> rows;
        for (const auto &change : changedRows) {
            rows.append(change.at(0).toModelIndex().row());
            QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{ServerCatalogue::SelectedRole});
        }
        QCOMPARE(rows, (QList<int>{0, 4}));
        QCOMPARE(roleOf(catalogue, 4, "selected").toBool(), true);
        QCOMPARE(roleOf(catalogue, 0, "selected").toBool(), false);

        catalogue.select(*catalogue.byId(QStringLiteral("jp-tokyo")));
        QCOMPARE(selected.count(), 1); // the same again changes nothing
    }

    void rowsAreRebuiltOnlyWhenWhatTheyShowChanges()
    {
        ServerCatalogue catalogue(tavrine::test::settings());
        QSignalSpy reset(&catalogue, &QAbstractItemModel::modelReset);
        QSignalSpy count(&catalogue, &ServerCatalogue::countChanged);

        // The same locations from the backend, with other peers: nothing a row shows.
        auto samePlaces = tavrine::builtInServers();
        for (auto &server : samePlaces)
            server.ipAddress = QStringLiteral("192.0.2.1/32");
        catalogue.replaceWithFetched(samePlaces);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(catalogue.servers().first().ipAddress, QStringLiteral("192.0.2.1/32"));

        catalogue.replaceWithFetched(samePlaces.mid(0, 5));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(count.count(), 1);
        QCOMPARE(catalogue.rowCount(), 5);

        auto renamed = samePlaces.mid(0, 5);
        renamed[2].name = QStringLiteral("London");
        catalogue.replaceWithFetched(renamed);
        QCOMPARE(reset.count(), 2);
        QCOMPARE(count.count(), 1); // as many rows as before
    }
};

TAVRINE_TEST_MAIN(TestServerCatalogue, QCoreApplication)
#include "tst_server_catalogue.moc"

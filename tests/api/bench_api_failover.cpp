// What fail-over costs: the time of a request whose first base refuses the connection and whose
// second base answers, as a ratio to a request that the first base answers. Each request runs
// on a fresh client (so both include a new TLS connection) against a loopback HTTPS server.
// Prints the medians and the ratio; a measurement, not a pass/fail test.

#include "api_test_support.h"
#include "loopback_https_server.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kWarmUpRounds = 5;    // first handshakes load certificates and warm caches
constexpr int kMeasuredRounds = 41; // odd, so the median is one measured value

double medianMs(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return double(nanoseconds.at(nanoseconds.size() / 2)) / 1e6;
}

// Nanoseconds for one request through a fresh client with these bases; -1 when it failed.
qint64 timeOneRequest(const QString &firstBase, const QString &secondBase)
{
    clearPreferences(); // no remembered base: every client starts at the first
    MemoryCredentialStore credentials;
    ApiService client(tavrine::test::settings(), loopbackOptions(firstBase, secondBase, &credentials));
    test::waitFor(client.init());
    QElapsedTimer clock;
    clock.start();
    try {
        const ApiResponse response = test::waitFor(client.get(QStringLiteral("/api/servers/all"), client.publicHeaders()));
        if (response.statusCode != 200)
            return -1;
    } catch (const ApiException &) {
        return -1;
    }
    return clock.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    isolateUserFolders();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tavrine"));
    app.setApplicationName(QStringLiteral("Tavrine"));
    QTextStream out(stdout);

    LoopbackHttpsServer server;
    server.answerJson(200, R"([{"id":"bench","name":"Bench","latitude":1.5}])");
    if (!server.listen()) {
        out << "cannot listen on loopback\n";
        return 1;
    }
    const QString refusing = loopbackBase(closedLoopbackPort());

    QList<qint64> direct;
    QList<qint64> failover;
    for (int round = 0; round < kWarmUpRounds + kMeasuredRounds; ++round) {
        const qint64 straight = timeOneRequest(server.base(), refusing);
        const qint64 around = timeOneRequest(refusing, server.base());
        if (straight < 0 || around < 0) {
            out << "a request failed\n";
            return 1;
        }
        if (round >= kWarmUpRounds) {
            direct.append(straight);
            failover.append(around);
        }
    }
    const double directMs = medianMs(direct);
    const double failoverMs = medianMs(failover);
    out << "requests per case: " << kMeasuredRounds << '\n'
        << "first base answers:                  median " << QString::number(directMs, 'f', 2) << " ms\n"
        << "first refuses, second base answers:  median " << QString::number(failoverMs, 'f', 2) << " ms\n"
        << "fail-over ratio: " << QString::number(failoverMs / directMs, 'f', 2) << '\n';
    return 0;
}

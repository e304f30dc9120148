#pragma once

// Gives a test program its own home, configuration and data folders, so preferences,
// the tunnel client's configuration and the keyring never touch the developer's own.
// Call isolateUserFolders() at the start of main, before the application object exists. A
// program started by a test with TAVRINE_TEST_KEEP_FOLDERS set keeps the folders it inherits.

#include "network_guard.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

namespace tavrine::test {

inline QTemporaryDir &userFolderRoot()
{
    static QTemporaryDir root;
    return root;
}

inline void isolateUserFolders()
{
    // A test may run its own program as a second application that shares its folders.
    if (qEnvironmentVariableIsSet("TAVRINE_TEST_KEEP_FOLDERS"))
        return;
    const auto base = userFolderRoot().path();
    for (const char *name : {"home", "config", "data"})
        QDir(base).mkpath(QString::fromLatin1(name));
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
}

} // namespace tavrine::test

// Tests declared with OWN_NETWORK (tests/TavrineTests.cmake) refuse the machine's own network as root.
#ifdef TAVRINE_TEST_OWN_NETWORK
#define TAVRINE_TEST_NETWORK_GUARD(program) tavrine::test::refuseMachineNetworkNamespace(program)
#else
#define TAVRINE_TEST_NETWORK_GUARD(program)
#endif

// QTEST_MAIN for this project: isolated folders, the static QML module, an application object.
#define TAVRINE_TEST_MAIN(TestObject, ApplicationType)                                                                 \
    Q_IMPORT_QML_PLUGIN(TavrinePlugin)                                                                                 \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TAVRINE_TEST_NETWORK_GUARD(argv[0]);                                                                           \
        tavrine::test::isolateUserFolders();                                                                           \
        ApplicationType app(argc, argv);                                                                               \
        app.setOrganizationName(QStringLiteral("Tavrine"));                                                            \
        app.setApplicationName(QStringLiteral("Tavrine"));                                                             \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#include "models/vpn_models.h"

namespace tavrine {
// Readable states in QCOMPARE failures.
inline char *toString(VPNState state)
{
    return qstrdup(qPrintable(vpnStateText(state)));
}
} // namespace tavrine

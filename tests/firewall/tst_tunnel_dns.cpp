// The resolver file while connected without systemd-resolved: it names 1.1.1.1 alone, and
// afterwards the original comes back exactly — bytes, mode, a symbolic link's target, or no
// file at all — also when a run ended without restoring it and the next one takes over again.
// Works on files in a folder of the test's own, never on the machine's /etc/resolv.conf.

#include "tunnel_dns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrine::firewall;

namespace {

const QByteArray kOriginal = "# the machine's own\nnameserver 192.0.2.53\nsearch example.test\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

bool isOurs(const QString &path)
{
    const auto text = contents(path);
    return text.startsWith(kOurResolverMarker) && text.contains("\nnameserver 1.1.1.1\n")
        && text.count("nameserver") == 1;
}

} // namespace

class TestTunnelDns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_folder.isValid()); }

    void regularFileComesBackExactly()
    {
        const auto path = m_folder.filePath(QStringLiteral("regular.conf"));
        write(path, kOriginal);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        struct stat before{};
        ::stat(QFile::encodeName(path).constData(), &before);

        const ResolverFile file{path.toStdString()};
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        QVERIFY(isOurs(path));
        QVERIFY(resolverFileIsTakenOver(file));

        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QCOMPARE(contents(path), kOriginal);
        struct stat after{};
        ::stat(QFile::encodeName(path).constData(), &after);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino); // the very file, moved back
        QVERIFY(!resolverFileIsTakenOver(file));
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::System), QStringList{"regular.conf"});
    }

    void symbolicLinkComesBackAsTheSameLink()
    {
        const auto target = m_folder.filePath(QStringLiteral("stub.conf"));
        write(target, kOriginal);
        const auto path = m_folder.filePath(QStringLiteral("linked.conf"));
        QVERIFY(QFile::link(QStringLiteral("stub.conf"), path));

        const ResolverFile file{path.toStdString()};
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(isOurs(path));
        QCOMPARE(contents(target), kOriginal); // the link's target is never written

        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFile::symLinkTarget(path), target);
        QCOMPARE(contents(path), kOriginal);
    }

    void missingFileIsMissingAgain()
    {
        const auto path = m_folder.filePath(QStringLiteral("absent.conf"));
        const ResolverFile file{path.toStdString()};
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        QVERIFY(isOurs(path));
        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!resolverFileIsTakenOver(file));
    }

    void takeOverAfterACrashKeepsTheFirstOriginal()
    {
        const auto path = m_folder.filePath(QStringLiteral("crashed.conf"));
        write(path, kOriginal);
        const ResolverFile file{path.toStdString()};
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        // The run ends here without restoring; the next one connects again.
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        QVERIFY(isOurs(path));
        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QCOMPARE(contents(path), kOriginal);
        // Restoring twice finds nothing left to do and leaves the original alone.
        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QCOMPARE(contents(path), kOriginal);
    }

    void mountedFileIsRewrittenInPlace()
    {
        if (::geteuid() != 0)
            QSKIP("bind-mounting a file needs root; this case runs in CI");
        const auto path = m_folder.filePath(QStringLiteral("mounted.conf"));
        const auto source = m_folder.filePath(QStringLiteral("source.conf"));
        write(path, QByteArray("placeholder\n"));
        write(source, kOriginal);
        // A mount namespace of this process alone, so the bind mount is seen nowhere else.
        QCOMPARE(::unshare(CLONE_NEWNS), 0);
        QCOMPARE(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        QCOMPARE(::mount(QFile::encodeName(source).constData(), QFile::encodeName(path).constData(), nullptr,
                         MS_BIND, nullptr),
                 0);

        const ResolverFile file{path.toStdString()};
        QCOMPARE(QString::fromStdString(takeOverResolverFile(file)), QString());
        QVERIFY(isOurs(path));
        QCOMPARE(QString::fromStdString(restoreResolverFile(file)), QString());
        QCOMPARE(contents(path), kOriginal);
        QCOMPARE(contents(source), kOriginal);
        QVERIFY(!resolverFileIsTakenOver(file));
        QCOMPARE(::umount(QFile::encodeName(path).constData()), 0);
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestTunnelDns)
#include "tst_tunnel_dns.moc"

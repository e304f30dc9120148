#pragma once

// A program that a test runs as another user must sit where that user can reach it: the
// checkout (and the build tree in it) may lie under a folder only its owner can enter, such as
// root's home. This copies it into a fresh temporary folder that everyone may enter and read,
// removed with the object.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavrine::test {

class ReachableCopy
{
public:
    explicit ReachableCopy(const QString &program)
        : m_folder(QStringLiteral("/tmp/tavrine-reachable-XXXXXX"))
    {
        if (!m_folder.isValid()
            || ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755) != 0)
            return;
        const auto target = m_folder.filePath(QFileInfo(program).fileName());
        if (!QFile::copy(program, target)
            || ::chmod(QFile::encodeName(target).constData(), 0755) != 0)
            return;
        m_path = target;
    }

    // Empty when the copy could not be made.
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace tavrine::test

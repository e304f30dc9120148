#pragma once

// The build's fixed facts for QML: version, support address, and whether the backend is the
// local sandbox (a sandbox build marks its window so it is never mistaken for a release).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class BuildInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isSandbox READ isSandbox CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(int buildNumber READ buildNumber CONSTANT)
    // "1.0.0 (45)", the form the window shows.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    explicit BuildInfo(QObject *parent = nullptr);

    static bool isSandbox();
    static QString versionName();
    static int buildNumber();
    static QString versionText();
    static QString supportEmail();
};

} // namespace tavrine

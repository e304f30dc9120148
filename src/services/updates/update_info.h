#pragma once

// One release newer than the running build, as the update checker found it.

#include <QCoreApplication>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace tavrine {

class UpdateInfo
{
    Q_GADGET
    Q_PROPERTY(qint64 build READ build CONSTANT)
    Q_PROPERTY(QString pageUrl READ pageUrl CONSTANT)
    // Empty when the release has no asset for this platform.
    Q_PROPERTY(QString downloadUrl READ downloadUrlText CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    UpdateInfo() = default;
    UpdateInfo(qint64 build, QString pageUrl, std::optional<QString> downloadUrl)
        : m_build(build), m_pageUrl(std::move(pageUrl)), m_downloadUrl(std::move(downloadUrl))
    {
    }

    qint64 build() const { return m_build; }
    // The release's web page (the release feed's own, or the fixed latest-release page).
    const QString &pageUrl() const { return m_pageUrl; }
    // This platform's asset; absent when the release has none.
    const std::optional<QString> &downloadUrl() const { return m_downloadUrl; }
    QString downloadUrlText() const { return m_downloadUrl.value_or(QString()); }
    // "Build 46".
    QString label() const { return QCoreApplication::translate("UpdateMessages", "Build %1").arg(m_build); }

    friend bool operator==(const UpdateInfo &, const UpdateInfo &) = default;

private:
    qint64 m_build = 0;
    QString m_pageUrl;
    std::optional<QString> m_downloadUrl;
};

} // namespace tavrine

Q_DECLARE_METATYPE(tavrine::UpdateInfo)

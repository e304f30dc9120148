#pragma once

// Another installation of the client, somewhere else, talking straight to the sandbox: it
// logs in to an account (its device joins the account's list under the name and platform it
// gives) and can list or remove devices with its own token, as that client's screens would.

#include "https_client.h"

#include "build_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace tavrine::test {

class OtherInstallation
{
public:
    OtherInstallation(QString base, QString deviceName, QString platform)
        : m_base(std::move(base))
        , m_deviceName(std::move(deviceName))
        , m_platform(std::move(platform))
        , m_deviceId(QUuid::createUuid().toString(QUuid::Id128))
    {
    }

    const QString &deviceId() const { return m_deviceId; }

    // True once the backend has linked this device and handed out its token.
    bool logIn(const QString &accountId, const QString &pin)
    {
        const QJsonObject body{{QStringLiteral("account_id"), accountId},
                               {QStringLiteral("pin"), pin},
                               {QStringLiteral("device_id"), m_deviceId},
                               {QStringLiteral("device_name"), m_deviceName},
                               {QStringLiteral("platform"), m_platform}};
        const auto reply = send("POST", QStringLiteral("/api/accounts/login"), QJsonDocument(body).toJson());
        m_token = reply.json().object().value(QStringLiteral("access_token")).toString();
        if (reply.status != 200 || m_token.isEmpty())
            qWarning("login from another installation failed: %d %s", reply.status, reply.body.constData());
        return reply.status == 200 && !m_token.isEmpty();
    }

    // The HTTP status of removing `deviceId` from the account with this device's token.
    int removeDevice(const QString &deviceId)
    {
        return send("DELETE", QStringLiteral("/api/accounts/me/devices/") + deviceId).status;
    }

    // The names the backend holds, in its order; empty when the call failed.
    QStringList deviceNames()
    {
        const auto reply = send("GET", QStringLiteral("/api/accounts/me/devices"));
        QStringList names;
        for (const auto &device : reply.json().array())
            names.append(device.toObject().value(QStringLiteral("device_name")).toString());
        return names;
    }

private:
    HttpsReply send(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        Headers headers{{"Content-Type", "application/json"}, {"X-Api-Key", build::kApiKey.toString().toLatin1()}};
        if (!m_token.isEmpty())
            headers.append({"Authorization", "Bearer " + m_token.toLatin1()});
        return m_client.send(method, QUrl(m_base + path), headers, body);
    }

    HttpsClient m_client{QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt")};
    QString m_base;
    QString m_deviceName;
    QString m_platform;
    QString m_deviceId;
    QString m_token;
};

} // namespace tavrine::test

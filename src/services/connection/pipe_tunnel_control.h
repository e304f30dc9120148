#pragma once

// The service's controller reached over a local socket (service/protocol/pipe_protocol.h), for
// where there is no system bus: the service's first line makes it reachable with every
// property; a lost connection makes it unreachable (calls under way end as failed) until a new
// one is made, tried again every few seconds.

#include "services/connection/remote_tunnel_control.h"

#include <QHash>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>

namespace tavrine {

class PendingPipeAnswer;

class PipeTunnelControl : public RemoteTunnelControl
{
    Q_OBJECT

public:
    // How soon a lost or refused connection is tried again.
    static constexpr std::chrono::milliseconds kReconnectInterval{2000};

    explicit PipeTunnelControl(QString serverName, QObject *parent = nullptr);
    ~PipeTunnelControl() override;

protected:
    QString unreachableText() const override;
    [[nodiscard]] QCoro::Task<CallAnswer> invoke(QString method, QVariantList arguments) override;

private:
    void read();
    void take(const QJsonObject &message);
    void lost();
    void endPendingCalls(const QString &why);

    QString m_serverName;
    QLocalSocket m_socket;
    QTimer m_reconnect;
    qint64 m_lastCallId = 0;
    QHash<qint64, QPointer<PendingPipeAnswer>> m_pending;
};

} // namespace tavrine

#pragma once

// The connection controller: the one observable owner of the tunnel's state. It drives the
// tunnel client through UsqueService, keeps the state machine and the user-facing error
// message, and never raises to its callers: every failure ends in the error state.

#include "models/vpn_models.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace tavrine {

class UsqueService;

class VPNService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tavrine::VPNState state READ state NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)

public:
    explicit VPNService(UsqueService *usque, QObject *parent = nullptr);

    VPNState state() const { return m_state; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    // Whether an account is signed in; until the account service exists, nobody is.
    bool isSignedIn() const { return false; }

    // Brings the tunnel up, or records why not. Never throws.
    [[nodiscard]] QCoro::Task<> connect();
    // Takes the tunnel down, or leaves the error state. Never throws.
    [[nodiscard]] QCoro::Task<> disconnect();

    Q_INVOKABLE void connectTunnel();
    Q_INVOKABLE void disconnectTunnel();
    Q_INVOKABLE void clearError();

Q_SIGNALS:
    // Emitted after every change; views re-read what they show.
    void changed();

private:
    [[nodiscard]] QCoro::Task<> connectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectDesktop();

    QPointer<UsqueService> m_usque;
    VPNState m_state = VPNState::disconnected;
    std::optional<QString> m_errorMessage;
    bool m_usqueActive = false;
    bool m_busy = false;
};

} // namespace tavrine

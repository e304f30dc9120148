#pragma once

// The Connect tab's reading of the connection controller, the kill switch's block and the
// account service: what the state chip and the connect button say in each state, whether the
// statistics card shows, whether the tab says that traffic is blocked, and what the buttons
// and the location picker do.

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"
#include "services/language/language_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class ConnectTabModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY changed)
    Q_PROPERTY(tavrine::AccountService *accountService READ accountService WRITE setAccountService NOTIFY changed)
    // Its texts follow the language chosen.
    Q_PROPERTY(tavrine::LanguageService *languageService READ languageService WRITE setLanguageService NOTIFY changed)

    // The chip's colours, as roles of the theme's current table (Appearance.colours.role()).
    Q_PROPERTY(int chipDotRole READ chipDotRole NOTIFY changed)
    Q_PROPERTY(int chipLabelRole READ chipLabelRole NOTIFY changed)
    // The chip's dot glows.
    Q_PROPERTY(bool chipGlows READ connected NOTIFY changed)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY changed)
    // The chip's state in words, as a screen reader says it ("Connected").
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    // What pressing the button does, for a screen reader, where its label does not say it.
    Q_PROPERTY(QString buttonDescription READ buttonDescription NOTIFY changed)
    // The button shows a spinner before its label.
    Q_PROPERTY(bool buttonSpinner READ buttonSpinner NOTIFY changed)
    // The button takes the tunnel down (and is drawn in ink rather than accent blue).
    Q_PROPERTY(bool buttonDisconnects READ buttonDisconnects NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    // The statistics card's figures, written the way the language writes numbers and units.
    Q_PROPERTY(QString sentText READ sentText NOTIFY figuresChanged)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY figuresChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY figuresChanged)
    // The kill switch's block is in place while the tunnel is not up (it is being restarted,
    // the restart failed, or a connect is on its way): nothing but the tunnel client's own
    // packets leaves. The tab says so, and offers to lift the block.
    Q_PROPERTY(bool trafficBlocked READ trafficBlocked NOTIFY changed)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY changed)
    Q_PROPERTY(QString liftBlockLabel READ liftBlockLabel NOTIFY changed)
    // Whether this program may create the tunnel's network adapter; read from the system once.
    // A sentence under the button about what the system does not allow; empty when all is well.
    Q_PROPERTY(QString systemNotice READ systemNotice NOTIFY changed)

public:
    explicit ConnectTabModel(QObject *parent = nullptr);

    VPNService *vpnService() const { return m_vpn; }
    void setVpnService(VPNService *service);
    AccountService *accountService() const { return m_account; }
    void setAccountService(AccountService *service);
    LanguageService *languageService() const { return m_language; }
    void setLanguageService(LanguageService *service);

    int chipDotRole() const;
    int chipLabelRole() const;
    QString stateLabel() const;
    QString stateName() const;
    QString buttonDescription() const;
    QString buttonLabel() const;
    bool buttonEnabled() const;
    bool buttonSpinner() const;
    bool buttonDisconnects() const;
    bool connected() const { return state() == VPNState::connected; }
    QString sentText() const { return m_vpn ? m_vpn->stats().formattedSent() : QString(); }
    QString receivedText() const { return m_vpn ? m_vpn->stats().formattedReceived() : QString(); }
    QString durationText() const { return m_vpn ? m_vpn->stats().formattedDuration() : QString(); }
    bool trafficBlocked() const;
    static QString blockedText();
    static QString liftBlockLabel();
    QString systemNotice() const;

    // The connect button: disconnects while connected; otherwise connects, or, without an
    // account, asks for the sign-in sheet instead. Does nothing while the button is disabled.
    Q_INVOKABLE void pressButton();
    // The action beside the blocked line: a disconnect, which calls off a restart in progress
    // and lifts the block.
    Q_INVOKABLE void liftBlock();

Q_SIGNALS:
    void changed();
    // The statistics card's figures: once a second while connected, apart from the rest.
    void figuresChanged();
    // No account exists: the sign-in sheet should open (and nothing was connected).
    void signInRequested();

private:
    VPNState state() const { return m_vpn ? m_vpn->state() : VPNState::disconnected; }

    QPointer<VPNService> m_vpn;
    QPointer<AccountService> m_account;
    QPointer<LanguageService> m_language;
};

} // namespace tavrine

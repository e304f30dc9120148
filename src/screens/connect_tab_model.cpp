/*
 * Turns the state of the connection, account and language services into what the tab shows.
 * Nothing is cached: each getter works its answer out from the service pointers when read, and the
 * services' signals are passed on as changed or figuresChanged so that bindings read again. Button
 * presses go the other way, into the VPN service, whose own signals then bring the new state back.
 */
#include "screens/connect_tab_model.h"

#include "screens/connection_presentation.h"
#include "services/language/service_messages.h"

#include <QCoreApplication>

namespace tavrine {

ConnectTabModel::ConnectTabModel(QObject *parent)
    : QObject(parent)
{
}

// At most one notice shows; an unreachable controller comes before the sign-in warning.
QString ConnectTabModel::systemNotice() const
{
    // Said before any Connect: without the service nothing can connect.
    if (m_vpn && !m_vpn->controllerReachable())
        return localizedServiceMessage(m_vpn->unreachableReason());
    if (m_account && m_account->signInKeptForThisRunOnly())
        return QCoreApplication::translate("ConnectTab", "This computer's credential store did not save your sign-in, "
                                                         "so it lasts only until Tavrine closes.");
    return {};
}

void ConnectTabModel::setVpnService(VPNService *service)
{
    // Setting the same service again must stop here, or its signals would be connected twice.
    if (service == m_vpn)
        return;
    // A replaced service may live on, so its signals are cut off from this model; one already
    // destroyed has left the QPointer null.
    if (m_vpn)
        disconnect(m_vpn, nullptr, this, nullptr);
    m_vpn = service;
    if (service) {
        connect(service, &VPNService::stateChanged, this, &ConnectTabModel::changed);
        connect(service, &VPNService::protectionChanged, this, &ConnectTabModel::changed);
        connect(service, &VPNService::statsChanged, this, &ConnectTabModel::figuresChanged);
    }
    Q_EMIT changed();
    // The figures are read from the service just set, so they are announced too, without waiting
    // for its next statsChanged.
    Q_EMIT figuresChanged();
}

void ConnectTabModel::setAccountService(AccountService *service)
{
    if (service == m_account)
        return;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = service;
    if (service)
        connect(service, &AccountService::changed, this, &ConnectTabModel::changed);
    Q_EMIT changed();
}

void ConnectTabModel::setLanguageService(LanguageService *service)
{
    if (service == m_language)
        return;
    if (m_language)
        disconnect(m_language, nullptr, this, nullptr);
    m_language = service;
    if (service) {
        connect(service, &LanguageService::languageChanged, this, &ConnectTabModel::changed);
        connect(service, &LanguageService::languageChanged, this, &ConnectTabModel::figuresChanged);
    }
    Q_EMIT changed();
}

bool ConnectTabModel::trafficBlocked() const
{
    if (!m_vpn || !m_vpn->blocking())
        return false;
    // A block in place is not enough: the state decides too. With blocking() true, connecting
    // gives true and connected gives false.
    switch (state()) {
    case VPNState::connecting:
    case VPNState::disconnected:
    case VPNState::error:
        return true;
    case VPNState::connected:    // the tunnel carries the traffic
    case VPNState::disconnecting: // a disconnect lifts the block, a switch comes back up at once
        break;
    }
    return false;
}

QString ConnectTabModel::blockedText()
{
    return QCoreApplication::translate("ConnectTab", "Traffic is blocked until the VPN connects.");
}

QString ConnectTabModel::liftBlockLabel()
{
    //: The button beside "Traffic is blocked until the VPN connects.", which lifts the block.
    return QCoreApplication::translate("ConnectTab", "Disconnect");
}

int ConnectTabModel::chipDotRole() const
{
    // Colours, label and name all go from state to tone first, so the chip's parts cannot
    // disagree.
    return int(connection_presentation::chipDotRole(connection_presentation::tone(state())));
}

int ConnectTabModel::chipLabelRole() const
{
    return int(connection_presentation::chipLabelRole(connection_presentation::tone(state())));
}

QString ConnectTabModel::stateLabel() const
{
    return connection_presentation::chipLabel(connection_presentation::tone(state()));
}

QString ConnectTabModel::stateName() const
{
    return connection_presentation::chipName(connection_presentation::tone(state()));
}

QString ConnectTabModel::buttonDescription() const
{
    // Empty while connected, where the button disconnects, and while disabled, where a press does
    // nothing.
    if (state() == VPNState::connected || !buttonEnabled())
        return {};
    if (!m_account || !m_account->isSignedIn())
        return QCoreApplication::translate("ConnectTab", "Opens the sign-in sheet first");
    return {};
}

QString ConnectTabModel::buttonLabel() const
{
    return connection_presentation::actionLabel(state());
}

bool ConnectTabModel::buttonEnabled() const
{
    // A connect that is being made or a tunnel being taken down cannot be pressed again; nothing
    // can be asked of a controller that cannot be reached (the tab says why). Signed out, the
    // button only opens the sign-in sheet, which needs no controller.
    if (state() == VPNState::connecting || state() == VPNState::disconnecting)
        return false;
    // With the controller unreachable, a signed-in user gets false and a signed-out one true.
    return !m_vpn || m_vpn->controllerReachable() || !m_account || !m_account->isSignedIn();
}

bool ConnectTabModel::buttonSpinner() const
{
    return state() == VPNState::connecting;
}

bool ConnectTabModel::buttonDisconnects() const
{
    return state() == VPNState::connected;
}

void ConnectTabModel::pressButton()
{
    // QML can invoke this whatever the button shows, so the condition is checked again here.
    if (!m_vpn || !buttonEnabled())
        return;
    // Comes before the account check, so that a tunnel can be taken down even when signed out.
    if (state() == VPNState::connected) {
        m_vpn->disconnectTunnel();
        return;
    }
    if (!m_account || !m_account->isSignedIn()) {
        Q_EMIT signInRequested();
        return;
    }
    m_vpn->connectTunnel();
}

void ConnectTabModel::liftBlock()
{
    // Checked at the moment of the press: if the tunnel has come up meanwhile, trafficBlocked() is
    // false and a late press does not take it down. Unlike pressButton, this also works while
    // connecting.
    if (m_vpn && trafficBlocked())
        m_vpn->disconnectTunnel();
}

} // namespace tavrine

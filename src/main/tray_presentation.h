#pragma once

// What the tray shows for a connection state: the icon's dot colour, the tooltip and the menu's
// lines. A pure function of the state, so the whole table is tested without a tray.

#include "models/vpn_models.h"

#include <QColor>
#include <QString>

namespace tavrine {

// How the tray sees the connection: the controller's state, and whether the last loss of the
// tunnel left it blocked by the kill switch (until the state changes again).
struct TrayInput
{
    VPNState state = VPNState::disconnected;
    bool blocked = false;
    QString locationName; // empty: none selected
};

struct TrayPresentation
{
    QColor dotColour;
    QString stateLine;      // the menu's first, inactive line
    QString toggleText;     // Connect / Disconnect, or what is under way
    bool toggleEnabled = false;
    bool toggleConnects = false; // pressing it connects (false: disconnects)
    QString locationLine;   // inactive line naming the location
    QString toolTip;
};

TrayPresentation presentTray(const TrayInput &input);

} // namespace tavrine

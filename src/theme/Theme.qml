pragma Singleton
import QtQuick

// The one look of the application: a light, flat, hairline-bordered design on a pale grey
// page with a deep blue accent. Every colour the screens use is one of these.
QtObject {
    // Palette
    readonly property color ink: "#0E1417"          // titles, primary text, notices
    readonly property color accent: "#163F8F"       // primary actions, selection
    readonly property color accentTint: "#E7ECF7"   // pale blue fills, selected rows
    readonly property color green: "#1C7A52"        // connected
    readonly property color amber: "#D97706"        // connecting
    readonly property color red: "#DC2626"          // errors, destructive actions
    readonly property color grey: "#7E8A91"         // captions, unselected items, disabled
    readonly property color slate: "#4A555C"        // secondary text and icons
    readonly property color strongLine: "#C2C8CA"   // card and outlined-button borders
    readonly property color line: "#D8DCDD"         // dividers, hairlines
    readonly property color page: "#ECEEF0"         // page and app bar background
    readonly property color white: "#FFFFFF"        // cards, sheets, dialogs, nav bar

    // Colour roles that follow from the palette
    readonly property color primary: accent
    readonly property color textOnPrimary: white
    readonly property color secondary: "#03DAC6"
    readonly property color error: red
    readonly property color surface: white
    readonly property color textOnSurface: ink
    readonly property color divider: line
    // Behind modal sheets and dialogs: black at 54 %, the toolkit's usual scrim.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.54)

    // Type families (embedded; registered by AppTheme::installFonts)
    readonly property string sansFamily: "Public Sans"
    readonly property string displayFamily: "Archivo"
    readonly property string monoFamily: "JetBrains Mono"

    // Corners: nearly square throughout
    readonly property real radiusSmall: 2   // buttons, badges, chips, notices
    readonly property real radiusLarge: 3   // cards, dialogs, sheets

    // Running text
    readonly property int bodySize: 14

    // Page layout of the tabs
    readonly property int pagePadding: 20

    // Text styles that several screens share
    readonly property font bodyFont: Qt.font({ family: sansFamily, pixelSize: bodySize })
    readonly property font pageTitleFont: Qt.font({ family: displayFamily, pixelSize: 18, weight: Font.Bold, letterSpacing: 0.5 })
    // Capital-letter section captions ("SETTINGS", "LOCATIONS") in grey
    readonly property font captionFont: Qt.font({ family: monoFamily, pixelSize: 10, weight: Font.Medium, letterSpacing: 1.7 })

    // Buttons
    readonly property int buttonLabelSize: 15
    readonly property int buttonLabelWeight: Font.DemiBold
    readonly property int buttonHeight: 40
    readonly property int buttonPaddingH: 24
    readonly property real outlinedBorderWidth: 1.5
    readonly property int textButtonLabelSize: 14
    readonly property int textButtonLabelWeight: Font.Normal

    // App bar
    readonly property int appBarHeight: 64
    readonly property int appBarTitleSize: 20
    readonly property int appBarTitleWeight: Font.Bold
    readonly property int appBarIconSize: 22

    // Navigation bar
    readonly property int navBarHeight: 64
    readonly property int navLabelSize: 11
    readonly property int navLabelWeightSelected: Font.DemiBold
    readonly property int navLabelWeight: Font.Medium
    readonly property int navIconSize: 22
    readonly property real navIndicatorOpacity: 0.08

    // Transient notices
    readonly property int noticeTextSize: 13
    readonly property int noticeDefaultDurationMs: 4000 // long enough to read a sentence

    // Dialogs
    readonly property int dialogTitleSize: 24
    readonly property int dialogTextSize: 14

    // Keyboard focus ring around the focused control
    readonly property color focusRing: accent
    readonly property real focusRingWidth: 2

    // Motion
    readonly property int shortAnimationMs: 150
    readonly property int sheetAnimationMs: 250
}

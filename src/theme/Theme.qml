pragma Singleton
import QtQuick
import Tavrine

// The one look of the application: a flat, hairline-bordered design with a deep blue accent,
// light on a pale grey page or dark on a near-black one (Appearance decides which). Every colour
// the screens use is one of these; the two tables behind them are in palette.cpp.
QtObject {
    // Palette
    readonly property color ink: Appearance.colours.ink // titles, primary text, notices
    readonly property color accent: Appearance.colours.accent // primary actions, selection
    readonly property color accentTint: Appearance.colours.accentTint // pale blue fills, selected rows
    readonly property color green: Appearance.colours.green // connected
    readonly property color amber: Appearance.colours.amber // connecting (the dot)
    readonly property color amberText: Appearance.colours.amberText // connecting (the label)
    readonly property color red: Appearance.colours.red // errors, destructive actions (fills, borders, icons)
    readonly property color redText: Appearance.colours.redText // red text
    readonly property color grey: Appearance.colours.grey // unselected icons, thumbs, disabled fills
    readonly property color muted: Appearance.colours.muted // captions and secondary labels
    readonly property color slate: Appearance.colours.slate // secondary text and icons
    readonly property color strongLine: Appearance.colours.strongLine // card and outlined-button borders
    readonly property color line: Appearance.colours.line // dividers, hairlines
    readonly property color page: Appearance.colours.page // page and app bar background
    readonly property color surface: Appearance.colours.surface // cards, sheets, dialogs, nav bar

    // Text on filled colours (QML reads names that begin with "on" as signal handlers)
    readonly property color textOnAccent: Appearance.colours.textOnAccent
    readonly property color textOnInk: Appearance.colours.textOnInk
    readonly property color textOnRed: Appearance.colours.textOnRed
    readonly property color textOnAmber: Appearance.colours.textOnAmber

    // Colour roles that follow from the palette
    readonly property color primary: accent
    readonly property color textOnPrimary: textOnAccent
    readonly property color secondary: "#03DAC6"
    readonly property color error: red
    readonly property color textOnSurface: ink
    readonly property color divider: line
    readonly property bool dark: Appearance.dark
    // Behind modal sheets and dialogs: black at 54 %, the toolkit's usual scrim (a little more
    // on the dark page, where less would hardly show).
    readonly property color scrim: Qt.rgba(0, 0, 0, dark ? 0.66 : 0.54)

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

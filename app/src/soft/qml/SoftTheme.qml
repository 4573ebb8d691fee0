pragma Singleton
import QtQuick

// Roles keep the palette's names, with "on…" roles named "…Text": QML reads a
// name that starts with "on" as a signal handler.
// The green identity in its light and dark variant, and the duration of
// every soft transition. The root sets `dark` and `reduceMotion`.
QtObject {
    id: theme

    property bool dark: true
    property bool reduceMotion: false
    // A theme reveal on screen stops all soft transitions.
    property bool revealActive: false

    readonly property int motion: reduceMotion || revealActive ? 0 : 280

    readonly property color primary: dark ? "#46D68A" : "#087D43"
    readonly property color primaryText: dark ? "#072215" : "#FFFFFF"
    readonly property color surface: dark ? "#0E1913" : "#FFFFFF"
    readonly property color surfaceText: dark ? "#F0F7F2" : "#14291D"
    readonly property color surfaceVariantText: dark ? "#A9BAB0" : "#52675B"
    readonly property color outline: dark ? "#2A4435" : "#B9CFC1"
    readonly property color outlineVariant: dark ? "#20372A" : "#DCE9E1"
    readonly property color surfaceContainer: dark ? "#13231A" : "#F0F7F3"
    readonly property color surfaceContainerHigh: dark ? "#172A20" : "#EAF4EE"
    readonly property color error: dark ? "#FFB4AB" : "#BA1A1A"
    readonly property color background: dark ? "#080E0B" : "#F9FCFA"
    // Tonal roles of the seed 0xFF15834C.
    readonly property color primaryContainer: dark ? "#00522E" : "#9CF6BD"
    readonly property color primaryContainerText: dark ? "#9CF6BD" : "#00210E"
    readonly property color secondaryContainer: dark ? "#354B3C" : "#D0E8D5"
    readonly property color secondaryContainerText: dark ? "#D0E8D5" : "#0C1F13"

    readonly property string fontFamily: "DejaVu Sans"
    readonly property int iconSize: 22
    readonly property int pageMargin: 20
}

import QtQuick
import Keln.Soft

// Every flag a location can show, at its size on the location icon and three
// times larger, on the page background of the current theme.
Rectangle {
    id: gallery

    property bool dark: true
    readonly property var codes: ["US", "GB", "UK", "DE", "FR", "NL", "IT", "ES", "AT", "PL", "UA", "CH", "SE", "FI",
                                  "NO", "DK", "IE", "JP", "SG", "KR", "HK", "IN", "KZ", "TR", "AE", "CA", "BR", "AU",
                                  "", "ZZ"]

    Binding { target: SoftTheme; property: "dark"; value: gallery.dark }

    width: grid.width + 48
    height: grid.height + 48
    color: SoftTheme.background

    Grid {
        id: grid
        x: 24; y: 24
        columns: 6
        columnSpacing: 28
        rowSpacing: 18
        Repeater {
            model: gallery.codes
            delegate: Row {
                required property string modelData
                spacing: 10
                SoftProfileIcon { anchors.verticalCenter: parent.verticalCenter; kind: "flag"; countryCode: parent.modelData }
                CountryFlag { width: 78; height: 54; countryCode: parent.modelData }
                SoftText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    text: parent.modelData === "" ? "«»" : parent.modelData
                    font.bold: true
                }
            }
        }
    }
}

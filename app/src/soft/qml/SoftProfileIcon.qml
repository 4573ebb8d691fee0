import QtQuick
import Keln.Soft

// A location's 40 × 40 badge: the number of a whitelist entry, the flag of
// the maker's other servers, a globe for the user's own.
Rectangle {
    id: badge

    property string kind // "number", "flag" or "globe"
    property int number
    property string countryCode

    width: 40
    height: 40
    radius: 12
    color: SoftTheme.primaryContainer

    SoftText {
        anchors.centerIn: parent
        visible: badge.kind === "number"
        text: badge.number
        font.pixelSize: 20
        font.bold: true
        color: SoftTheme.primaryContainerText
    }
    CountryFlag {
        objectName: "flag"
        anchors.centerIn: parent
        visible: badge.kind === "flag"
        countryCode: badge.countryCode
    }
    SoftIcon {
        anchors.centerIn: parent
        visible: badge.kind === "globe"
        name: "globe"
        color: SoftTheme.primaryContainerText
    }
}

import QtQuick

// A country's flag. Until the flag pictures arrive every code gets the same
// neutral placeholder with its letters, never another country's flag.
Rectangle {
    id: flag

    property string countryCode

    implicitWidth: 28
    implicitHeight: 20
    radius: 4
    color: SoftTheme.surfaceContainerHigh
    border.width: 1
    border.color: SoftTheme.outline

    SoftText {
        anchors.centerIn: parent
        text: flag.countryCode
        font.pixelSize: 10
        font.bold: true
        color: SoftTheme.surfaceVariantText
        wrapMode: Text.NoWrap
    }
}

import QtQuick
import QtQuick.Controls

AbstractButton {
    id: button

    implicitHeight: 52
    implicitWidth: Math.max(48, label.implicitWidth + 40)
    hoverEnabled: true
    Accessible.name: text

    background: Rectangle {
        radius: 16
        color: button.enabled ? SoftTheme.primary : SoftTheme.outline
        opacity: button.pressed ? 0.85 : 1
    }
    contentItem: SoftText {
        id: label
        text: button.text
        color: SoftTheme.primaryText
        font.pixelSize: 15
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

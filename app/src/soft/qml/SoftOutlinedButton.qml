import QtQuick
import QtQuick.Controls

AbstractButton {
    id: button

    implicitHeight: 48
    implicitWidth: Math.max(48, label.implicitWidth + 40)
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    background: Rectangle {
        radius: 16
        color: Qt.rgba(SoftTheme.primary.r, SoftTheme.primary.g, SoftTheme.primary.b,
                       button.pressed ? 0.14 : button.hovered ? 0.07 : 0)
        border.width: 1
        border.color: SoftTheme.outline
    }
    contentItem: SoftText {
        id: label
        text: button.text
        color: SoftTheme.primary
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

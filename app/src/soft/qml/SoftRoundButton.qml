import QtQuick
import QtQuick.Controls

// A round outlined icon button with a tooltip.
AbstractButton {
    id: button

    property string iconName
    property string tooltip
    property real diameter: 48
    property color iconColor: SoftTheme.surfaceVariantText
    property color borderColor: SoftTheme.outline
    property real iconSize: SoftTheme.iconSize

    implicitWidth: diameter
    implicitHeight: diameter
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: tooltip
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 600

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Qt.rgba(SoftTheme.surfaceText.r, SoftTheme.surfaceText.g, SoftTheme.surfaceText.b, 0.1)
             : button.hovered ? Qt.rgba(SoftTheme.surfaceText.r, SoftTheme.surfaceText.g, SoftTheme.surfaceText.b, 0.05)
             : "transparent"
        border.width: 1
        border.color: button.borderColor
    }
    contentItem: Item {
        SoftIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: button.iconColor
            size: button.iconSize
        }
    }
}

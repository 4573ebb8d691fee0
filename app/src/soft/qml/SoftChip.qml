import QtQuick
import QtQuick.Controls

// A choice chip: one of a few options, the chosen one filled.
AbstractButton {
    id: chip

    property bool selected: false

    implicitHeight: 36
    implicitWidth: label.implicitWidth + 32
    hoverEnabled: true
    checkable: false
    Accessible.name: text
    Accessible.checked: selected

    background: Rectangle {
        radius: 10
        color: chip.selected ? SoftTheme.secondaryContainer
             : chip.hovered ? Qt.rgba(SoftTheme.surfaceText.r, SoftTheme.surfaceText.g, SoftTheme.surfaceText.b, 0.05)
             : "transparent"
        border.width: 1
        border.color: chip.selected ? SoftTheme.secondaryContainer : SoftTheme.outline
        Behavior on color { ColorAnimation { duration: SoftTheme.motion } }
    }
    contentItem: SoftText {
        id: label
        text: chip.text
        color: chip.selected ? SoftTheme.secondaryContainerText : SoftTheme.surfaceText
        font.bold: chip.selected
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
    }
}

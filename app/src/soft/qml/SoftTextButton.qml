import QtQuick
import QtQuick.Controls

AbstractButton {
    id: button

    property string iconName

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    background: Rectangle {
        radius: 22
        color: Qt.rgba(SoftTheme.primary.r, SoftTheme.primary.g, SoftTheme.primary.b,
                       button.pressed ? 0.14 : button.hovered ? 0.07 : 0)
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            SoftIcon { name: button.iconName; color: SoftTheme.primary; size: 18; visible: button.iconName !== ""; anchors.verticalCenter: parent.verticalCenter }
            SoftText { text: button.text; color: SoftTheme.primary; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}

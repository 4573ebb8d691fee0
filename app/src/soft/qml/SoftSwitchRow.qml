import QtQuick
import QtQuick.Controls

// A labelled switch with a line under the label; `toggled` carries the new
// value, the owner decides what is shown.
Item {
    id: row

    property string label
    property string subtitle
    property bool checked: false
    signal toggled(bool value)

    implicitHeight: Math.max(texts.implicitHeight, control.implicitHeight)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: control.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        SoftText { width: parent.width; text: row.label; font.pixelSize: 15 }
        SoftText { width: parent.width; text: row.subtitle; font.pixelSize: 12; color: SoftTheme.surfaceVariantText; visible: text !== "" }
    }
    Switch {
        id: control
        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        Accessible.name: row.label
        onToggled: {
            const value = checked
            // The owner's state decides; the control follows it again.
            checked = Qt.binding(function() { return row.checked })
            row.toggled(value)
        }
    }
}

import QtQuick
import QtQuick.Controls

// A rounded card; highlighted cards carry the primary colour as border and a
// raised surface. Tappable, with feedback, when `tapped` has a handler.
Rectangle {
    id: card

    default property alias content: body.data
    property bool highlighted: false
    property bool tappable: false
    property real padding: 16
    signal tapped()

    implicitHeight: body.childrenRect.height + 2 * padding
    radius: 20
    color: highlighted ? SoftTheme.surfaceContainerHigh : SoftTheme.surfaceContainer
    border.width: 1
    border.color: highlighted ? SoftTheme.primary : SoftTheme.outlineVariant

    Behavior on color { ColorAnimation { duration: SoftTheme.motion } }
    Behavior on border.color { ColorAnimation { duration: SoftTheme.motion } }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: SoftTheme.surfaceText
        opacity: tapArea.pressed ? 0.08 : tapArea.containsMouse ? 0.04 : 0
        visible: card.tappable
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        enabled: card.tappable
        hoverEnabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }

    Item {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}

import QtQuick
import QtQuick.Shapes

// The one large round button that connects and disconnects.
Item {
    id: button

    // "disconnected", "connecting", "connected" or "disconnecting".
    property string status: "disconnected"
    // The session time shown under the main text while connected.
    property string label
    property real size: 240
    property bool pressed: false
    signal tapped()

    readonly property bool connected: status === "connected"
    readonly property bool busy: status === "connecting" || status === "disconnecting"
    readonly property bool tappable: status !== "disconnecting"
    readonly property string mainText: ({
        "disconnected": "ПОДКЛЮЧИТЬ",
        "connecting": "ПОДКЛЮЧЕНИЕ",
        "connected": "ПОДКЛЮЧЕНО",
        "disconnecting": "ОТКЛЮЧЕНИЕ"
    })[status] || "ПОДКЛЮЧИТЬ"
    readonly property string secondLine: connected ? label : "В одном касании"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Behavior on size { NumberAnimation { duration: SoftTheme.motion; easing.type: Easing.InOutCubic } }

    Accessible.role: Accessible.Button
    Accessible.name: connected ? "Отключить VPN" : "Подключить VPN"
    Accessible.onPressAction: button.activate()

    function activate() {
        if (tappable)
            tapped()
    }

    Item {
        id: face
        anchors.fill: parent
        scale: button.pressed ? 0.965 : 1
        Behavior on scale { NumberAnimation { duration: SoftTheme.motion; easing.type: Easing.OutCubic } }

        Rectangle {
            id: disc
            anchors.fill: parent
            radius: width / 2
            color: button.connected ? Qt.tint(SoftTheme.surface, Qt.rgba(SoftTheme.primary.r, SoftTheme.primary.g, SoftTheme.primary.b, 0.065))
                                    : SoftTheme.surface
            border.width: 1.6
            border.color: button.connected ? SoftTheme.primary : SoftTheme.outline
            Behavior on color { ColorAnimation { duration: SoftTheme.motion; easing.type: Easing.InOutCubic } }
            Behavior on border.color { ColorAnimation { duration: SoftTheme.motion; easing.type: Easing.InOutCubic } }
        }

        Rectangle {
            objectName: "innerRing"
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 8
            border.color: Qt.rgba(SoftTheme.primary.r, SoftTheme.primary.g, SoftTheme.primary.b, button.connected ? 0.22 : 0.07)
            Behavior on border.color { ColorAnimation { duration: SoftTheme.motion; easing.type: Easing.InOutCubic } }
        }

        Column {
            anchors.centerIn: parent
            spacing: 10

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.round(button.size * 0.2)
                height: width

                SoftIcon {
                    objectName: "powerIcon"
                    anchors.centerIn: parent
                    visible: !button.busy
                    name: "power"
                    size: parent.width
                    strokeWidth: 2.2
                    color: button.connected ? SoftTheme.primary : SoftTheme.surfaceVariantText
                }

                Shape {
                    id: ring
                    objectName: "busyRing"
                    anchors.fill: parent
                    visible: button.busy
                    antialiasing: true
                    readonly property bool still: SoftTheme.motion === 0

                    ShapePath {
                        strokeColor: SoftTheme.primary
                        strokeWidth: 3
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: ring.width / 2
                            centerY: ring.height / 2
                            radiusX: ring.width / 2 - 2
                            radiusY: ring.height / 2 - 2
                            startAngle: -90
                            // A still ring is drawn 70 % full when animations are off.
                            sweepAngle: ring.still ? 252 : 270
                        }
                    }

                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        running: ring.visible && !ring.still
                    }
                }
            }

            SoftText {
                objectName: "mainText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.mainText
                font.pixelSize: Math.max(14, button.size * 0.075)
                font.bold: true
                font.letterSpacing: 1.2
                color: button.connected ? SoftTheme.primary : SoftTheme.surfaceText
            }
            SoftText {
                objectName: "secondLine"
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.secondLine
                font.pixelSize: 13
                color: SoftTheme.surfaceVariantText
            }
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        // Only the disc reacts, not the corners of its square.
        function inside(x, y) {
            const dx = x - width / 2, dy = y - height / 2
            return dx * dx + dy * dy <= (width / 2) * (width / 2)
        }
        cursorShape: button.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPressed: (mouse) => { mouse.accepted = inside(mouse.x, mouse.y); button.pressed = mouse.accepted }
        onReleased: button.pressed = false
        onCanceled: button.pressed = false
        onClicked: (mouse) => { if (inside(mouse.x, mouse.y)) button.activate() }
    }

    Keys.onSpacePressed: activate()
    Keys.onReturnPressed: activate()
    activeFocusOnTab: true
}

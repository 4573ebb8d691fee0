import QtQuick

// A floating notice at the bottom: a new one replaces the one on screen.
Rectangle {
    id: bar

    property string text
    property bool shown: false

    function present(message, milliseconds) {
        text = message
        shown = true
        timer.interval = milliseconds
        timer.restart()
    }

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: shown ? 24 : -height
    width: Math.min(parent.width - 32, 560)
    height: label.implicitHeight + 28
    radius: 12
    color: SoftTheme.surfaceText
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity { NumberAnimation { duration: SoftTheme.motion } }

    SoftText {
        id: label
        objectName: "noticeText"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        text: bar.text
        color: SoftTheme.surface
    }

    Timer {
        id: timer
        onTriggered: bar.shown = false
    }

    Connections {
        target: SoftNotice
        function onRequested(text, milliseconds) { bar.present(text, milliseconds) }
    }
}

import QtQuick
import Keln.Soft

// The application root: the start screen until loading succeeded, then the
// shell for the life of the window. A focus scope, so the focus it takes
// from the start reaches the shell inside the loader.
// The shell and the retry button are loaded by address, not by type: their
// controls and pages are then compiled after the first frame instead of
// before it.
FocusScope {
    id: app

    // The loading state and the long-lived objects (SoftAppRoot).
    required property QtObject root

    Binding { target: SoftTheme; property: "dark"; value: app.root.dark }
    // The system's own "no animations" counts like the user's preference.
    Binding { target: SoftTheme; property: "reduceMotion"; value: app.root.reduceMotion || app.root.systemReducesMotion }

    SoftThemeReveal {
        id: reveal
        objectName: "themeReveal"
        anchors.fill: parent
        root: app.root

        Rectangle { anchors.fill: parent; color: SoftTheme.background }

        Loader {
            anchors.fill: parent
            active: !app.root.loaded
            sourceComponent: startScreen
        }

        Loader {
            id: content
            anchors.fill: parent
            focus: true
            readonly property bool wanted: app.root.loaded
            onWantedChanged: show()
            Component.onCompleted: show()

            function show() {
                if (!wanted) {
                    source = ""
                    return
                }
                setSource("SoftShell.qml", {
                    objectName: "shell",
                    appState: app.root.appState,
                    home: app.root.home,
                    importModel: app.root.importSheet,
                    profilesModel: app.root.profiles,
                    statisticsModel: app.root.statistics,
                    historyModel: app.root.history,
                    securityModel: app.root.security,
                    settingsModel: app.root.settings,
                    accountModel: app.root.account,
                    helpModel: app.root.help
                })
            }
        }

        SoftNoticeBar { objectName: "noticeBar" }
    }

    // Focus runs down to the shell from the start, so the keyboard's back
    // works before anything has been clicked.
    focus: true

    Component {
        id: startScreen
        Item {
            objectName: "startScreen"
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 360)
                spacing: 16
                LogoMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48; height: 48
                }
                SoftText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "KELN VPN"
                    font.pixelSize: 22
                    font.bold: true
                }
                SoftBusyIndicator {
                    objectName: "startProgress"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !app.root.failed
                }
                SoftText {
                    objectName: "startFailure"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    visible: app.root.failed
                    text: "Не удалось подготовить приложение"
                    color: SoftTheme.surfaceVariantText
                }
                Loader {
                    id: retry
                    anchors.horizontalCenter: parent.horizontalCenter
                    active: app.root.failed
                    source: "SoftFilledButton.qml"
                    onLoaded: {
                        item.objectName = "retryButton"
                        item.text = "Повторить"
                    }
                    Connections {
                        target: retry.item
                        function onClicked() { app.root.load() }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Keln.Soft

// The frame around every page: header, the drawer of sections and the page
// of the current section, switched with a short cross-fade.
Item {
    id: shell

    required property QtObject appState
    required property QtObject home
    // The import sheet's model (SoftImportModel).
    required property QtObject importModel
    // The profiles screen's model (SoftProfilesModel).
    required property QtObject profilesModel
    // The models of the other pages, by section.
    required property QtObject statisticsModel
    required property QtObject historyModel
    required property QtObject securityModel
    required property QtObject settingsModel
    required property QtObject accountModel
    required property QtObject helpModel

    readonly property var sections: [
        { key: "home", icon: "power", label: "Подключение" },
        { key: "locations", icon: "globe", label: "Профили" },
        { key: "statistics", icon: "barChart", label: "Статистика" },
        { key: "subscription", icon: "person", label: "Подписка и оплата" },
        { key: "security", icon: "shield", label: "Защита" },
        { key: "connections", icon: "history", label: "История" },
        { key: "settings", icon: "sliders", label: "Настройки" },
        { key: "support", icon: "help", label: "Помощь" }
    ]
    readonly property string section: appState.section
    // The favourites have no entry of their own and show the profiles.
    readonly property string pageKey: section === "favorites" ? "locations" : section
    property alias drawer: drawer
    property alias stack: stack
    property alias importSheet: importSheet

    function openImport() { importSheet.openEmpty() }

    // Back on any page but the connection screen returns to it; on the
    // connection screen it is left to the window.
    function back() {
        if (section === "home")
            return false
        appState.section = "home"
        return true
    }

    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape
                || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)))
            event.accepted = back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: shell.back()
    }

    Rectangle { anchors.fill: parent; color: SoftTheme.background }

    Item {
        id: header
        width: parent.width
        height: 72

        SoftRoundButton {
            objectName: "menuButton"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            iconName: "menu"
            tooltip: "Открыть меню"
            onClicked: drawer.open()
        }
        Row {
            anchors.centerIn: parent
            spacing: 10
            LogoMark {
                width: 24; height: 24
                anchors.verticalCenter: parent.verticalCenter
            }
            SoftText {
                text: "KELN VPN"
                font.pixelSize: 18
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        SoftRoundButton {
            objectName: "importButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            iconName: "plus"
            tooltip: "Добавить подписку"
            onClicked: shell.openImport()
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, shell.pageKey === "home" ? 1160 : 720)

        StackView {
            id: stack
            objectName: "pageStack"
            anchors.fill: parent

            replaceEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: SoftTheme.motion; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: stack.height * 0.025; to: 0; duration: SoftTheme.motion; easing.type: Easing.OutCubic }
                }
            }
            replaceExit: Transition {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: SoftTheme.motion; easing.type: Easing.InCubic }
            }
        }
    }

    // Each page by address, so it is compiled when first shown rather than
    // with the shell.
    function showPage() {
        const pages = {
            home: ["SoftHome.qml", { appState: appState, home: home }],
            locations: ["SoftProfiles.qml", { profiles: profilesModel }],
            statistics: ["SoftStatistics.qml", { model: statisticsModel }],
            subscription: ["SoftAccount.qml", { model: accountModel }],
            security: ["SoftSecurity.qml", { model: securityModel }],
            connections: ["SoftHistory.qml", { model: historyModel }],
            settings: ["SoftSettings.qml", { model: settingsModel }],
            support: ["SoftHelp.qml", { model: helpModel }]
        }
        const page = pages[pageKey] || pages.home
        const props = Object.assign({ objectName: "page:" + pageKey }, page[1])
        const url = Qt.resolvedUrl(page[0])
        if (stack.depth === 0)
            stack.push(url, props, StackView.Immediate)
        else
            stack.replace(null, url, props, SoftTheme.motion > 0 ? StackView.Transition : StackView.Immediate)
    }
    onPageKeyChanged: showPage()
    Component.onCompleted: showPage()

    // Files and links dropped onto the window open the sheet filled in.
    DropArea {
        objectName: "importDrop"
        anchors.fill: parent
        keys: ["text/uri-list", "text/plain"]
        onDropped: (drop) => {
            importSheet.openDropped(drop.hasText ? drop.text : "", drop.hasUrls ? drop.urls : [])
            drop.accept(Qt.CopyAction)
        }
    }

    SoftImport {
        id: importSheet
        objectName: "importSheet"
        model: shell.importModel
    }

    Drawer {
        id: drawer
        objectName: "drawer"
        width: Math.min(320, shell.width * 0.85)
        height: shell.height
        background: Rectangle { color: SoftTheme.surface }

        Column {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4

            SoftText {
                leftPadding: 16
                topPadding: 12
                bottomPadding: 12
                text: "KELN VPN"
                font.pixelSize: 20
                font.bold: true
            }
            Repeater {
                model: shell.sections
                delegate: AbstractButton {
                    id: entry
                    required property var modelData
                    readonly property bool selected: shell.pageKey === modelData.key
                    objectName: "entry:" + modelData.key
                    width: parent.width
                    height: 52
                    Accessible.name: modelData.label
                    background: Rectangle {
                        radius: 26
                        color: entry.selected ? SoftTheme.secondaryContainer
                             : entry.hovered ? Qt.rgba(SoftTheme.surfaceText.r, SoftTheme.surfaceText.g, SoftTheme.surfaceText.b, 0.05)
                             : "transparent"
                    }
                    contentItem: Row {
                        leftPadding: 16
                        spacing: 14
                        SoftIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData.icon
                            color: entry.selected ? SoftTheme.secondaryContainerText : SoftTheme.surfaceVariantText
                        }
                        SoftText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.label
                            font.bold: entry.selected
                        }
                    }
                    onClicked: {
                        drawer.close()
                        shell.appState.section = modelData.key
                    }
                }
            }
            Item { width: 1; height: 16 }
            SoftText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "v3.1.4-soft.11"
                font.pixelSize: 12
                color: SoftTheme.surfaceVariantText
            }
        }
    }
}

import QtQuick
import QtQuick.Controls

// The profiles screen: one virtualised list of the category's locations,
// with the server-list card and the chips above it and the user's
// subscriptions below. Every text comes from the model.
ListView {
    id: page

    required property QtObject profiles

    property var pendingRemoval: null
    // Built on the first removal asked: the first frame has no use for it.
    property Dialog removeDialog: null

    function askRemoval(id) {
        pendingRemoval = id
        if (!removeDialog)
            removeDialog = removeDialogComponent.createObject(page)
        removeDialog.open()
    }

    clip: true
    spacing: 10
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    leftMargin: SoftTheme.pageMargin
    rightMargin: SoftTheme.pageMargin
    topMargin: SoftTheme.pageMargin
    bottomMargin: SoftTheme.pageMargin
    // Only what is on screen is built; a few screens more are kept ready.
    cacheBuffer: 800
    reuseItems: true

    model: page.profiles.locations

    Component.onCompleted: page.profiles.open()

    Connections {
        target: page.profiles
        function onNotice(text) { SoftNotice.show(text) }
    }

    readonly property real contentColumnWidth: width - leftMargin - rightMargin

    header: Column {
        width: page.contentColumnWidth
        spacing: 14
        bottomPadding: 10

        SoftHeading { title: "Профили"; subtitle: "Выберите свой способ подключения"; bottomPadding: 10 }

        // Cards hidden in the current state are not built at all.
        Loader {
            objectName: "serverListCard"
            width: parent.width
            active: page.profiles.hasSubscriptions
            visible: active
            sourceComponent: SoftCard {
                Column {
                    width: parent.width
                    spacing: 12
                    Item {
                        width: parent.width
                        height: refreshAll.implicitHeight
                        SoftText { anchors.verticalCenter: parent.verticalCenter; text: "Список серверов"; font.pixelSize: 16; font.bold: true }
                        SoftTextButton {
                            id: refreshAll
                            objectName: "refreshAllButton"
                            anchors.right: parent.right
                            text: "Обновить"
                            iconName: page.profiles.refreshing ? "" : "refresh"
                            enabled: !page.profiles.refreshing
                            onClicked: page.profiles.refreshAll()
                            SoftBusyIndicator {
                                objectName: "refreshRing"
                                visible: page.profiles.refreshing
                                width: 18; height: 18
                                anchors.verticalCenter: parent.verticalCenter
                                x: 6
                            }
                        }
                    }
                    SoftSwitchRow {
                        objectName: "autoRefreshSwitch"
                        width: parent.width
                        label: "Автообновление"
                        subtitle: "При открытии и каждые 30 минут"
                        checked: page.profiles.autoRefresh
                        onToggled: (value) => page.profiles.autoRefresh = value
                    }
                    SoftText {
                        objectName: "refreshSummary"
                        width: parent.width
                        visible: text !== ""
                        text: page.profiles.summary
                        font.pixelSize: 12
                        color: SoftTheme.surfaceVariantText
                    }
                }
            }
        }

        Row {
            spacing: 8
            Repeater {
                model: ["Запасные", "Wi-Fi", "Мои"]
                delegate: SoftChip {
                    required property string modelData
                    required property int index
                    objectName: "chip:" + index
                    text: modelData
                    selected: page.profiles.category === index
                    onClicked: page.profiles.category = index
                }
            }
        }

        Loader {
            objectName: "autoSelectCard"
            width: parent.width
            active: page.profiles.category === 0
            visible: active
            sourceComponent: SoftCard {
                tappable: true
                onTapped: page.profiles.selectAutomatically()
                Item {
                    width: parent.width
                    height: 44
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        SoftText { text: "Автовыбор"; font.pixelSize: 16; font.bold: true }
                        SoftText { text: "Подберём работающий маршрут"; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
                    }
                    SoftIcon { name: "chevron"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }

        Loader {
            objectName: "emptyCard"
            width: parent.width
            active: page.profiles.emptyText !== ""
            visible: active
            sourceComponent: SoftCard {
                SoftText { width: parent.width; text: page.profiles.emptyText; color: SoftTheme.surfaceVariantText }
            }
        }
    }

    delegate: SoftCard {
        id: card
        required property int index
        required property string title
        required property string subtitle
        required property string icon
        required property int number
        required property string countryCode
        required property bool selected
        objectName: "location:" + index
        width: page.contentColumnWidth
        // A list lays out by height; the card's own follows its content late.
        height: 72
        highlighted: selected
        tappable: true
        onTapped: page.profiles.select(index)
        Item {
            width: parent.width
            height: Math.max(40, texts.implicitHeight)
            SoftProfileIcon {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                kind: card.icon
                number: card.number
                countryCode: card.countryCode
            }
            Column {
                id: texts
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: mark.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                SoftText { width: parent.width; text: card.title; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; maximumLineCount: 2 }
                SoftText { width: parent.width; text: card.subtitle; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
            }
            SoftIcon {
                id: mark
                objectName: "mark"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: card.selected ? "check" : "circle"
                color: card.selected ? SoftTheme.primary : SoftTheme.outline
            }
        }
    }

    footer: Loader {
        width: page.contentColumnWidth
        active: page.profiles.category === 2 && page.profiles.hasSubscriptions
        visible: active
        sourceComponent: Column {
            spacing: 10
            topPadding: 14

            SoftText { text: "Подписки"; font.pixelSize: 20; font.bold: true }
            Repeater {
                model: page.profiles.subscriptions
                delegate: SoftCard {
                    required property var modelData
                    required property int index
                    objectName: "subscription:" + index
                    width: parent.width
                    Column {
                        width: parent.width
                        spacing: 6
                        SoftText { width: parent.width; text: modelData.name; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; maximumLineCount: 2 }
                        SoftText { text: modelData.line; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
                        Row {
                            spacing: 8
                            SoftTextButton {
                                objectName: "refreshSubscription"
                                text: "Обновить"
                                iconName: "refresh"
                                enabled: !page.profiles.busy
                                onClicked: page.profiles.refreshSubscription(modelData.id)
                            }
                            SoftTextButton {
                                objectName: "removeSubscription"
                                text: "Удалить"
                                iconName: "delete"
                                enabled: !page.profiles.busy
                                onClicked: page.askRemoval(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: removeDialogComponent
        Dialog {
            id: removeDialog
            objectName: "removeDialog"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(400, page.width - 32)
            modal: true
            title: "Удалить подписку?"
            background: Rectangle { color: SoftTheme.surface; radius: 20 }
            header: SoftText { text: removeDialog.title; font.pixelSize: 20; font.bold: true; padding: 20; bottomPadding: 0 }
            contentItem: SoftText { text: "Её профили будут удалены из приложения."; color: SoftTheme.surfaceVariantText }
            footer: Row {
                layoutDirection: Qt.RightToLeft
                padding: 12
                spacing: 8
                SoftTextButton { objectName: "confirmRemove"; text: "Удалить"; onClicked: removeDialog.accept() }
                SoftTextButton { objectName: "cancelRemove"; text: "Отмена"; onClicked: removeDialog.reject() }
            }
            onAccepted: page.profiles.removeSubscription(page.pendingRemoval)
            onClosed: page.pendingRemoval = null
        }
    }
}

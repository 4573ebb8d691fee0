import QtQuick
import QtQuick.Controls

// Routing and local-network access.
SoftPage {
    id: page

    required property QtObject model

    Connections {
        target: page.model
        function onNotice(text) { SoftNotice.show(text) }
    }

    SoftHeading { title: "Защита"; subtitle: "Настройки маршрута и сети" }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 8
            SoftText { text: "Маршрутизация"; font.pixelSize: 16; font.bold: true }
            Repeater {
                model: page.model.modes
                delegate: RadioButton {
                    required property var modelData
                    objectName: "mode:" + modelData.key
                    width: parent.width
                    checked: page.model.mode === modelData.key
                    text: modelData.title
                    contentItem: SoftText { leftPadding: parent.indicator.width + 8; text: parent.text; verticalAlignment: Text.AlignVCenter }
                    onClicked: {
                        checked = Qt.binding(function() { return page.model.mode === modelData.key })
                        page.model.chooseMode(modelData.key)
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: SoftTheme.outlineVariant }
            SoftSwitchRow {
                objectName: "lanSwitch"
                width: parent.width
                label: "Локальная сеть напрямую"
                subtitle: "Доступ к роутеру и домашним устройствам"
                checked: page.model.lanAccess
                onToggled: (value) => page.model.setLanAccess(value)
            }
        }
    }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 10
            SoftText { text: "Соединения без VPN"; font.pixelSize: 16; font.bold: true }
            SoftText {
                width: parent.width
                text: "В настройках Android можно включить постоянный VPN и блокировку соединений без него."
                color: SoftTheme.surfaceVariantText
            }
            SoftTextButton { objectName: "androidSettings"; text: "Настройки Android"; onClicked: page.model.openAndroidSettings() }
        }
    }
}

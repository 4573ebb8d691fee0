import QtQuick

// Appearance, reduced motion, automatic connection and the report.
SoftPage {
    id: page

    required property QtObject model

    Connections {
        target: page.model
        function onNotice(text) { SoftNotice.show(text) }
    }

    SoftHeading { title: "Настройки" }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 12
            SoftText { text: "Оформление"; font.pixelSize: 16; font.bold: true }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: [{ key: "system", label: "Как в системе" }, { key: "light", label: "Светлое" }, { key: "dark", label: "Тёмное" }]
                    delegate: SoftChip {
                        id: chip
                        required property var modelData
                        objectName: "theme:" + modelData.key
                        text: modelData.label
                        selected: page.model.theme === modelData.key
                        onClicked: {
                            const reveal = SoftThemeSwitch.reveal
                            if (!reveal) {
                                page.model.chooseTheme(modelData.key)
                                return
                            }
                            reveal.change(modelData.key, SoftThemeSwitch.buttonCentre(chip),
                                          function(ok) { if (!ok) SoftNotice.show("Не удалось сохранить тему") })
                        }
                    }
                }
            }
            SoftSwitchRow {
                objectName: "reduceMotionSwitch"
                width: parent.width
                label: "Меньше движения"
                subtitle: "Отключить анимации переходов"
                checked: page.model.reduceMotion
                onToggled: (value) => page.model.setReduceMotion(value)
            }
        }
    }

    SoftCard {
        width: parent.width
        SoftSwitchRow {
            objectName: "autoConnectSwitch"
            width: parent.width
            label: "Автоподключение"
            subtitle: "При запуске приложения"
            checked: page.model.autoConnect
            onToggled: (value) => page.model.setAutoConnect(value)
        }
    }

    SoftCard {
        objectName: "securityCard"
        width: parent.width
        tappable: true
        onTapped: page.model.openSecurity()
        Item {
            width: parent.width
            height: 32
            SoftText { anchors.verticalCenter: parent.verticalCenter; text: "Защита и маршрутизация"; font.pixelSize: 16; font.bold: true }
            SoftIcon { name: "chevron"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 10
            SoftText { text: "Диагностика"; font.pixelSize: 16; font.bold: true }
            SoftText { width: parent.width; text: "Отчёт о подключениях без ключей и адресов серверов."; color: SoftTheme.surfaceVariantText }
            SoftTextButton { objectName: "copyReport"; text: "Скопировать отчёт"; onClicked: page.model.copyReport() }
        }
    }

    SoftText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: page.model.footer
        font.pixelSize: 12
        color: SoftTheme.surfaceVariantText
    }
}

import QtQuick
import QtQuick.Controls

// The KELN ID account: status, the two ways to pay, the balance, the
// devices with revocation, sign-in and sign-out. Everything follows the
// account model; while it is busy every action waits except "Отменить вход".
Column {
    id: panel

    required property QtObject model
    readonly property bool idle: !model.busy
    // The device the open revoke dialog is about.
    property var pendingRevoke: null

    width: parent ? parent.width : implicitWidth
    spacing: 14

    SoftHeading { title: "Подписка KELN VPN"; subtitle: "Один аккаунт. Все ваши устройства." }

    SoftCard {
        objectName: "accountCard"
        width: parent.width
        Column {
            width: parent.width
            spacing: 8

            SoftText {
                objectName: "accountTitle"
                width: parent.width
                text: panel.model.title
                font.pixelSize: 20
                font.bold: true
            }
            SoftText {
                objectName: "statusLine"
                width: parent.width
                visible: text !== ""
                text: panel.model.statusLine
            }
            SoftText {
                objectName: "untilLine"
                width: parent.width
                visible: text !== ""
                text: panel.model.untilLine
                color: SoftTheme.surfaceVariantText
            }
            TextEdit {
                objectName: "kelnId"
                width: parent.width
                visible: text !== ""
                text: panel.model.kelnId
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: SoftTheme.surfaceVariantText
                selectionColor: SoftTheme.primary
                selectedTextColor: SoftTheme.primaryText
                font.family: SoftTheme.fontFamily
                font.pixelSize: 13
            }
            Item { width: 1; height: 4 }
            SoftOutlinedButton {
                objectName: "refreshButton"
                visible: panel.model.signedIn
                text: "Обновить состояние"
                enabled: panel.idle
                onClicked: panel.model.refresh()
            }
            SoftFilledButton {
                objectName: "signInButton"
                visible: !panel.model.signedIn
                text: panel.model.signInLabel
                enabled: panel.idle
                onClicked: panel.model.signIn()
            }
            SoftTextButton {
                objectName: "cancelSignInButton"
                visible: panel.model.signInWaiting
                text: "Отменить вход"
                onClicked: panel.model.cancelSignIn()
            }
        }
    }

    SoftCardPayment {
        objectName: "cardPayment"
        width: parent.width
        visible: panel.model.cardVisible
        model: panel.model
    }

    SoftCard {
        objectName: "chainOffer"
        width: parent.width
        visible: panel.model.chainVisible
        Column {
            width: parent.width
            spacing: 8

            SoftText { width: parent.width; text: "Один месяц"; font.pixelSize: 18; font.bold: true }
            SoftText {
                objectName: "chainPrice"
                width: parent.width
                text: panel.model.chainPrice
                font.pixelSize: 24
                font.bold: true
                color: SoftTheme.primary
            }
            SoftText { width: parent.width; text: "2 устройства · Все профили KELN VPN" }
            SoftText {
                width: parent.width
                text: "Оплата через KELN Chain в USDT. Продление по вашему запросу."
                color: SoftTheme.surfaceVariantText
            }
            SoftLegalLinks {
                model: panel.model.legalLinks
                onOpened: (index) => panel.model.openLegal(index)
            }
            Column {
                width: parent.width
                spacing: 8
                visible: panel.model.signedIn

                SoftText {
                    width: parent.width
                    text: "В KELN Chain используйте этот же KELN ID."
                    color: SoftTheme.surfaceVariantText
                }
                SoftText {
                    objectName: "balanceLine"
                    width: parent.width
                    text: panel.model.balanceLine
                    font.bold: true
                }
                SoftFilledButton {
                    objectName: "payChainButton"
                    text: panel.model.chainPayLabel
                    enabled: panel.idle
                    onClicked: panel.model.payChain()
                }
                SoftText {
                    objectName: "chainWaiting"
                    width: parent.width
                    visible: panel.model.chainWaiting
                    text: "Ожидаем подтверждение оплаты. Статус обновится автоматически."
                    color: SoftTheme.primary
                }
            }
        }
    }

    SoftCard {
        objectName: "devicesCard"
        width: parent.width
        visible: panel.model.signedIn
        Column {
            width: parent.width
            spacing: 10

            SoftText {
                objectName: "devicesTitle"
                width: parent.width
                text: panel.model.devicesTitle
                font.pixelSize: 18
                font.bold: true
            }
            Repeater {
                model: panel.model.devices
                delegate: Item {
                    id: row
                    required property var modelData
                    width: parent.width
                    implicitHeight: Math.max(texts.implicitHeight, revoke.height)

                    Column {
                        id: texts
                        anchors.left: parent.left
                        anchors.right: revoke.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        SoftText { width: parent.width; text: row.modelData.name; font.pixelSize: 15 }
                        SoftText {
                            width: parent.width
                            text: row.modelData.detail
                            font.pixelSize: 12
                            color: SoftTheme.surfaceVariantText
                        }
                    }
                    SoftRoundButton {
                        id: revoke
                        objectName: "revokeButton:" + row.modelData.id
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        diameter: 40
                        iconName: "block"
                        tooltip: "Отозвать доступ"
                        enabled: panel.idle
                        onClicked: {
                            panel.pendingRevoke = row.modelData
                            revokeDialog.open()
                        }
                    }
                }
            }
        }
    }

    SoftTextButton {
        objectName: "signOutButton"
        visible: panel.model.signedIn
        text: "Выйти из KELN ID"
        enabled: panel.idle
        onClicked: panel.model.signOut()
    }

    SoftCard {
        objectName: "messageCard"
        width: parent.width
        visible: panel.model.message !== ""
        SoftText { width: parent.width; text: panel.model.message }
    }

    SoftText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Добавление и использование сторонних подписок бесплатно."
        font.pixelSize: 12
        color: SoftTheme.surfaceVariantText
    }

    SoftBusyIndicator {
        objectName: "accountLoading"
        anchors.horizontalCenter: parent.horizontalCenter
        size: 22
        visible: panel.model.loading
    }

    Dialog {
        id: revokeDialog
        objectName: "revokeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(400, panel.width - 32)
        modal: true
        title: "Отозвать доступ?"
        background: Rectangle { color: SoftTheme.surface; radius: 20 }
        header: SoftText { text: revokeDialog.title; font.pixelSize: 20; font.bold: true; padding: 20; bottomPadding: 0 }
        contentItem: SoftText {
            objectName: "revokeText"
            text: panel.pendingRevoke ? panel.pendingRevoke.revokeText : ""
            color: SoftTheme.surfaceVariantText
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            padding: 12
            spacing: 8
            SoftTextButton { objectName: "confirmRevoke"; text: "Отозвать"; onClicked: revokeDialog.accept() }
            SoftTextButton { objectName: "cancelRevoke"; text: "Отмена"; onClicked: revokeDialog.reject() }
        }
        onAccepted: panel.model.revokeDevice(panel.pendingRevoke.id)
        onClosed: panel.pendingRevoke = null
    }
}

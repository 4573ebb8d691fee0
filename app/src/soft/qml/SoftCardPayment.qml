import QtQuick

// Paying in roubles by card or the fast payment system: one button per plan.
SoftCard {
    id: card

    required property QtObject model

    Column {
        width: parent.width
        spacing: 10

        SoftText { width: parent.width; text: "Карта или СБП"; font.pixelSize: 18; font.bold: true }
        SoftText {
            width: parent.width
            text: "Оплата в рублях через Platega. Срок прибавится к оставшемуся."
            color: SoftTheme.surfaceVariantText
        }
        Repeater {
            model: card.model.cardPlans
            delegate: SoftOutlinedButton {
                required property var modelData
                objectName: "cardPlan:" + modelData.id
                width: parent.width
                text: modelData.label
                enabled: !card.model.busy
                onClicked: card.model.payCard(modelData.id)
            }
        }
        SoftText {
            objectName: "cardWaiting"
            width: parent.width
            visible: card.model.cardWaiting
            text: "Ожидаем подтверждение оплаты. Статус обновится автоматически."
            color: SoftTheme.primary
        }
        SoftText {
            width: parent.width
            text: "Оплачивая, вы принимаете условия соглашения. Автопродления нет."
            font.pixelSize: 12
            color: SoftTheme.surfaceVariantText
        }
        SoftLegalLinks {
            model: card.model.legalLinks
            onOpened: (index) => card.model.openLegal(index)
        }
    }
}

import QtQuick

// The support chat in the messenger; when it cannot be opened, a notice
// names the other ways to write.
SoftCard {
    id: card

    required property QtObject model

    Connections {
        target: card.model
        function onNotice(text) { SoftNotice.show(text, 4000) }
    }

    Column {
        width: parent.width
        spacing: 10

        SoftText { width: parent.width; text: "Связь с поддержкой"; font.pixelSize: 18; font.bold: true }
        SoftText {
            width: parent.width
            text: "Напишите в Telegram-бота: опишите проблему, можно приложить скриншот. Ответ придёт туда же."
            color: SoftTheme.surfaceVariantText
        }
        SoftFilledButton {
            objectName: "supportButton"
            text: "Написать в поддержку"
            onClicked: card.model.openSupport()
        }
        SoftText {
            objectName: "codeWord"
            width: parent.width
            text: card.model.codeWordLine
            font.pixelSize: 12
            color: SoftTheme.surfaceVariantText
        }
    }
}

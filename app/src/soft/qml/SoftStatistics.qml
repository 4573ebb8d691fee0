import QtQuick

// The live traffic of the current connection.
SoftPage {
    id: page

    required property QtObject model

    SoftHeading { title: "Статистика"; subtitle: "Данные текущего подключения" }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 8
            SoftText { text: "СКОРОСТЬ СЕЙЧАС"; font.pixelSize: 11; font.letterSpacing: 1.5; color: SoftTheme.surfaceVariantText }
            SoftText { objectName: "rateNow"; text: page.model.rateText; font.pixelSize: 32; font.bold: true }
            SoftTrafficChart { objectName: "chart"; width: parent.width; height: 145; model: page.model }
            SoftText { text: "Последние 60 измерений · Мбит/с"; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
        }
    }

    Row {
        width: parent.width
        spacing: 14
        SoftMetric { objectName: "download"; width: (parent.width - parent.spacing) / 2; label: "Загрузка"; icon: "arrowDown"; value: page.model.downloadText }
        SoftMetric { objectName: "upload"; width: (parent.width - parent.spacing) / 2; label: "Отдача"; icon: "arrowUp"; value: page.model.uploadText }
    }
    Row {
        width: parent.width
        spacing: 14
        SoftMetric { objectName: "received"; width: (parent.width - parent.spacing) / 2; label: "Получено"; value: page.model.receivedText }
        SoftMetric { objectName: "sent"; width: (parent.width - parent.spacing) / 2; label: "Отправлено"; value: page.model.sentText }
    }
    SoftMetric { objectName: "time"; width: parent.width; label: "Время подключения"; value: page.model.timeText }

    SoftText {
        width: parent.width
        text: "Счётчики обнуляются при новом подключении. Скорость рассчитана по изменению объёма трафика."
        font.pixelSize: 12
        color: SoftTheme.surfaceVariantText
    }
}

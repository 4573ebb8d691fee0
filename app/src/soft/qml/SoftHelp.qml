import QtQuick

// "Помощь": the support card and how to choose a profile.
SoftPage {
    id: page

    required property QtObject model

    SoftHeading { title: "Помощь" }

    SoftSupportCard { objectName: "supportCard"; width: parent.width; model: page.model }

    SoftCard {
        width: parent.width
        Column {
            width: parent.width
            spacing: 10
            SoftText { width: parent.width; text: "Как выбрать профиль"; font.pixelSize: 18; font.bold: true }
            SoftText {
                width: parent.width
                text: "«Wi-Fi» — основные маршруты. «Запасные» — дополнительные входы через HTTPS, если основной маршрут в вашей сети работает нестабильно."
            }
            SoftText {
                width: parent.width
                text: "При ручном выборе профиль остаётся включённым. Если он не подключается, выберите другой. Автовыбор ищет маршрут с передачей данных."
            }
            SoftText {
                width: parent.width
                text: "Для своей подписки нажмите +. Поддерживаются ссылки, буфер обмена и файлы конфигурации."
            }
        }
    }
}

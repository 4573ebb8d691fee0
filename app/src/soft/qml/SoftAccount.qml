import QtQuick

// "Подписка и оплата": the page around the account panel.
SoftPage {
    id: page
    required property QtObject model
    SoftAccountPanel { objectName: "accountPanel"; model: page.model }
}

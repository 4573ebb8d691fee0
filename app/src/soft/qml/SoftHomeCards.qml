import QtQuick

// The cards under the power button, in their fixed order.
Column {
    id: cards

    required property QtObject appState
    required property QtObject home

    spacing: 14

    SoftCard {
        objectName: "invitationCard"
        width: parent.width
        visible: cards.home.invitationVisible
        Column {
            width: parent.width
            spacing: 10
            SoftText { text: "Серверы KELN VPN"; font.pixelSize: 18; font.bold: true }
            SoftText {
                width: parent.width
                color: SoftTheme.surfaceVariantText
                text: "Войдите с аккаунтом KELN ID, чтобы получить серверы KELN VPN. Свои подписки можно добавить кнопкой +."
            }
            SoftFilledButton {
                text: "Открыть подписку"
                onClicked: cards.appState.section = "subscription"
            }
        }
    }

    SoftCard {
        objectName: "profileCard"
        width: parent.width
        highlighted: true
        tappable: true
        onTapped: cards.home.openProfiles()
        Item {
            width: parent.width
            height: Math.max(44, profileText.implicitHeight)
            SoftProfileIcon {
                id: badge
                objectName: "profileIcon"
                width: 44; height: 44; radius: 14
                anchors.verticalCenter: parent.verticalCenter
                kind: cards.home.profileIcon
                number: cards.home.profileNumber
                countryCode: cards.home.profileCountryCode
            }
            Column {
                id: profileText
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                SoftText { text: "Выбранный профиль"; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
                SoftText {
                    objectName: "profileTitle"
                    width: parent.width
                    text: cards.home.profileTitle
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
            SoftIcon { id: chevron; name: "chevron"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Row {
        width: parent.width
        spacing: 14
        SoftMetric {
            objectName: "speedMetric"
            width: (parent.width - parent.spacing) / 2
            label: "Скорость"
            icon: "speed"
            value: cards.home.rateText
        }
        SoftMetric {
            objectName: "transferredMetric"
            width: (parent.width - parent.spacing) / 2
            label: "Передано"
            icon: "upDown"
            value: cards.home.transferredText
        }
    }

    SoftTextButton {
        text: "Статистика подключения"
        iconName: "insights"
        onClicked: cards.appState.section = "statistics"
    }

    SoftCard {
        objectName: "failureCard"
        width: parent.width
        visible: cards.appState.lastError !== "" && cards.appState.status === "disconnected"
        Column {
            width: parent.width
            spacing: 8
            Row {
                spacing: 8
                SoftIcon { name: "error"; color: SoftTheme.error }
                SoftText { text: "Не удалось запустить VPN"; font.bold: true; font.pixelSize: 16 }
            }
            SoftText {
                width: parent.width
                color: SoftTheme.surfaceVariantText
                text: "Повторите подключение или выберите другой профиль."
            }
            SoftTextButton {
                text: "Открыть диагностику"
                onClicked: cards.appState.section = "settings"
            }
        }
    }
}

import QtQuick

// Finished connections, newest first.
SoftPage {
    id: page

    required property QtObject model

    SoftHeading { title: "История" }

    SoftCard {
        objectName: "historyEmpty"
        width: parent.width
        visible: page.model.entries.length === 0
        SoftText { width: parent.width; text: "Здесь появятся завершённые подключения"; color: SoftTheme.surfaceVariantText }
    }

    Repeater {
        model: page.model.entries
        delegate: SoftCard {
            required property var modelData
            required property int index
            objectName: "session:" + index
            width: page.width - 2 * SoftTheme.pageMargin
            Column {
                width: parent.width
                spacing: 4
                SoftText { width: parent.width; text: modelData.title; font.pixelSize: 15; font.bold: true }
                SoftText { width: parent.width; text: modelData.detail; font.pixelSize: 13; color: SoftTheme.surfaceVariantText }
            }
        }
    }
}

import QtQuick

SoftCard {
    id: metric

    property string label
    property string value
    property string icon

    Column {
        width: parent.width
        spacing: 8
        Row {
            spacing: 6
            SoftIcon { name: metric.icon; size: 16; visible: metric.icon !== "" }
            SoftText {
                text: metric.label
                font.pixelSize: 12
                color: SoftTheme.surfaceVariantText
            }
        }
        SoftText {
            objectName: "metricValue"
            width: parent.width
            text: metric.value
            font.pixelSize: 20
            font.bold: true
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}

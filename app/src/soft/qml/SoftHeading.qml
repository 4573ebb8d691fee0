import QtQuick

Column {
    property string title
    property string subtitle

    width: parent ? parent.width : implicitWidth
    spacing: 6
    bottomPadding: 24

    SoftText {
        width: parent.width
        text: parent.title
        font.pixelSize: 28
        font.bold: true
    }
    SoftText {
        width: parent.width
        visible: text !== ""
        text: parent.subtitle
        color: SoftTheme.surfaceVariantText
    }
}

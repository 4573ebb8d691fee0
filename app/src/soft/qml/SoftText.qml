import QtQuick

Text {
    color: SoftTheme.surfaceText
    font.family: SoftTheme.fontFamily
    font.pixelSize: 14
    wrapMode: Text.Wrap
}

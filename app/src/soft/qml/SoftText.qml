import QtQuick

Text {
    color: SoftTheme.onSurface
    font.family: SoftTheme.fontFamily
    font.pixelSize: 14
    wrapMode: Text.Wrap
}

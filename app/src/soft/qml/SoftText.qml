import QtQuick

Text {
    color: SoftTheme.surfaceText
    font.family: SoftTheme.fontFamily
    font.pixelSize: 14
    wrapMode: Text.Wrap
    // Names from providers and files are shown as they are, never as markup.
    textFormat: Text.PlainText
}

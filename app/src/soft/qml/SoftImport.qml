import QtQuick
import QtQuick.Controls

// The import sheet, modal from the bottom: a name, a subscription address,
// links or a WireGuard file's text; everything it decides is the model's.
Drawer {
    id: sheet

    required property QtObject model

    edge: Qt.BottomEdge
    modal: true
    width: parent ? Math.min(parent.width, 720) : 720
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(column.implicitHeight + 48, parent ? parent.height - 24 : 640)
    background: Rectangle { color: SoftTheme.surface; radius: 24 }

    // Opens a fresh sheet; a drop opens it filled in instead.
    function openEmpty() {
        model.reset()
        open()
    }
    function openDropped(text, urls) {
        model.fillDropped(text, urls)
        open()
    }
    onClosed: model.reset()

    Connections {
        target: sheet.model
        function onImported(notice) {
            SoftNotice.show(notice)
            sheet.close()
        }
    }

    // By address rather than by type, so the picker's platform module loads
    // on first use instead of with the sheet.
    Loader {
        id: fileDialog
        objectName: "importFileDialog"
        active: false
        source: "SoftImportFileDialog.qml"
        function open() {
            active = true
            item.open()
        }
        Connections {
            target: fileDialog.item
            function onAccepted() { sheet.model.importFile(fileDialog.item.file) }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            SoftHeading { title: "Добавить подписку"; subtitle: "Ваши профили. В одном месте." }

            SoftText { text: "Название"; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
            TextField {
                id: nameField
                objectName: "importName"
                width: parent.width
                placeholderText: "Моя подписка"
                maximumLength: 80
                enabled: !sheet.model.busy
                text: sheet.model.name
                onTextEdited: sheet.model.name = text
                inputMethodHints: Qt.ImhNoPredictiveText
                color: SoftTheme.surfaceText
                placeholderTextColor: SoftTheme.surfaceVariantText
                font.family: SoftTheme.fontFamily
                background: Rectangle { radius: 12; color: SoftTheme.surfaceContainer; border.color: nameField.activeFocus ? SoftTheme.primary : SoftTheme.outline }
            }

            SoftText { text: "Ссылка или конфигурация"; font.pixelSize: 12; color: SoftTheme.surfaceVariantText }
            ScrollView {
                width: parent.width
                // Three visible lines; more scroll.
                height: linkField.font.pixelSize * 3 * 1.4 + linkField.topPadding + linkField.bottomPadding
                TextArea {
                    id: linkField
                    objectName: "importText"
                    placeholderText: "https://… или vless://…"
                    enabled: !sheet.model.busy
                    text: sheet.model.text
                    onTextChanged: if (text !== sheet.model.text) sheet.model.text = text
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                    color: SoftTheme.surfaceText
                    placeholderTextColor: SoftTheme.surfaceVariantText
                    font.family: SoftTheme.fontFamily
                    background: Rectangle { radius: 12; color: SoftTheme.surfaceContainer; border.color: linkField.activeFocus ? SoftTheme.primary : SoftTheme.outline }
                }
            }

            Row {
                spacing: 8
                SoftTextButton {
                    objectName: "pasteButton"
                    text: "Из буфера"
                    iconName: "paste"
                    enabled: !sheet.model.busy
                    onClicked: sheet.model.paste()
                }
                SoftTextButton {
                    objectName: "fileButton"
                    text: "Из файла"
                    iconName: "file"
                    enabled: !sheet.model.busy
                    onClicked: fileDialog.open()
                }
            }

            SoftText {
                objectName: "importError"
                width: parent.width
                visible: text !== ""
                text: sheet.model.error
                color: SoftTheme.error
            }

            SoftFilledButton {
                objectName: "addButton"
                width: parent.width
                text: sheet.model.busy ? "Добавляем…" : "Добавить"
                enabled: !sheet.model.busy
                onClicked: sheet.model.submit()
            }

            SoftText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Импорт сторонних подписок бесплатный"
                font.pixelSize: 12
                color: SoftTheme.surfaceVariantText
            }
        }
    }
}

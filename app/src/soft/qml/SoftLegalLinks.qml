import QtQuick

// The four legal pages of the maker's site in one wrapping row.
Flow {
    id: links

    // Each: caption, address.
    property var model: []
    signal opened(int index)

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Repeater {
        model: links.model
        delegate: SoftTextButton {
            required property var modelData
            required property int index
            objectName: "legal:" + modelData.caption
            text: modelData.caption
            onClicked: links.opened(index)
        }
    }
}

import QtQuick

// The yardstick: a plain list of as many one-line items.
ListView {
    required property int count
    model: count
    delegate: Text { width: ListView.view.width; height: 56; text: "Location " + index }
}

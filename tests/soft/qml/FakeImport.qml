import QtQuick

// Stands in for the import sheet's model: records what the sheet asks.
QtObject {
    property string name: ""
    property string text: ""
    property bool busy: false
    property string error: ""
    property int resets: 0
    property int submits: 0
    property var dropped: null
    signal imported(string notice)
    function reset() { resets += 1; name = ""; text = ""; error = "" }
    function paste() {}
    function submit() { submits += 1 }
    function importFile(file) {}
    function fillDropped(droppedText, urls) { dropped = droppedText; text = droppedText }
}

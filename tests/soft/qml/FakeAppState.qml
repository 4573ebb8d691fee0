import QtQuick

// Stands in for the application state: the properties and the one
// operation the screens use.
QtObject {
    property string status: "disconnected"
    property string sessionLabel: "00:00:00"
    property string lastError: ""
    property string section: "home"
    property int profileCategory: 0
    property int toggles: 0
    function toggleConnection() { toggles += 1 }
}

import QtQuick

Rectangle {
    color: "#080E0B"
    Text { anchors.centerIn: parent; text: "KELN VPN"; color: "white" }
}

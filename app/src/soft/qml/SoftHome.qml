import QtQuick
import QtQuick.Controls

// The connection screen: the power button and the cards, side by side on a
// wide page, one below the other on a narrow one.
Item {
    id: screen

    required property QtObject appState
    required property QtObject home

    readonly property bool wide: width >= 820

    component HeaderLine: Item {
        implicitHeight: 42
        SoftText {
            anchors.centerIn: parent
            text: "Ваше пространство свободы"
            color: SoftTheme.surfaceVariantText
        }
        SoftThemeToggle {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component Power: SoftPowerButton {
        objectName: "powerButton"
        status: screen.appState.status
        label: screen.appState.sessionLabel
        onTapped: screen.appState.toggleConnection()
    }

    Loader {
        anchors.fill: parent
        sourceComponent: screen.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        Row {
            objectName: "wideLayout"
            readonly property real columnWidth: (width - spacing) / 11
            spacing: 24

            Item {
                width: parent.columnWidth * 5
                height: parent.height
                HeaderLine {
                    id: header
                    x: SoftTheme.pageMargin
                    y: SoftTheme.pageMargin
                    width: parent.width - 2 * SoftTheme.pageMargin
                }
                Item {
                    anchors.top: header.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    Power {
                        anchors.centerIn: parent
                        size: Math.max(200, Math.min(278, screen.height - 140))
                    }
                }
            }
            SoftPage {
                width: parent.columnWidth * 6
                height: parent.height
                SoftHomeCards {
                    width: parent.width
                    appState: screen.appState
                    home: screen.home
                }
            }
        }
    }

    Component {
        id: narrowLayout
        SoftPage {
            objectName: "narrowLayout"
            HeaderLine { width: parent.width }
            Item {
                width: parent.width
                height: power.height + 16
                Power {
                    id: power
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: Math.max(218, Math.min(278, screen.width - 100))
                }
            }
            SoftHomeCards {
                width: parent.width
                appState: screen.appState
                home: screen.home
            }
        }
    }
}

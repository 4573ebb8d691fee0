import QtQuick
import QtQuick.Shapes

// A line icon drawn from a 24 × 24 outline, in any colour.
Item {
    id: icon

    property string name
    property color color: SoftTheme.surfaceVariantText
    property real size: SoftTheme.iconSize
    property real strokeWidth: 2

    readonly property var outlines: ({
        "power": "M12 3v8 M7.05 6.05a7 7 0 1 0 9.9 0",
        "globe": "M12 3a9 9 0 1 0 0.01 0 M3 12h18 M12 3c3.5 3.5 3.5 14.5 0 18 M12 3c-3.5 3.5-3.5 14.5 0 18",
        "barChart": "M5 20v-8 M12 20v-15 M19 20v-5",
        "person": "M12 12a4 4 0 1 0 0.01 0 M4.5 20.5c1.4-3.8 4.3-5.5 7.5-5.5s6.1 1.7 7.5 5.5",
        "shield": "M12 3l7 3v5.5c0 4.5-2.9 7.8-7 9.5c-4.1-1.7-7-5-7-9.5v-5.5z",
        "history": "M3.5 12a8.5 8.5 0 1 0 2.6-6.1 M3.5 4v4.5h4.5 M12 7.5v4.5l3 2",
        "sliders": "M4 7h9 M17 7h3 M15 5v4 M4 17h3 M11 17h9 M9 15v4",
        "help": "M12 3a9 9 0 1 0 0.01 0 M9.5 9.5a2.5 2.5 0 1 1 3.6 2.2c-0.7 0.4-1.1 1-1.1 1.8v0.5 M12 17v0.5",
        "menu": "M4 7h16 M4 12h16 M4 17h16",
        "plus": "M12 5v14 M5 12h14",
        "speed": "M4 17a8 8 0 1 1 16 0 M12 17l4-5",
        "upDown": "M8 20v-16 M4.5 7.5l3.5-3.5l3.5 3.5 M16 4v16 M12.5 16.5l3.5 3.5l3.5-3.5",
        "insights": "M3 17l6-6l4 4l8-8 M15 7h6v6",
        "chevron": "M9 6l6 6l-6 6",
        "lightMode": "M12 8a4 4 0 1 0 0.01 0 M12 2v2 M12 20v2 M4.9 4.9l1.4 1.4 M17.7 17.7l1.4 1.4 M2 12h2 M20 12h2 M4.9 19.1l1.4-1.4 M17.7 6.3l1.4-1.4",
        "darkMode": "M20 14.5a8 8 0 0 1-10.5-10.5a8 8 0 1 0 10.5 10.5z",
        "error": "M12 3a9 9 0 1 0 0.01 0 M12 7.5v5.5 M12 16v0.5",
        "paste": "M9 4h6v3h-6z M9 5.5h-3v15h12v-15h-3",
        "file": "M6 3h8l4 4v14h-12z M14 3v4h4",
        "refresh": "M20 12a8 8 0 1 1-2.3-5.7 M20 4v5h-5",
        "check": "M12 3a9 9 0 1 0 0.01 0 M8 12.5l3 3l5-6",
        "circle": "M12 3a9 9 0 1 0 0.01 0",
        "arrowDown": "M12 4v16 M6 14l6 6l6-6",
        "arrowUp": "M12 20v-16 M6 10l6-6l6 6",
        "delete": "M5 7h14 M10 7v-3h4v3 M7 7l1 13h8l1-13",
        "block": "M12 3a9 9 0 1 0 0.01 0 M5.6 5.6l12.8 12.8"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24
        antialiasing: true

        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.outlines[icon.name] || "" }
        }
    }
}

import QtQuick
import QtQuick.Shapes

// The chart of the last rate samples; where the points lie is the model's.
Item {
    id: chart

    required property QtObject model

    implicitHeight: 145

    SoftText {
        objectName: "chartPlaceholder"
        anchors.centerIn: parent
        visible: !chart.model.hasChart
        text: "График появится при передаче данных"
        color: SoftTheme.surfaceVariantText
    }

    Repeater {
        model: chart.model.hasChart ? chart.model.gridLines(chart.height) : []
        delegate: Rectangle {
            required property real modelData
            x: 0
            y: Math.round(modelData)
            width: chart.width
            height: 1
            color: SoftTheme.outlineVariant
        }
    }

    Shape {
        objectName: "chartLine"
        anchors.fill: parent
        visible: chart.model.hasChart
        antialiasing: true
        ShapePath {
            strokeColor: SoftTheme.primary
            strokeWidth: 2.4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline {
                path: chart.model.polyline(chart.model.series, chart.width, chart.height)
            }
        }
    }
}

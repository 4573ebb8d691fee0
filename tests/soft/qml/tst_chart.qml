import QtQuick
import QtTest
import Keln.Soft

// The chart draws the line and the grid where its model puts them.
Item {
    id: root
    width: 320
    height: 200

    // A level line at y = 100 and one grid line at y = 20, as the model
    // would place them.
    QtObject {
        id: levelModel
        property bool hasChart: true
        property var series: [5, 5]
        function polyline(samples, width, height) { return [Qt.point(0, 100), Qt.point(width, 100)] }
        function gridLines(height) { return [20] }
    }
    QtObject {
        id: emptyModel
        property bool hasChart: false
        property var series: []
        function polyline(samples, width, height) { return [] }
        function gridLines(height) { return [] }
    }
    Component {
        id: chartComponent
        SoftTrafficChart { width: 300; height: 145 }
    }

    TestCase {
        name: "SoftTrafficChart"
        when: windowShown

        function near(actual, expected) {
            return Math.abs(actual.r - expected.r) < 0.05 && Math.abs(actual.g - expected.g) < 0.05
                && Math.abs(actual.b - expected.b) < 0.05 && actual.a > 0.95
        }

        function test_the_line_and_the_grid_lie_where_the_model_puts_them() {
            const chart = createTemporaryObject(chartComponent, root, { model: levelModel })
            waitForRendering(chart)
            const image = grabImage(chart)
            // Whatever the grab puts where nothing is drawn.
            const blank = image.pixel(150, 2)
            verify(!near(blank, SoftTheme.primary))
            for (const x of [20, 150, 280]) {
                verify(near(image.pixel(x, 100), SoftTheme.primary), "line at x " + x + ": " + image.pixel(x, 100))
                compare(image.pixel(x, 60), blank, "nothing above the line at x " + x)
                compare(image.pixel(x, 130), blank, "nothing below the line at x " + x)
                verify(near(image.pixel(x, 20), SoftTheme.outlineVariant), "grid at x " + x + ": " + image.pixel(x, 20))
            }
            verify(!findChild(chart, "chartPlaceholder").visible)
        }

        function test_without_samples_only_the_placeholder_shows() {
            const chart = createTemporaryObject(chartComponent, root, { model: emptyModel })
            waitForRendering(chart)
            verify(findChild(chart, "chartPlaceholder").visible)
            verify(!findChild(chart, "chartLine").visible)
            const image = grabImage(chart)
            for (const x of [20, 280])
                compare(image.pixel(x, 100), image.pixel(x, 140), "no line at x " + x)
        }
    }
}

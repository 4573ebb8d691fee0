import QtQuick
import QtQuick.Shapes

// A small turning ring; still and 70 % full when animations are off.
Shape {
    id: ring
    property real size: 28
    width: size
    height: size
    antialiasing: true
    readonly property bool still: SoftTheme.motion === 0

    ShapePath {
        strokeColor: SoftTheme.primary
        strokeWidth: 3
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: ring.size / 2
            centerY: ring.size / 2
            radiusX: ring.size / 2 - 2
            radiusY: ring.size / 2 - 2
            startAngle: -90
            sweepAngle: ring.still ? 252 : 270
        }
    }
    RotationAnimator on rotation {
        from: 0; to: 360; duration: 1000
        loops: Animation.Infinite
        running: ring.visible && !ring.still
    }
}

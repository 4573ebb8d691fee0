import QtQuick
import Keln.Soft

// A small turning ring; still and 70 % full when animations are off.
BusyRing {
    id: ring
    property real size: 28
    width: size
    height: size
    readonly property bool still: SoftTheme.motion === 0
    color: SoftTheme.primary
    lineWidth: 3
    sweep: still ? 252 : 270

    RotationAnimator on rotation {
        from: 0; to: 360; duration: 1000
        loops: Animation.Infinite
        running: ring.visible && !ring.still
    }
}

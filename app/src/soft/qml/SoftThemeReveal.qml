import QtQuick
import Keln.Soft

// Changes the theme ("system", "light" or "dark") as a circle that grows from
// the pressed control and uncovers the new theme over a snapshot of the old.
// `root` holds the stored mode (`themeMode`), the system's brightness
// (`systemDark`) and saves with `saveTheme(mode, done)`, which calls
// done(ok) once the file is written.
Item {
    id: reveal

    required property QtObject root
    default property alias content: content.data
    // Raised by every change, by a resize that abandons a reveal and by
    // disposal: an asynchronous step that finds another value stops.
    property int generation: 0
    readonly property alias painter: painter

    // The change; `done(ok)` follows the save, never the animation.
    function change(mode, globalCentre, done) {
        const current = ++generation
        if (SoftTheme.reduceMotion || brightness(mode) === brightness(root.themeMode)) {
            commit(mode, done)
            return
        }
        const shown = Window.window
        if (!shown || !shown.visible || shown.visibility === Window.Minimized) {
            commit(mode, done)
            return
        }
        afterFrame(function() {
            // Superseded: the newer change decides what is saved.
            if (current !== generation) {
                done(true)
                return
            }
            if (!painter.capture()) {
                commit(mode, done)
                return
            }
            painter.centre = painter.mapFromGlobal(globalCentre.x, globalCentre.y)
            let saved = null
            let finished = false
            const finish = function() {
                finished = true
                if (saved !== null)
                    done(saved)
            }
            root.saveTheme(mode, function(ok) {
                saved = ok
                if (finished)
                    done(ok)
            })
            afterFrame(function() {
                if (current !== generation) {
                    finish()
                    return
                }
                const ended = function() {
                    painter.animationEnded.disconnect(ended)
                    if (current === generation)
                        painter.clear()
                    finish()
                }
                painter.animationEnded.connect(ended)
                painter.run()
            })
        })
    }

    function brightness(mode) {
        return mode === "system" ? root.systemDark : mode === "dark"
    }

    function commit(mode, done) {
        painter.clear()
        root.saveTheme(mode, done)
    }

    // Runs `step` once the next frame is on screen.
    function afterFrame(step) {
        const shown = Window.window
        const once = function() {
            shown.frameSwapped.disconnect(once)
            step()
        }
        shown.frameSwapped.connect(once)
        shown.update()
    }

    onWidthChanged: checkSize()
    onHeightChanged: checkSize()
    function checkSize() {
        if (!painter.hasFrame)
            return
        const current = generation
        afterFrame(function() {
            if (current === generation && painter.hasFrame
                    && (painter.frameSize.width !== width || painter.frameSize.height !== height)) {
                ++generation
                painter.clear()
            }
        })
    }

    Component.onCompleted: SoftThemeSwitch.reveal = reveal
    Component.onDestruction: {
        ++generation
        painter.clear()
        if (SoftThemeSwitch.reveal === reveal)
            SoftThemeSwitch.reveal = null
    }

    Binding { target: SoftTheme; property: "revealActive"; value: painter.hasFrame }

    Item {
        id: content
        anchors.fill: parent
    }

    // Above everything, blind to pointers (it takes no input) and to
    // assistive technology.
    ThemeRevealPainter {
        id: painter
        objectName: "themeRevealFrame"
        anchors.fill: parent
        visible: hasFrame
        Accessible.ignored: true
    }
}

import QtQuick
import QtTest
import Keln.Soft

Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: fakeRoot
        property bool loaded: false
        property bool loading: true
        property bool failed: false
        property bool dark: true
        property string themeMode: "dark"
        property bool systemDark: true
        property bool reduceMotion: false
        property bool systemReducesMotion: false
        property QtObject appState: FakeAppState {}
        property QtObject home: FakeHome {}
        property QtObject importSheet: FakeImport {}
        property QtObject profiles: FakeProfiles {}
        property QtObject pages: FakePages {}
        property QtObject statistics: pages.statistics
        property QtObject history: pages.history
        property QtObject security: pages.security
        property QtObject settings: pages.settings
        property QtObject account: pages.account
        property QtObject help: pages.help
        property int loads: 0
        property var themes: []
        // The writes still under way: their completions, oldest first.
        property var saves: []
        function load() { loads += 1 }
        function saveTheme(mode, done) {
            themes = themes.concat([mode])
            themeMode = mode
            dark = mode === "system" ? systemDark : mode === "dark"
            saves = saves.concat([done])
        }
        function finishSaves(ok) {
            const pending = saves
            saves = []
            for (const done of pending)
                done(ok)
        }
    }

    Component {
        id: appComponent
        SoftApp { anchors.fill: parent; root: fakeRoot }
    }

    TestCase {
        name: "SoftApp"
        when: windowShown

        function init() {
            fakeRoot.loaded = false
            fakeRoot.failed = false
            fakeRoot.loads = 0
            fakeRoot.dark = true
            fakeRoot.themeMode = "dark"
            fakeRoot.systemDark = true
            fakeRoot.reduceMotion = false
            fakeRoot.systemReducesMotion = false
            fakeRoot.themes = []
            fakeRoot.saves = []
            fakeRoot.appState.section = "home"
            root.width = 800
            root.height = 600
        }

        function test_start_screen_then_failure_then_shell() {
            const app = createTemporaryObject(appComponent, root)
            verify(findChild(app, "startScreen"))
            verify(findChild(app, "startProgress").visible)
            const hiddenRetry = findChild(app, "retryButton")
            verify(!hiddenRetry || !hiddenRetry.visible)

            fakeRoot.failed = true
            verify(!findChild(app, "startProgress").visible)
            compare(findChild(app, "startFailure").text, "Не удалось подготовить приложение")
            const retry = findChild(app, "retryButton")
            verify(retry.visible)
            compare(retry.text, "Повторить")
            mouseClick(retry)
            compare(fakeRoot.loads, 1)

            fakeRoot.loaded = true
            verify(findChild(app, "shell"))
            // The start screen goes with the next deferred deletion.
            tryVerify(function() { return findChild(app, "startScreen") === null })
        }

        function test_keyboard_back_works_from_start_up() {
            const app = createTemporaryObject(appComponent, root)
            fakeRoot.loaded = true
            const state = fakeRoot.appState
            state.section = "connections"
            keyClick(Qt.Key_Escape)
            compare(state.section, "home")
            state.section = "settings"
            keyClick(Qt.Key_Left, Qt.AltModifier)
            compare(state.section, "home")
        }

        function test_theme_follows_the_root() {
            const app = createTemporaryObject(appComponent, root)
            fakeRoot.dark = false
            verify(!SoftTheme.dark)
            fakeRoot.dark = true
            verify(SoftTheme.dark)
        }

        // The shell with the reveal's frame painter, its animation held still
        // so the test moves it by hand.
        function shellWithReveal() {
            fakeRoot.loaded = true
            const app = createTemporaryObject(appComponent, root)
            const stack = findChild(app, "pageStack")
            tryVerify(function() { return !stack.busy })
            return { app: app, painter: findChild(app, "themeRevealFrame"), toggle: findChild(app, "themeToggle") }
        }

        function holdAnimation(painter) {
            tryVerify(function() { return painter.animation.state === 2 }) // running
            painter.animation.pause()
        }

        // The grab renders the scene as it is now.
        function colourAt(item, point) {
            return String(grabImage(item).pixel(point.x, point.y))
        }

        function test_reveal_shows_the_new_theme_inside_the_circle_and_the_old_outside() {
            const s = shellWithReveal()
            const centre = s.toggle.mapToItem(s.app, s.toggle.width / 2, s.toggle.height / 2)
            const inside = Qt.point(centre.x - 200, centre.y + 100)
            const outside = Qt.point(10, root.height - 10)
            const darkInside = colourAt(s.app, inside)
            const darkOutside = colourAt(s.app, outside)

            mouseClick(s.toggle)
            tryVerify(function() { return s.painter.hasFrame })
            // Saved under the frame: the live screens are already light.
            compare(fakeRoot.themes, ["light"])
            verify(!SoftTheme.dark)
            compare(SoftTheme.motion, 0)
            holdAnimation(s.painter)
            fuzzyCompare(s.painter.centre.x, centre.x, 0.5)
            fuzzyCompare(s.painter.centre.y, centre.y, 0.5)
            s.painter.animation.currentTime = 450
            compare(colourAt(s.app, outside), darkOutside)
            const revealedInside = colourAt(s.app, inside)
            verify(revealedInside !== darkInside)

            s.painter.animation.currentTime = 900
            verify(!s.painter.hasFrame)
            compare(SoftTheme.motion, 280)
            compare(colourAt(s.app, inside), revealedInside)
            verify(colourAt(s.app, outside) !== darkOutside)
            fakeRoot.finishSaves(true)
            verify(!findChild(s.app, "noticeBar").shown)
        }

        function test_second_press_reveals_from_a_fresh_snapshot() {
            const s = shellWithReveal()
            const centre = s.toggle.mapToItem(s.app, s.toggle.width / 2, s.toggle.height / 2)
            const inside = Qt.point(centre.x - 100, centre.y + 60)
            const darkInside = colourAt(s.app, inside)

            mouseClick(s.toggle)
            tryVerify(function() { return s.painter.hasFrame })
            holdAnimation(s.painter)
            s.painter.animation.currentTime = 500
            const lightInside = colourAt(s.app, inside)
            verify(lightInside !== darkInside)

            mouseClick(s.toggle)
            // The new snapshot holds the half-revealed light picture; the
            // first reveal, stopped, leaves the frame to the second.
            tryVerify(function() { return fakeRoot.themes.length === 2 && s.painter.animation.state === 2 })
            s.painter.animation.pause()
            compare(fakeRoot.themes, ["light", "dark"])
            verify(s.painter.hasFrame)
            s.painter.animation.currentTime = 0
            compare(colourAt(s.app, inside), lightInside)
            fakeRoot.finishSaves(true)
            verify(s.painter.hasFrame)
            s.painter.animation.currentTime = 900
            verify(!s.painter.hasFrame)
            compare(colourAt(s.app, inside), darkInside)
        }

        function test_resize_abandons_the_reveal_and_keeps_the_theme() {
            const s = shellWithReveal()
            mouseClick(s.toggle)
            tryVerify(function() { return s.painter.hasFrame })
            holdAnimation(s.painter)
            root.width = 700
            tryVerify(function() { return !s.painter.hasFrame })
            verify(!SoftTheme.dark)
            compare(fakeRoot.themes, ["light"])
        }

        function test_failed_save_shows_the_notice_and_leaves_no_frame_data() {
            return [
                { tag: "revealed", reduceMotion: false },
                { tag: "without reveal", reduceMotion: true }
            ]
        }

        function test_failed_save_shows_the_notice_and_leaves_no_frame(data) {
            fakeRoot.reduceMotion = data.reduceMotion
            const s = shellWithReveal()
            mouseClick(s.toggle)
            if (!data.reduceMotion) {
                tryVerify(function() { return s.painter.hasFrame })
                holdAnimation(s.painter)
            }
            fakeRoot.finishSaves(false)
            s.painter.animation.currentTime = 900
            verify(!s.painter.hasFrame)
            const bar = findChild(s.app, "noticeBar")
            tryVerify(function() { return bar.shown })
            compare(findChild(bar, "noticeText").text, "Не удалось сохранить тему")
        }

        function test_no_reveal_data() {
            return [
                { tag: "reduce motion", reduceMotion: true, systemReducesMotion: false, mode: "light", systemDark: true },
                { tag: "system animations off", reduceMotion: false, systemReducesMotion: true, mode: "light", systemDark: true },
                { tag: "system as dark as the app", reduceMotion: false, systemReducesMotion: false, mode: "system", systemDark: true },
                { tag: "the chosen theme again", reduceMotion: false, systemReducesMotion: false, mode: "dark", systemDark: false }
            ]
        }

        // Saved at once, and no frame ever shows.
        function test_no_reveal(data) {
            fakeRoot.reduceMotion = data.reduceMotion
            fakeRoot.systemReducesMotion = data.systemReducesMotion
            fakeRoot.systemDark = data.systemDark
            const s = shellWithReveal()
            fakeRoot.appState.section = "settings"
            const stack = findChild(s.app, "pageStack")
            tryVerify(function() { return !stack.busy && findChild(s.app, "theme:" + data.mode) })
            const chip = findChild(s.app, "theme:" + data.mode)
            let frames = 0
            s.painter.frameChanged.connect(function() { frames += 1 })
            mouseClick(chip)
            compare(fakeRoot.themes, [data.mode])
            s.app.Window.window.update()
            waitForRendering(s.app)
            compare(frames, 0)
            verify(!s.painter.hasFrame)
        }

        function test_notice_shows_the_latest_text() {
            const app = createTemporaryObject(appComponent, root)
            SoftNotice.show("Первое")
            SoftNotice.show("Второе")
            const bar = findChild(app, "noticeBar")
            verify(bar.shown)
            compare(findChild(bar, "noticeText").text, "Второе")
        }
    }
}

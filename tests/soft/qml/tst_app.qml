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
        property bool reduceMotion: false
        property QtObject appState: FakeAppState {}
        property QtObject home: FakeHome {}
        property QtObject importSheet: FakeImport {}
        property QtObject profiles: FakeProfiles {}
        property QtObject pages: FakePages {}
        property QtObject statistics: pages.statistics
        property QtObject history: pages.history
        property QtObject security: pages.security
        property QtObject settings: pages.settings
        property int loads: 0
        property var themes: []
        signal notice(string text)
        function load() { loads += 1 }
        function setDark(dark) { themes.push(dark) }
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
        }

        function test_start_screen_then_failure_then_shell() {
            const app = createTemporaryObject(appComponent, root)
            verify(findChild(app, "startScreen"))
            verify(findChild(app, "startProgress").visible)
            verify(!findChild(app, "retryButton").visible)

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

        function test_root_notice_reaches_the_bar() {
            const app = createTemporaryObject(appComponent, root)
            fakeRoot.notice("Не удалось сохранить тему")
            const bar = findChild(app, "noticeBar")
            verify(bar.shown)
            compare(findChild(bar, "noticeText").text, "Не удалось сохранить тему")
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

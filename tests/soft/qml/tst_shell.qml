import QtQuick
import QtQuick.Controls
import QtTest
import Keln.Soft

Item {
    id: root
    width: 1000
    height: 720

    FakeAppState { id: fakeState }
    FakeHome { id: model }

    Component {
        id: shellComponent
        SoftShell { anchors.fill: parent; appState: fakeState; home: model }
    }

    TestCase {
        name: "SoftShell"
        when: windowShown

        function init() {
            fakeState.section = "home"
            SoftTheme.reduceMotion = false
        }

        function test_back_returns_to_the_connection_screen() {
            const shell = createTemporaryObject(shellComponent, root)
            fakeState.section = "settings"
            verify(shell.back())
            compare(fakeState.section, "home")
            // On the connection screen back is left to the window.
            verify(!shell.back())
            compare(fakeState.section, "home")
        }

        function test_escape_is_back() {
            const shell = createTemporaryObject(shellComponent, root)
            shell.forceActiveFocus()
            fakeState.section = "connections"
            keyClick(Qt.Key_Escape)
            compare(fakeState.section, "home")
        }

        function test_reduce_motion_switches_at_once() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            fakeState.section = "statistics"
            verify(!shell.stack.busy)
            compare(shell.stack.currentItem.objectName, "page:statistics")
            compare(shell.stack.currentItem.opacity, 1)
        }

        function test_page_switch_animates() {
            const shell = createTemporaryObject(shellComponent, root)
            fakeState.section = "statistics"
            verify(shell.stack.busy)
            tryVerify(function() { return !shell.stack.busy }, 2000)
            compare(shell.stack.currentItem.objectName, "page:statistics")
        }

        function test_favorites_show_the_profiles() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            fakeState.section = "favorites"
            compare(shell.stack.currentItem.objectName, "page:locations")
        }

        function test_drawer_entry_sets_the_section() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            mouseClick(findChild(shell, "menuButton"))
            tryVerify(function() { return shell.drawer.opened })
            const entry = findChild(shell.drawer.contentItem, "entry:security")
            verify(entry)
            mouseClick(entry)
            compare(fakeState.section, "security")
            tryVerify(function() { return !shell.drawer.visible })
        }
    }
}

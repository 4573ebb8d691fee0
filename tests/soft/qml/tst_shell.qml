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
    FakeImport { id: importFake }
    FakeProfiles { id: profilesFake }
    FakePages { id: pages }

    Component {
        id: shellComponent
        SoftShell { anchors.fill: parent; appState: fakeState; home: model; importModel: importFake; profilesModel: profilesFake
                    statisticsModel: pages.statistics; historyModel: pages.history
                    securityModel: pages.security; settingsModel: pages.settings
                    accountModel: pages.account; helpModel: pages.help }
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

        function test_account_and_help_sections_show_their_pages() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            fakeState.section = "subscription"
            compare(shell.stack.currentItem.objectName, "page:subscription")
            verify(findChild(shell.stack.currentItem, "accountPanel") !== null)
            fakeState.section = "support"
            compare(shell.stack.currentItem.objectName, "page:support")
            verify(findChild(shell.stack.currentItem, "supportCard") !== null)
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
    
        function test_plus_opens_a_fresh_import_sheet_and_a_success_closes_it() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            importFake.text = "left over"
            const resets = importFake.resets
            mouseClick(findChild(shell, "importButton"))
            tryVerify(function() { return shell.importSheet.opened })
            verify(importFake.resets > resets)
            compare(importFake.text, "")
            mouseClick(findChild(shell.importSheet.contentItem, "addButton"))
            compare(importFake.submits, 1)
            importFake.imported("Добавлено профилей: 1")
            tryVerify(function() { return !shell.importSheet.visible })
        }

        function test_a_dropped_link_opens_the_sheet_filled_in() {
            SoftTheme.reduceMotion = true
            const shell = createTemporaryObject(shellComponent, root)
            shell.importSheet.openDropped("vless://x@y:1", [])
            tryVerify(function() { return shell.importSheet.opened })
            compare(findChild(shell.importSheet.contentItem, "importText").text, "vless://x@y:1")
        }
    }
}

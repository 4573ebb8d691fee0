import QtQuick
import QtQuick.Controls
import QtTest
import Keln.Soft

Item {
    id: root
    width: 720
    height: 900

    Component {
        id: fakeModel
        FakeProfiles {}
    }
    Component {
        id: pageComponent
        SoftProfiles { anchors.fill: parent }
    }

    TestCase {
        name: "SoftProfiles"
        when: windowShown

        function init() { SoftTheme.reduceMotion = true }

        function makePage() {
            const model = createTemporaryObject(fakeModel, root)
            const page = createTemporaryObject(pageComponent, root, { profiles: model })
            return { model: model, page: page }
        }

        function test_a_tap_selects_the_row_and_the_chips_set_the_category() {
            const t = makePage()
            compare(t.model.opens, 1)
            tryVerify(function() { return findChild(t.page, "location:1") !== null })
            mouseClick(findChild(t.page, "location:1"))
            compare(t.model.selectedRows, [1])
            mouseClick(findChild(t.page, "chip:2"))
            compare(t.model.category, 2)
        }

        function test_a_subscription_name_is_plain_text() {
            const t = makePage()
            t.model.category = 2
            tryVerify(function() { return findChild(t.page, "subscription:0") !== null })
            const card = findChild(t.page, "subscription:0")
            let plain = false
            function walk(item) {
                if (item.text === "<b>Провайдер</b>" && item.textFormat === Text.PlainText)
                    plain = true
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(card)
            verify(plain)
        }

        function test_removal_asks_first_and_cancel_keeps_it() {
            const t = makePage()
            t.model.category = 2
            tryVerify(function() { return findChild(t.page, "subscription:0") !== null })
            const card = findChild(t.page, "subscription:0")
            mouseClick(findChild(card, "removeSubscription"))
            const dialog = findChild(t.page, "removeDialog")
            tryVerify(function() { return dialog.opened })
            dialog.reject()
            tryVerify(function() { return !dialog.visible })
            compare(t.model.removed, [])
            mouseClick(findChild(card, "removeSubscription"))
            tryVerify(function() { return dialog.opened })
            dialog.accept()
            compare(t.model.removed, ["s1"])
        }

        function test_refresh_all_is_disabled_with_a_ring_while_refreshing() {
            const t = makePage()
            t.model.refreshing = true
            const button = findChild(t.page, "refreshAllButton")
            verify(!button.enabled)
            verify(findChild(t.page, "refreshRing").visible)
            t.model.refreshing = false
            verify(button.enabled)
            mouseClick(button)
            compare(t.model.refreshes, 1)
        }

        function test_without_subscriptions_no_server_list_card() {
            const t = makePage()
            t.model.hasSubscriptions = false
            verify(!findChild(t.page, "serverListCard").visible)
        }
    }
}

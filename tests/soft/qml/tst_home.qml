import QtQuick
import QtTest
import Keln.Soft

Item {
    id: root
    width: 1000
    height: 720

    FakeAppState { id: fakeState }
    FakeHome { id: model }

    Component {
        id: homeComponent
        SoftHome { appState: fakeState; home: model; height: 720 }
    }

    TestCase {
        name: "SoftHome"
        when: windowShown

        function init() {
            fakeState.status = "disconnected"
            fakeState.lastError = ""
            fakeState.section = "home"
            fakeState.toggles = 0
            model.opened = 0
            model.profileIcon = "globe"
            model.profileCountryCode = ""
        }

        function test_layout_data() {
            return [
                { tag: "819", width: 819, wide: false },
                { tag: "820", width: 820, wide: true }
            ]
        }

        function test_layout(data) {
            const home = createTemporaryObject(homeComponent, root, { width: data.width })
            compare(home.wide, data.wide)
            compare(findChild(home, "wideLayout") !== null, data.wide)
            compare(findChild(home, "narrowLayout") !== null, !data.wide)
        }

        function test_power_button_size_data() {
            return [
                { tag: "wide, tall", width: 1100, height: 700, size: 278 },
                { tag: "wide, short", width: 1100, height: 300, size: 200 },
                { tag: "wide, between", width: 1100, height: 380, size: 240 },
                { tag: "narrow, small", width: 300, height: 700, size: 218 },
                { tag: "narrow, between", width: 350, height: 700, size: 250 },
                { tag: "narrow, large", width: 800, height: 700, size: 278 }
            ]
        }

        function test_power_button_size(data) {
            const home = createTemporaryObject(homeComponent, root, { width: data.width, height: data.height })
            compare(findChild(home, "powerButton").size, data.size)
        }

        function test_failure_card_data() {
            return [
                { tag: "disconnected with error", status: "disconnected", error: "Сервер не отвечает", shown: true },
                { tag: "disconnected without error", status: "disconnected", error: "", shown: false },
                { tag: "connecting", status: "connecting", error: "Сервер не отвечает", shown: false },
                { tag: "connected", status: "connected", error: "Сервер не отвечает", shown: false },
                { tag: "disconnecting", status: "disconnecting", error: "Сервер не отвечает", shown: false }
            ]
        }

        function test_failure_card(data) {
            fakeState.status = data.status
            fakeState.lastError = data.error
            for (const width of [600, 1000]) {
                const home = createTemporaryObject(homeComponent, root, { width: width })
                compare(findChild(home, "failureCard").visible, data.shown, "width " + width)
            }
        }

        function test_power_button_toggles_the_connection() {
            const home = createTemporaryObject(homeComponent, root, { width: 1000 })
            const button = findChild(home, "powerButton")
            mouseClick(button)
            compare(fakeState.toggles, 1)
            fakeState.status = "disconnecting"
            mouseClick(button)
            compare(fakeState.toggles, 1)
        }

        function test_profile_card_opens_profiles() {
            const home = createTemporaryObject(homeComponent, root, { width: 600 })
            compare(findChild(home, "profileTitle").text, "Выберите профиль")
            mouseClick(findChild(home, "profileCard"))
            compare(model.opened, 1)
        }

        // The selected location's icon shows its flag: the card's painted
        // flag under the picture where the flag item stands.
        function test_profile_card_shows_the_selected_flag() {
            const home = createTemporaryObject(homeComponent, root, { width: 600 })
            const flag = findChild(findChild(home, "profileIcon"), "flag")
            verify(!flag.visible)
            model.profileIcon = "flag"
            model.profileCountryCode = "DE"
            verify(flag.visible)
            waitForRendering(home)
            const image = grabImage(home)
            const at = flag.mapToItem(home, 13, 15)
            compare(String(image.pixel(at.x, at.y)), "#ffce00")
        }

        function test_invitation_follows_the_model() {
            const home = createTemporaryObject(homeComponent, root, { width: 600 })
            verify(findChild(home, "invitationCard").visible)
            model.invitationVisible = false
            verify(!findChild(home, "invitationCard").visible)
            model.invitationVisible = true
        }
    }
}

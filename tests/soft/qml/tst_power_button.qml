import QtQuick
import QtTest
import Keln.Soft

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: buttonComponent
        SoftPowerButton { size: 240; label: "00:01:05" }
    }

    SignalSpy { id: taps; signalName: "tapped" }

    TestCase {
        name: "SoftPowerButton"
        when: windowShown

        function createButton(status) {
            const button = createTemporaryObject(buttonComponent, root, { status: status })
            taps.target = button
            taps.clear()
            return button
        }

        function test_states_data() {
            return [
                { tag: "disconnected", main: "ПОДКЛЮЧИТЬ", second: "В одном касании", busy: false, name: "Подключить VPN", enabled: true },
                { tag: "connecting", main: "ПОДКЛЮЧЕНИЕ", second: "В одном касании", busy: true, name: "Подключить VPN", enabled: true },
                { tag: "connected", main: "ПОДКЛЮЧЕНО", second: "00:01:05", busy: false, name: "Отключить VPN", enabled: true },
                { tag: "disconnecting", main: "ОТКЛЮЧЕНИЕ", second: "В одном касании", busy: true, name: "Подключить VPN", enabled: false }
            ]
        }

        function test_states(data) {
            const button = createButton(data.tag)
            compare(findChild(button, "mainText").text, data.main)
            compare(findChild(button, "secondLine").text, data.second)
            compare(findChild(button, "busyRing").visible, data.busy)
            compare(findChild(button, "powerIcon").visible, !data.busy)
            compare(button.Accessible.name, data.name)
            compare(button.Accessible.role, Accessible.Button)
            mouseClick(button)
            compare(taps.count, data.enabled ? 1 : 0)
        }

        function test_power_icon_colour_follows_connection() {
            const off = createButton("disconnected")
            compare(findChild(off, "powerIcon").color, SoftTheme.surfaceVariantText)
            const on = createButton("connected")
            compare(findChild(on, "powerIcon").color, SoftTheme.primary)
        }

        function test_press_feedback() {
            const button = createButton("disconnected")
            mousePress(button)
            verify(button.pressed)
            mouseRelease(button)
            verify(!button.pressed)
            compare(taps.count, 1)
        }

        function test_corner_outside_the_disc_is_not_a_tap() {
            const button = createButton("disconnected")
            mouseClick(button, 3, 3)
            compare(taps.count, 0)
        }

        function test_still_ring_when_motion_is_off() {
            SoftTheme.reduceMotion = true
            const button = createButton("connecting")
            verify(findChild(button, "busyRing").still)
            SoftTheme.reduceMotion = false
            verify(!findChild(button, "busyRing").still)
        }
    }
}

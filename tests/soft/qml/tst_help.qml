import QtQuick
import QtTest
import Keln.Soft

Item {
    id: root
    width: 720
    height: 900

    FakePages { id: pages }

    Component {
        id: helpComponent
        SoftHelp { anchors.fill: parent; model: pages.help }
    }

    SignalSpy { id: notices; target: SoftNotice; signalName: "requested" }

    TestCase {
        name: "SoftHelp"
        when: windowShown

        function init() { notices.clear() }

        function test_a_chat_that_cannot_open_shows_the_alternatives_for_four_seconds() {
            const page = createTemporaryObject(helpComponent, root)
            pages.help.opens = false
            mouseClick(findChild(page, "supportButton"))
            compare(notices.count, 1)
            compare(notices.signalArguments[0][0], "Не удалось открыть Telegram. Напишите @bot или на help@example.com")
            compare(notices.signalArguments[0][1], 4000)

            pages.help.opens = true
            mouseClick(findChild(page, "supportButton"))
            compare(notices.count, 1)
            compare(findChild(page, "codeWord").text, "Кодовое слово: evergreen")
        }
    }
}

import QtQuick
import Keln.Soft

// The application root over stand-in state, driven by the screenshot tool.
Item {
    id: scene

    property bool dark: true
    property bool loaded: true
    property bool failed: false
    property string status: "disconnected"
    property string lastError: ""
    property bool drawerOpen: false

    QtObject {
        id: state
        property string status: scene.status
        property string sessionLabel: scene.status === "connected" ? "00:12:37" : "00:00:00"
        property string lastError: scene.lastError
        property string section: "home"
        property int profileCategory: 2
        function toggleConnection() {}
    }
    QtObject {
        id: homeModel
        property string profileTitle: scene.status === "disconnected" && scene.lastError === "" ? "Выберите профиль" : "Нидерланды, Амстердам"
        property bool invitationVisible: true
        property string rateText: scene.status === "connected" ? "48.6 Мбит/с" : "—"
        property string transferredText: scene.status === "connected" ? "1.52 ГБ" : "—"
        function openProfiles() {}
    }
    QtObject {
        id: root
        property bool loaded: scene.loaded
        property bool loading: !scene.loaded && !scene.failed
        property bool failed: scene.failed
        property bool dark: scene.dark
        // Still pictures: the busy ring is drawn as its still form.
        property bool reduceMotion: true
        property QtObject appState: state
        property QtObject home: homeModel
        function load() {}
        function setDark(value) { scene.dark = value }
    }

    SoftApp {
        id: app
        anchors.fill: parent
        root: root
    }

    onDrawerOpenChanged: {
        const shell = findShell(app)
        if (shell)
            drawerOpen ? shell.drawer.open() : shell.drawer.close()
    }

    function findShell(item) {
        if (item.objectName === "shell")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findShell(item.children[i])
            if (found)
                return found
        }
        return null
    }
}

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
    property string section: "home"
    property int profileCategory: 2
    property bool importOpen: false
    // The account page's state: "signedOut", "pending", "checking",
    // "signedIn", "lifetime", "awaiting" or "message".
    property string account: "signedIn"
    // Still pictures: the busy ring is drawn as its still form. Off for the
    // pictures of a theme reveal, which reduced motion would skip.
    property bool reduceMotion: true

    QtObject {
        id: state
        property string status: scene.status
        property string sessionLabel: scene.status === "connected" ? "00:12:37" : "00:00:00"
        property string lastError: scene.lastError
        property string section: scene.section
        property int profileCategory: scene.profileCategory
        function toggleConnection() {}
    }
    QtObject {
        id: homeModel
        readonly property bool chosen: scene.status !== "disconnected" || scene.lastError !== ""
        property string profileTitle: chosen ? "Нидерланды, Амстердам" : "Выберите профиль"
        property string profileIcon: chosen ? "flag" : "globe"
        property int profileNumber: 0
        property string profileCountryCode: chosen ? "NL" : ""
        property bool invitationVisible: true
        property string rateText: scene.status === "connected" ? "48.6 Мбит/с" : "—"
        property string transferredText: scene.status === "connected" ? "1.52 ГБ" : "—"
        function openProfiles() {}
    }
    QtObject {
        id: importModel
        property string name: ""
        property string text: ""
        property bool busy: false
        property string error: ""
        signal imported(string notice)
        function reset() {}
        function paste() {}
        function submit() {}
        function importFile(file) {}
        function fillDropped(text, urls) {}
    }
    QtObject {
        id: profilesModel
        property var locations: ListModel {
            ListElement { name: "1"; title: "Германия, Франкфурт"; subtitle: "Из вашей подписки"; icon: "flag"; number: 0; countryCode: "DE"; selected: true }
            ListElement { name: "2"; title: "Нидерланды, Амстердам"; subtitle: "Из вашей подписки"; icon: "flag"; number: 0; countryCode: "NL"; selected: false }
            ListElement { name: "3"; title: "Финляндия, Хельсинки"; subtitle: "Из вашей подписки"; icon: "flag"; number: 0; countryCode: "FI"; selected: false }
            ListElement { name: "4"; title: "Дом"; subtitle: "Из вашей подписки"; icon: "globe"; number: 0; countryCode: ""; selected: false }
        }
        property int category: scene.profileCategory
        property bool hasSubscriptions: true
        property bool refreshing: false
        property bool autoRefresh: true
        property string summary: "Не удалось обновить 1 подписку. Сохранён прежний список."
        property string emptyText: ""
        property bool busy: false
        property var subscriptions: [{ id: "a", name: "Моя подписка", line: "3 профиля" }, { id: "b", name: "Работа", line: "1 профиль" }]
        signal notice(string text)
        function open() {}
        function select(row) {}
        function selectAutomatically() {}
        function refreshAll() {}
        function refreshSubscription(id) {}
        function removeSubscription(id) {}
    }
    // The chart's rules are the model's; the picture needs only points.
    QtObject {
        id: statsModel
        readonly property bool on: scene.status === "connected"
        property string rateText: on ? "48.6 Мбит/с" : "—"
        property string downloadText: on ? "45.1 Мбит/с" : "—"
        property string uploadText: on ? "3.5 Мбит/с" : "—"
        property string receivedText: on ? "1.41 ГБ" : "—"
        property string sentText: on ? "112.30 МБ" : "—"
        property string timeText: on ? "00:12:37" : "—"
        property var series: on ? [12, 18, 25, 22, 31, 40, 38, 44, 52, 47, 49, 55, 51, 46, 48.6] : []
        property bool hasChart: series.length >= 2
        function polyline(samples, width, height) {
            let top = 1
            for (const v of samples) top = Math.max(top, 1.15 * v)
            const points = []
            for (let i = 0; i < samples.length; ++i)
                points.push(Qt.point(i * width / (samples.length - 1), height - 8 - (height - 16) * samples[i] / top))
            return points
        }
        function gridLines(height) { return [8, 8 + (height - 16) / 3, 8 + 2 * (height - 16) / 3, height - 8] }
    }
    QtObject {
        id: historyModel
        property var entries: [
            { title: "Германия", detail: "2024-05-01 14:05 · 42 мин · 1.204 ГБ" },
            { title: "Нидерланды", detail: "2024-04-30 09:12 · 7 мин · 0.081 ГБ" },
            { title: "Дом", detail: "2024-04-29 21:40 · 0 мин · 0.001 ГБ" }
        ]
    }
    QtObject {
        id: securityModel
        property var modes: [{ key: "everything", title: "Весь трафик через VPN" }, { key: "ruDirect", title: "Российские сайты напрямую" }]
        property string mode: "ruDirect"
        property bool lanAccess: true
        signal notice(string text)
        function chooseMode(key) {}
        function setLanAccess(value) {}
        function openAndroidSettings() {}
    }
    QtObject {
        id: settingsModel
        property string theme: scene.dark ? "dark" : "light"
        property bool reduceMotion: false
        property bool autoConnect: true
        property string footer: "KELN VPN · 3.1.4-soft.11"
        signal notice(string text)
        function chooseTheme(mode) {}
        function setReduceMotion(value) {}
        function setAutoConnect(value) {}
        function openSecurity() {}
        function copyReport() {}
    }
    // The account model's texts in each state, as the real model words them.
    QtObject {
        id: accountModel
        readonly property bool on: scene.account !== "signedOut" && scene.account !== "pending"
        readonly property bool lifetime: scene.account === "lifetime"
        property bool loading: false
        property bool signedIn: on
        property bool busy: scene.account === "pending"
        property string title: on ? "Анна Смирнова" : "KELN ID"
        property string statusLine: !on ? "" : scene.account === "checking" ? "Проверяем срок подписки…"
                                    : lifetime ? "Бессрочный доступ" : "Подписка · Активна ещё 23 дня"
        property string untilLine: !on || scene.account === "checking" ? "" : lifetime ? "Без ограничения срока" : "До 31.01.2027"
        property string kelnId: !on || scene.account === "checking" ? "" : "K-4821-7730"
        property string signInLabel: busy ? "Ждём вход в браузере…" : "Войти через KELN ID"
        property bool signInWaiting: busy
        property bool chainVisible: !lifetime
        property string chainPrice: on ? "2,000000 USDT / месяц" : "$2 / месяц"
        property string balanceLine: on ? "Баланс VPN: 1.5 USDT" : ""
        property bool chainWaiting: scene.account === "awaiting"
        property string chainPayLabel: chainWaiting ? "Открыть оплату" : "Оплатить месяц"
        property bool cardVisible: on && !lifetime
        property var cardPlans: [
            { id: "p1", label: "1 месяц · 300,00 ₽" },
            { id: "p3", label: "3 месяца · 800,00 ₽ · −11%" },
            { id: "p12", label: "12 месяцев · 2900,00 ₽ · −19%" }
        ]
        property bool cardWaiting: false
        property string devicesTitle: on ? "Устройства · 2/" + (lifetime ? 5 : 2) : ""
        property var devices: on ? [
            { id: "d1", name: "Windows · desk-1", detail: "Это устройство", revokeText: "Вы выйдете из аккаунта на этом устройстве." },
            { id: "d2", name: "Pixel 8", detail: "KELN VPN", revokeText: "Устройство потеряет доступ к серверам KELN VPN." }
        ] : []
        property string message: scene.account === "message" ? "Доступ в кабинете закрыт. Серверы завершат отзыв после восстановления связи." : ""
        property var legalLinks: [
            { caption: "Соглашение", address: "" }, { caption: "Конфиденциальность", address: "" },
            { caption: "Тарифы", address: "" }, { caption: "Контакты", address: "" }
        ]
        function signIn() {}
        function cancelSignIn() {}
        function refresh() {}
        function signOut() {}
        function revokeDevice(id) {}
        function payChain() {}
        function payCard(id) {}
        function openLegal(index) {}
    }
    QtObject {
        id: helpModel
        property string codeWordLine: "Кодовое слово: evergreen"
        signal notice(string text)
        function openSupport() {}
    }
    QtObject {
        id: root
        property bool loaded: scene.loaded
        property bool loading: !scene.loaded && !scene.failed
        property bool failed: scene.failed
        property bool dark: scene.dark
        property string themeMode: scene.dark ? "dark" : "light"
        property bool systemDark: false
        property bool systemReducesMotion: false
        property bool reduceMotion: scene.reduceMotion
        property QtObject appState: state
        property QtObject home: homeModel
        property QtObject importSheet: importModel
        property QtObject profiles: profilesModel
        property QtObject statistics: statsModel
        property QtObject history: historyModel
        property QtObject security: securityModel
        property QtObject settings: settingsModel
        property QtObject account: accountModel
        property QtObject help: helpModel
        function load() {}
        function saveTheme(mode, done) {
            scene.dark = mode === "dark"
            done(true)
        }
    }

    SoftApp {
        id: app
        anchors.fill: parent
        root: root
    }

    onImportOpenChanged: {
        const shell = findShell(app)
        if (shell)
            importOpen ? shell.openImport() : shell.importSheet.close()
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

import QtQuick

// Stand-ins for the models of the statistics, history, protection,
// settings, account and help pages.
QtObject {
    property QtObject statistics: QtObject {
        property string rateText: "—"
        property string downloadText: "—"
        property string uploadText: "—"
        property string receivedText: "—"
        property string sentText: "—"
        property string timeText: "—"
        property bool hasChart: false
        property var series: []
        function polyline(samples, width, height) { return [] }
        function gridLines(height) { return [] }
    }
    property QtObject history: QtObject {
        property var entries: []
    }
    property QtObject security: QtObject {
        property var modes: [{ key: "everything", title: "Весь трафик через VPN" }, { key: "ruDirect", title: "Российские сайты напрямую" }]
        property string mode: "ruDirect"
        property bool lanAccess: true
        property var chosen: []
        signal notice(string text)
        function chooseMode(key) { chosen.push(key) }
        function setLanAccess(value) { lanAccess = value }
        function openAndroidSettings() { notice("Откройте VPN в настройках Android") }
    }
    property QtObject settings: QtObject {
        property string theme: "dark"
        property bool reduceMotion: false
        property bool autoConnect: false
        property string footer: "KELN VPN · 3.1.4-soft.11"
        property int copies: 0
        signal notice(string text)
        function chooseTheme(mode) { theme = mode }
        function setReduceMotion(value) { reduceMotion = value }
        function setAutoConnect(value) { autoConnect = value }
        function openSecurity() {}
        function copyReport() { copies += 1; notice("Отчёт скопирован") }
    }
    property QtObject account: QtObject {
        property bool loading: false
        property bool signedIn: false
        property bool busy: false
        property string title: "KELN ID"
        property string statusLine: ""
        property string untilLine: ""
        property string kelnId: ""
        property string signInLabel: "Войти через KELN ID"
        property bool signInWaiting: false
        property bool chainVisible: true
        property string chainPrice: "$2 / месяц"
        property string balanceLine: ""
        property string chainPayLabel: "Оплатить месяц"
        property bool chainWaiting: false
        property bool cardVisible: false
        property var cardPlans: []
        property bool cardWaiting: false
        property string devicesTitle: ""
        property var devices: []
        property string message: ""
        property var legalLinks: []
        function signIn() {}
        function cancelSignIn() {}
        function refresh() {}
        function signOut() {}
        function revokeDevice(id) {}
        function payChain() {}
        function payCard(id) {}
        function openLegal(index) {}
    }
    property QtObject help: QtObject {
        property string codeWordLine: "Кодовое слово: evergreen"
        property bool opens: false
        signal notice(string text)
        function openSupport() {
            if (!opens)
                notice("Не удалось открыть Telegram. Напишите @bot или на help@example.com")
        }
    }
}

import QtQuick

// Stands in for the profiles screen's model: a few rows and what the page
// asked.
QtObject {
    property var locations: ListModel {
        ListElement { name: "a"; title: "Запасной вход №1"; subtitle: "HTTPS · запасной маршрут"; icon: "number"; number: 1; countryCode: ""; selected: true }
        ListElement { name: "b"; title: "Германия, Франкфурт"; subtitle: "Из вашей подписки"; icon: "globe"; number: 0; countryCode: "DE"; selected: false }
    }
    property int category: 0
    property bool hasSubscriptions: true
    property bool refreshing: false
    property bool autoRefresh: true
    property string summary: ""
    property string emptyText: ""
    property bool busy: false
    property var subscriptions: [{ id: "s1", name: "<b>Провайдер</b>", line: "2 профиля" }]
    property int opens: 0
    property var selectedRows: []
    property var removed: []
    property int refreshes: 0
    signal notice(string text)
    function open() { opens += 1 }
    function select(row) { selectedRows.push(row) }
    function selectAutomatically() {}
    function refreshAll() { refreshes += 1 }
    function refreshSubscription(id) {}
    function removeSubscription(id) { removed.push(id) }
}

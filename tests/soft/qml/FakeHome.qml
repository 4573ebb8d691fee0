import QtQuick

QtObject {
    property string profileTitle: "Выберите профиль"
    property string profileIcon: "globe"
    property int profileNumber: 0
    property string profileCountryCode: ""
    property bool invitationVisible: true
    property string rateText: "—"
    property string transferredText: "—"
    property int opened: 0
    function openProfiles() { opened += 1 }
}

import QtQuick
import Keln.Soft

// Switches between the light and the dark theme with the reveal; without a
// reveal above it there is nothing to switch with.
SoftRoundButton {
    id: toggle
    objectName: "themeToggle"
    diameter: 42
    tooltip: "Сменить тему"
    iconName: SoftTheme.dark ? "lightMode" : "darkMode"
    iconSize: 19
    iconColor: SoftTheme.primary
    borderColor: SoftTheme.outlineVariant
    enabled: SoftThemeSwitch.reveal !== null
    onClicked: SoftThemeSwitch.reveal.change(SoftTheme.dark ? "light" : "dark", SoftThemeSwitch.buttonCentre(toggle),
                                             function(ok) { if (!ok) SoftNotice.show("Не удалось сохранить тему") })
}

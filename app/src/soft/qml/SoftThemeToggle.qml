import QtQuick

// Switches between the light and the dark theme.
SoftRoundButton {
    diameter: 42
    tooltip: "Сменить тему"
    iconName: SoftTheme.dark ? "lightMode" : "darkMode"
    iconSize: 19
    iconColor: SoftTheme.primary
    borderColor: SoftTheme.outlineVariant
    onClicked: SoftThemeSwitch.request(!SoftTheme.dark)
}

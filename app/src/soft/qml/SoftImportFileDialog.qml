import QtQuick
import Qt.labs.platform as Platform

// The system's file picker for the import sheet. Its own file, so the
// platform module loads when the user first asks for a file, not with the
// first frame.
Platform.FileDialog {
    title: "Из файла"
    nameFilters: ["Файлы WireGuard (*.conf)", "Текстовые файлы (*.txt)"]
}

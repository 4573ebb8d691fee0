pragma Singleton
import QtQuick

// The change operation of the theme: controls ask, the root saves.
QtObject {
    signal requested(bool dark)

    function request(dark) { requested(dark) }
}

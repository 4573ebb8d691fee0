pragma Singleton
import QtQuick

// softNotice: every page reports short confirmations and error sentences
// here; the root's notice bar shows the latest one.
QtObject {
    signal requested(string text, int milliseconds)

    function show(text, milliseconds) {
        requested(text, milliseconds === undefined ? 4000 : milliseconds)
    }
}

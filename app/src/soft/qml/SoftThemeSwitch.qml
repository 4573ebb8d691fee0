pragma Singleton
import QtQuick

// Where controls find the theme change: the reveal registers itself while it
// lives; without one there is no animated change to ask for.
QtObject {
    property Item reveal: null

    // The centre of `item` in global coordinates; the origin without an item.
    function buttonCentre(item) {
        return item ? item.mapToGlobal(item.width / 2, item.height / 2) : Qt.point(0, 0)
    }
}

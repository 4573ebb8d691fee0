import QtQuick
import Keln.Soft

// The real profiles page over the real model.
Item {
    required property QtObject profiles
    SoftProfiles { anchors.fill: parent; profiles: parent.profiles }
}

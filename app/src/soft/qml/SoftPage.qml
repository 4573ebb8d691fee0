import QtQuick
import QtQuick.Controls

// A vertically scrolling column of the children with page margins.
Flickable {
    id: page

    default property alias children: column.data
    property real spacing: 14

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * SoftTheme.pageMargin
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: column
        x: SoftTheme.pageMargin
        y: SoftTheme.pageMargin
        width: page.width - 2 * SoftTheme.pageMargin
        spacing: page.spacing
    }
}

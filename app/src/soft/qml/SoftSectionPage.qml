import QtQuick

// A section whose screen is built elsewhere; until then it shows the
// section's title.
SoftPage {
    id: page
    property string title
    SoftHeading { title: page.title }
}

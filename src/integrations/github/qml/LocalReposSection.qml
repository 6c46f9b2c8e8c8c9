import QtQuick
import Quorvel

// "On this computer": the heading of one affiliation's checkouts. `entry` is the entry's map.
// Placed by hand once its texts are made, as a row layout would place them (whole pixels, the count
// at the right end).
Item {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})
    property bool ready: false

    Component.onCompleted: {
        root.ready = true
        place()
    }
    onWidthChanged: if (ready) place()
    onEntryChanged: if (ready) Qt.callLater(place)

    // "collaborator", made only for a heading that shows it: a hidden text is still laid out.
    property Item collaboratorText: null
    // The texts are never given a size, so their width and height are their natural size.
    function place() {
        if (entry.collaborator && !collaboratorText)
            root.collaboratorText = collaboratorPart.createObject(content)
        else if (!entry.collaborator && collaboratorText) {
            collaboratorText.destroy()
            root.collaboratorText = null
        }
        const collaborator = collaboratorText !== null
        const line = Math.max(Math.ceil(title.height), collaborator ? Math.ceil(collaboratorText.height) : 0,
            Math.ceil(count.height))
        title.y = Math.round((line - Math.ceil(title.height)) / 2)
        if (collaborator) {
            collaboratorText.x = Math.ceil(title.width) + 6
            collaboratorText.y = Math.round((line - Math.ceil(collaboratorText.height)) / 2)
        }
        count.x = width - 32 - Math.ceil(count.width)
        count.y = Math.round((line - Math.ceil(count.height)) / 2)
        content.height = line
    }

    implicitHeight: content.height + 14
    Item {
        id: content
        x: 16
        y: 10
        Text { id: title; objectName: "sectionTitle"; text: root.entry.title; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.DemiBold; color: "#57ffffff" }
        Component {
            id: collaboratorPart
            Text { text: "collaborator"; font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.Medium; color: "#3dffffff" }
        }
        Text { id: count; text: String(root.entry.count); font.family: "Inter"; font.pointSize: 7.125; font.weight: Font.Medium; color: "#38ffffff" }
    }
}

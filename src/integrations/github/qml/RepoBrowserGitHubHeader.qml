import QtQuick
import Quorvel

// "On GitHub": the part's header, with a spinner while the repositories load. `sheet` is the
// browser model's map. Placed by hand once its parts are made, as a row layout would place them
// (whole pixels, the spinner at the right end); the cloud symbol is its glyph alone, placed as a
// Symbol of size 9.5 centres it in its 12 pixel box.
Item {
    id: header
    property var model
    property var sheet: ({})
    property var entry: ({})
    property bool ready: false

    Component.onCompleted: {
        header.ready = true
        place()
    }
    onWidthChanged: if (ready) place()
    onSheetChanged: if (ready) Qt.callLater(place)

    // The title is never given a size, so its width and height are its natural size.
    function place() {
        const loading = spinner.active
        const line = Math.max(12, Math.ceil(title.height), loading ? 16 : 0)
        glyph.x = 6 - RepoRowPlacement.middle(glyph.width)
        glyph.y = Math.round((line - 12) / 2) + 6 - RepoRowPlacement.middle(glyph.height)
        title.x = 18
        title.y = Math.round((line - Math.ceil(title.height)) / 2)
        spinner.x = width - 32 - 16
        spinner.y = Math.round((line - 16) / 2)
        content.height = line
    }

    implicitHeight: content.height + 18
    Item {
        id: content
        x: 16
        y: 12
        Text { id: glyph; text: Symbols.glyph("cloud"); font.family: Symbols.fontFamily; font.pointSize: 8.55; color: "#8fffffff" }
        Text { id: title; text: "On GitHub"; font.family: "Inter"; font.pointSize: 7.5; font.bold: true; color: "#8fffffff" }
        Loader {
            id: spinner
            active: header.sheet.loadingRemote || false
            width: 16
            height: 16
            sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
        }
    }
}

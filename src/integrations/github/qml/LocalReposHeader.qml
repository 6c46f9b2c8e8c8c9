import QtQuick
import Quorvel

// "On this computer": the part's header of the repository browser, with the checkout count and
// the rescan button. `sheet` is the browser model's map, `model` takes the actions. Placed by hand
// once its parts are made, as a row layout would place them (whole pixels, the rescan button or
// the spinner at the right end); the drive symbol is its glyph alone, placed as a Symbol of size
// 9.5 centres it in its 12 pixel box.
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
    onSheetChanged: if (ready) Qt.callLater(place)

    // The list hands the pointer on (it handles the pointer for all its rows): over the rescan
    // stand-in it builds the button, and a tap there clicks it.
    function overStandIn(point) {
        return rescan.visible && !rescan.built && rescan.contains(mapToItem(rescan, point))
    }
    function hoverAt(point) {
        if (overStandIn(point))
            rescan.build(false)
    }
    function tapAt(point) {
        if (overStandIn(point))
            rescan.build(true)
    }

    // The texts are never given a size, so their width and height are their natural size.
    function place() {
        const line = Math.max(12, Math.ceil(title.height), Math.ceil(count.height), 16)
        glyph.x = 6 - RepoRowPlacement.middle(glyph.width)
        glyph.y = Math.round((line - 12) / 2) + 6 - RepoRowPlacement.middle(glyph.height)
        title.x = 18
        title.y = Math.round((line - Math.ceil(title.height)) / 2)
        count.x = 18 + Math.ceil(title.width) + 6
        count.y = Math.round((line - Math.ceil(count.height)) / 2)
        const end = width - 32 - 16
        spinner.x = end
        spinner.y = Math.round((line - 16) / 2)
        rescan.x = end
        rescan.y = Math.round((line - 16) / 2)
        rescanGlyph.x = 8 - RepoRowPlacement.middle(rescanGlyph.width)
        rescanGlyph.y = 8 - RepoRowPlacement.middle(rescanGlyph.height)
        content.height = line
    }

    implicitHeight: content.height + 18
    Item {
        id: content
        x: 16
        y: 12
        Text { id: glyph; text: Symbols.glyph("internaldrive"); font.family: Symbols.fontFamily; font.pointSize: 8.55; color: "#70ffffff" }
        Text { id: title; text: "On this computer"; font.family: "Inter"; font.pointSize: 7.5; font.bold: true; color: "#70ffffff" }
        Text { id: count; objectName: "localCount"; text: String(root.sheet.localCount || 0); font.family: "Inter"; font.pointSize: 7.125; font.weight: Font.DemiBold; color: "#4dffffff" }
        Loader {
            id: spinner
            active: root.sheet.scanning || false
            width: 16
            height: 16
            sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
        }
        // The rescan button. At rest its glyph alone, placed as the button's Symbol centres it in
        // the button's 16 pixel box; the button itself is built once the pointer, a tap or the
        // keyboard focus reaches it. The stand-in holds the button's place in the Tab order and
        // answers assistive tools as the button.
        Item {
            id: rescan
            objectName: "rescanButton"
            // Set once when the button is made.
            property bool built: false
            property Item button: null
            visible: !(root.sheet.scanning || false)
            width: 16
            height: 16
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.onPressAction: build(true)
            onActiveFocusChanged: {
                if (activeFocus) {
                    build(false)
                    button.forceActiveFocus(Qt.TabFocusReason)
                } else if (built) {
                    // Out of the Tab order once it has handed its focus on: the button holds the place.
                    activeFocusOnTab = false
                }
            }

            function build(click) {
                if (!built) {
                    button = rescanButtonPart.createObject(rescan)
                    built = true
                    rescanGlyph.visible = false
                    Accessible.ignored = true
                    if (!activeFocus)
                        activeFocusOnTab = false
                }
                if (click)
                    button.clicked()
            }

            // Centred in the button's box as the header is placed.
            Text {
                id: rescanGlyph
                text: Symbols.glyph("arrow.clockwise")
                font.family: Symbols.fontFamily
                font.pointSize: 8.55
                color: "#57ffffff"
            }
            Component {
                id: rescanButtonPart
                PlainClickableButton {
                    objectName: "rescanControl"
                    width: 16
                    height: 16
                    onClicked: root.model.rescanLocal()
                    contentItem: Symbol { name: "arrow.clockwise"; size: 9.5; color: "#57ffffff" }
                    PanelToolTip.text: "Scan again for repositories"
                    PanelToolTip.visible: hovered
                }
            }
        }
    }
}

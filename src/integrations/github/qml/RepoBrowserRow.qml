import QtQuick
import Quorvel

// "On GitHub": one repository of the account, that expands to clone it, use it for /pr, start /pr
// there, show or open it, and check out its branches. The browser builds it straight into its row's
// loader (as it does the part's header, its text and the divider before it); `sheet` is the
// browser model's map, `model` takes the actions, `entry` the repository's map.
Item {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})

    objectName: "githubRow"
    implicitHeight: line.height + (detail ? detail.height + 14 : 0) + (root.entry.last ? 0 : 1)

    // The row's line is placed by hand (RepoRowPlacement), once its parts are made, as a row layout
    // inset by 16 and 11 would place it (the symbol, the text column, a spacer of at least 8 and the
    // chevron or the spinner). The symbols are their glyphs alone, placed as a Symbol centres its
    // glyph (three layouts a row took much of the list's first frame).
    property bool ready: false
    // The natural size of the description, read once for an entry: a text given its width lays
    // itself out again to tell its natural size.
    property bool measured: false
    property real descriptionWidth: 0
    property real descriptionHeight: 0
    property bool placedOnce: false
    Component.onCompleted: {
        root.ready = true
        if (width > 0)
            place()
    }
    onWidthChanged: if (ready) place()
    onEntryChanged: {
        if (ready) {
            root.measured = false
            Qt.callLater(place)
        }
    }

    // The parts only some repositories have, made only for those: the badges, the spinner while it
    // is cloned, and the expanded row's shade and detail.
    property Item badges: null
    property Item spinner: null
    property Item shade: null
    property Item detail: null
    function part(current, wanted, file, parentItem, properties) {
        if (!wanted) {
            if (current)
                current.destroy()
            return null
        }
        return current || Qt.createComponent(file).createObject(parentItem, properties)
    }

    function place() {
        if (!measured) {
            root.descriptionWidth = placedOnce ? description.implicitWidth : description.width
            root.descriptionHeight = description.height
            root.measured = true
        }
        root.badges = part(badges, entry.cloned || entry.archived, "RepoBrowserRowBadges.qml", line, { row: root })
        root.spinner = part(spinner, entry.cloning, "ActivityParticleOrbit.qml", line,
            { objectName: "githubCloning", implicitWidth: 16, implicitHeight: 16 })
        root.shade = part(shade, entry.expanded, "RepoBrowserRowShade.qml", root, { row: root })
        root.detail = part(detail, entry.expanded, "RepoBrowserRowDetail.qml", root, { row: root })
        line.implicitHeight = RepoRowPlacement.place(line, entry.description.length > 0, entry.language.length > 0,
            entry.cloning, descriptionWidth, descriptionHeight)
        if (detail)
            detail.y = line.implicitHeight
        root.placedOnce = true
    }

    // The list hands the pointer on (it handles the pointer for all its rows): over the line it
    // builds the line's button, and a tap there clicks it; `point` is in the row's coordinates.
    function overStandIn(point) {
        return !line.button && line.contains(mapToItem(line, point))
    }
    function hoverAt(point) {
        if (overStandIn(point))
            line.build(false)
    }
    function tapAt(point) {
        if (overStandIn(point))
            line.build(true)
    }

    // The line, which expands the row. At rest it is its parts alone; its button is built once the
    // pointer, a tap or the keyboard focus reaches it (a control per row took a share of the list's
    // first frame). Until then the line holds the button's place in the Tab order and answers
    // assistive tools as the button.
    Item {
        id: line
        property Item button: null
        width: parent.width
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.onPressAction: build(true)
        onActiveFocusChanged: {
            if (activeFocus) {
                build(false)
                button.forceActiveFocus(Qt.TabFocusReason)
            } else if (button) {
                // Out of the Tab order once it has handed its focus on: the button holds the place.
                activeFocusOnTab = false
            }
        }

        function build(click) {
            if (!button) {
                button = Qt.createComponent("RepoBrowserRowButton.qml").createObject(line, { row: root })
                // The line's parts dim with the button while it is pressed, as its content would.
                opacity = Qt.binding(() => button.opacity)
                Accessible.ignored = true
                // Still in the Tab order while it hands its focus on, which it may not drop while it
                // has it.
                if (!activeFocus)
                    activeFocusOnTab = false
            }
            if (click)
                button.clicked()
        }

        Text {
            id: glyph
            objectName: "githubGlyph"
            text: Symbols.glyph(root.entry.isPrivate ? "lock.fill" : "book.closed")
            font.family: Symbols.fontFamily
            font.pointSize: 9
            color: "#66ffffff"
        }
        Text { id: name; objectName: "githubName"; text: root.entry.name; font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#ebffffff" }
        Text { id: owner; objectName: "githubOwner"; text: root.entry.owner; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.Medium; color: "#57ffffff" }
        Text { id: description; objectName: "githubDescription"; elide: Text.ElideRight; text: root.entry.description; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#57ffffff" }
        Text { id: language; objectName: "githubLanguage"; text: root.entry.language; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#57ffffff" }
        // The chevron's box, turned a quarter while the row is expanded; its glyph is centred in it
        // as the line is placed.
        Item {
            objectName: "githubChevron"
            width: 11
            height: 11
            rotation: root.entry.expanded ? 90 : 0
            Text {
                text: Symbols.glyph("chevron.right")
                font.family: Symbols.fontFamily
                font.pointSize: 8.1
                color: "#57ffffff"
            }
        }
    }
    Rectangle {
        visible: !root.entry.last
        x: 16
        y: parent.height - 1
        width: parent.width - 16
        height: 1
        color: "#0dffffff"
    }
}

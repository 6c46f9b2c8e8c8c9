import QtQuick
import Quorvel

// "On this computer": one checkout found on disk, with its push and "Use" buttons and a context
// menu. The browser builds it straight into its row's loader (as it does the part's header, hint
// and sections: LocalReposHeader, LocalReposHint, LocalReposSection); `sheet` is the browser
// model's map, `model` takes the actions, `entry` the checkout's map.
Rectangle {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})

    objectName: "localRow"
    color: root.entry.active ? "#0affffff" : "transparent"

    // The list handles the pointer for all its checkout rows (a handler per row slowed its first
    // frame): a right click opens its one menu for the row, the pointer over a Use stand-in builds
    // the button (hoverAt), a tap on it builds and clicks it (tapAt); `point` is in the row's
    // coordinates.
    function overStandIn(point) {
        return useSlot.visible && !useSlot.built && useSlot.contains(mapToItem(useSlot, point))
    }
    function hoverAt(point) {
        if (overStandIn(point))
            useSlot.build(false)
    }
    function tapAt(point) {
        if (overStandIn(point))
            useSlot.build(true)
    }

    // The row is placed by hand (CheckoutRowPlacement), once its parts are made, as a row layout
    // inset by 16 and 10 would place it: sizes rounded up to whole pixels, items centred on their
    // line at whole pixels, the text column taking the room the trailing buttons leave (a layout
    // per line of the row, or a binding per position, took much of the list's first frame). A name
    // or folder line too long for that room elides its name or folder. The symbols are their glyphs
    // alone, placed as a Symbol centres its glyph. Every part is the row's own child: an item per
    // line would only cost its making.
    property bool ready: false
    // The natural sizes of the row's texts, read once: a text given its width lays itself out again
    // to tell its natural size.
    property var measured: null
    property bool placedOnce: false
    Component.onCompleted: {
        root.ready = true
        if (width > 0)
            place()
    }
    onWidthChanged: if (ready) place()
    onEntryChanged: {
        if (ready) {
            root.measured = null
            Qt.callLater(place)
        }
    }

    // The parts only some checkouts have, made (and their texts set) only for those: an empty part
    // still costs its making in every row.
    property Item activeBadge: null
    property Item summary: null
    property Item stack: null
    property Item uncommitted: null
    property Item push: null
    function part(current, wanted, make, properties) {
        if (!wanted) {
            if (current)
                current.destroy()
            return null
        }
        if (current) {
            for (const name in properties)
                current[name] = properties[name]
            return current
        }
        return Qt.createComponent(make).createObject(root, properties)
    }
    // A part is looked at only where the row has it or wants it: most rows have none, and their
    // parts' texts and properties need not be read or made for them.
    function syncParts() {
        const e = entry
        if (activeBadge || e.active)
            root.activeBadge = part(activeBadge, e.active, "LocalRepoActiveBadge.qml", {})
        if (summary || e.summary.length > 0)
            root.summary = part(summary, e.summary.length > 0, "LocalRepoSummary.qml", { text: e.summary })
        if (stack || e.stack.length > 0)
            root.stack = part(stack, e.stack.length > 0, "LocalRepoDetail.qml", { objectName: "localStack", text: e.stack })
        if (uncommitted || e.uncommitted.length > 0)
            root.uncommitted = part(uncommitted, e.uncommitted.length > 0, "LocalRepoDetail.qml",
                { objectName: "localUncommitted", text: e.uncommitted })
        // The spinner while it pushes, else the push button; most rows have nothing to push.
        const pushes = e.pushLabel.length > 0
        if (!push && !pushes)
            return
        const pushing = pushes && e.pushing
        if (push && push.objectName !== (pushing ? "pushingSpinner" : "pushButton"))
            root.push = part(push, false)
        root.push = part(push, pushes, pushing ? "ActivityParticleOrbit.qml" : "LocalRepoPushButton.qml",
            pushing ? { objectName: "pushingSpinner", implicitWidth: 16, implicitHeight: 16 } : { row: root })
    }

    // A text that was never given a size is as large as its natural size: its width and height say
    // so without laying it out again, as asking for its implicit size would.
    function measure() {
        const sized = placedOnce
        return {
            labelWidth: sized ? useLabel.implicitWidth : useLabel.width,
            labelHeight: sized ? useLabel.implicitHeight : useLabel.height,
            nameWidth: sized ? localName.implicitWidth : localName.width,
            nameHeight: sized ? localName.implicitHeight : localName.height,
            folderWidth: sized ? localFolder.implicitWidth : localFolder.width,
            folderHeight: sized ? localFolder.implicitHeight : localFolder.height
        }
    }
    function place() {
        if (!measured)
            root.measured = measure()
        root.placedOnce = true
        syncParts()
        root.implicitHeight = CheckoutRowPlacement.place(root, entry.active, entry.branch.length > 0,
            measured.nameWidth, measured.nameHeight, measured.folderWidth, measured.folderHeight,
            measured.labelWidth, measured.labelHeight)
    }

    Text {
        id: folderGlyph
        objectName: "localGlyph"
        text: Symbols.glyph(root.entry.active ? "largecircle.fill.circle" : "folder")
        font.family: Symbols.fontFamily
        font.pointSize: 9
        color: root.entry.active ? "#b8ffffff" : "#5cffffff"
    }
    Text {
        id: localName
        objectName: "localName"
        text: root.entry.name
        font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#e0ffffff"; elide: Text.ElideRight
    }
    Rectangle {
        id: branchBadge
        objectName: "branchBadge"
        height: 14
        radius: 7
        color: "#12ffffff"
    }
    // The badge's symbol and name, beside it rather than in it so that they need no place of their
    // own inside it. The badge and they show only for a checkout on a branch, and the Use slot on
    // every checkout but the active one: the placement switches them, as it places them.
    Text {
        id: branchGlyph
        objectName: "branchGlyph"
        text: Symbols.glyph("arrow.triangle.branch")
        font.family: Symbols.fontFamily
        font.pointSize: 6.75
        color: "#70ffffff"
    }
    Text {
        id: branchText
        objectName: "branchText"
        text: root.entry.branch
        font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.DemiBold; color: "#70ffffff"
    }
    Text {
        id: localFolder
        objectName: "localFolder"
        text: root.entry.folder
        elide: Text.ElideLeft
        font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#3dffffff"
    }
    // "Use", on every checkout but the active one. At rest a light stand-in with the button's look
    // draws it (the compact secondary button's padding, height, fill, ring, label size and colour,
    // given as constants); the button itself is built once the pointer, a tap or the keyboard focus
    // reaches it (a control per row took a quarter of the list's first frame). The stand-in holds
    // the button's place in the Tab order and answers assistive tools as the button.
    // The slot is the stand-in's fill until the button is made.
    Rectangle {
        id: useSlot
        objectName: "useButton"
        // Set once when the button is made: what changes then is switched by hand rather than
        // through bindings in every row.
        property bool built: false
        property Item button: null
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Use"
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
                button = Qt.createComponent("LocalRepoUseButton.qml").createObject(useSlot, { row: root })
                built = true
                color = "transparent"
                standInRing.visible = false
                useLabel.visible = false
                Accessible.ignored = true
                // Still in the Tab order while it hands its focus on, which it may not drop while it
                // has it.
                if (!activeFocus)
                    activeFocusOnTab = false
                root.measured = null
                root.place()
            }
            if (click)
                button.clicked()
        }

        radius: 7
        color: "#11ffffff"
        Rectangle {
            id: standInRing
            objectName: "useStandInRing"
            radius: 7
            color: "transparent"
            border.width: 0.5
            border.color: "#1bffffff"
        }
        Text {
            id: useLabel
            objectName: "useStandInLabel"
            text: "Use"
            font.family: "Inter"
            font.pointSize: 8.25
            font.weight: Font.DemiBold
            color: "#8fffffff"
        }
    }
}

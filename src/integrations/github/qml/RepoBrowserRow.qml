import QtQuick
import QtQuick.Layouts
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

    component Badge: Rectangle {
        property string text
        // Whole pixels, as the layouts that place badges give them.
        implicitWidth: Math.round(badgeText.implicitWidth + 10)
        implicitHeight: Math.round(badgeText.implicitHeight + 3)
        radius: height / 2
        color: "#14ffffff"
        Text { id: badgeText; anchors.centerIn: parent; text: parent.text; font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.DemiBold; color: "#8fffffff" }
    }

    objectName: "githubRow"
    implicitHeight: expandButton.height + (detail.active ? detail.height + 14 : 0) + (root.entry.last ? 0 : 1)

    // The row's line is placed by hand, once its parts are made, as a row layout inset by 16 and 11
    // would place it (the symbol, the text column, a spacer of at least 8 and the chevron or the
    // spinner): sizes rounded up to whole pixels, items centred on their line at whole pixels, the
    // description taking the room the spacer leaves and eliding what does not fit. The symbols are
    // their glyphs alone, placed as a Symbol centres its glyph (three layouts a row took much of the
    // list's first frame).
    property bool ready: false
    // The natural sizes of the texts, read once: a text given its width lays itself out again to
    // tell its natural size.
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

    // The parts only some repositories have, made only for those.
    property Item badges: null
    property Item spinner: null
    property Item shade: null
    function part(current, wanted, make, parentItem) {
        if (!wanted) {
            if (current)
                current.destroy()
            return null
        }
        return current || make.createObject(parentItem)
    }

    // Where anchors.centerIn puts the middle of an item `size` long.
    function middle(size) {
        return Math.floor(size) % 2 ? (size + 1) / 2 : size / 2
    }
    // Only the description is ever given a width: until then its width is its natural width.
    function measure() {
        return {
            nameWidth: name.width, nameHeight: name.height,
            ownerWidth: owner.width, ownerHeight: owner.height,
            descriptionWidth: placedOnce ? description.implicitWidth : description.width, descriptionHeight: description.height,
            languageWidth: language.width, languageHeight: language.height
        }
    }
    function place() {
        if (!measured)
            root.measured = measure()
        root.badges = part(badges, entry.cloned || entry.archived, badgesPart, expandButton)
        root.spinner = part(spinner, entry.cloning, spinnerPart, expandButton)
        root.shade = part(shade, entry.expanded, shadePart, root)

        const hasDescription = entry.description.length > 0
        const hasLanguage = entry.language.length > 0
        // The name line: the name, the owner, the badges, 6 apart.
        const nameHeight = Math.ceil(measured.nameHeight)
        const ownerHeight = Math.ceil(measured.ownerHeight)
        const badgesWidth = badges ? Math.ceil(badges.implicitWidth) : 0
        const badgesHeight = badges ? Math.ceil(badges.implicitHeight) : 0
        const nameLine = Math.max(nameHeight, ownerHeight, badgesHeight)
        const nameLineWidth = Math.ceil(measured.nameWidth) + 6 + Math.ceil(measured.ownerWidth)
            + (badges ? 6 + badgesWidth : 0)
        const descriptionHeight = hasDescription ? Math.ceil(measured.descriptionHeight) : 0
        const languageWidth = hasLanguage ? Math.ceil(measured.languageWidth) : 0
        const languageHeight = hasLanguage ? Math.ceil(measured.languageHeight) : 0
        const columnHeight = nameLine + (hasDescription ? 3 + descriptionHeight : 0)
            + (hasLanguage ? 3 + languageHeight : 0)
        // The trailing part: the chevron's 11 pixel box, or the spinner.
        const trailing = spinner ? 16 : 11
        const height = Math.max(14, columnHeight, trailing)

        // The symbol: size 10, a 12 pixel box at (0, 2) on the line.
        glyph.x = 16 + 6 - middle(glyph.width)
        glyph.y = 11 + 2 + 6 - middle(glyph.height)

        const left = 16 + 22
        const top = 11 + Math.round((height - columnHeight) / 2)
        name.x = left
        name.y = top + Math.round((nameLine - nameHeight) / 2)
        owner.x = left + Math.ceil(measured.nameWidth) + 6
        owner.y = top + Math.round((nameLine - ownerHeight) / 2)
        if (badges) {
            badges.x = owner.x + Math.ceil(measured.ownerWidth) + 6
            badges.y = top + Math.round((nameLine - badgesHeight) / 2)
        }
        // The text column shares the room the symbol and the trailing part leave with the spacer,
        // which keeps at least 8; the description, filling the column, elides past that.
        const room = root.width - 32 - 12 - trailing - 30
        if (hasDescription) {
            const column = Math.max(room - 8, nameLineWidth, languageWidth)
            description.x = left
            description.y = top + nameLine + 3
            description.width = Math.min(Math.ceil(measured.descriptionWidth), column)
        }
        language.x = left
        language.y = top + nameLine + 3 + (hasDescription ? descriptionHeight + 3 : 0)

        const end = root.width - 16
        chevron.x = end - 11
        chevron.y = 11 + Math.round((height - 11) / 2)
        if (spinner) {
            spinner.x = end - 16
            spinner.y = 11 + Math.round((height - 16) / 2)
        }
        expandButton.implicitHeight = height + 22
        root.placedOnce = true
    }

    Component {
        id: shadePart
        Rectangle {
            z: -1
            width: root.width
            height: expandButton.height + (detail.active ? detail.height + 14 : 0)
            color: "#08ffffff"
        }
    }
    PlainClickableButton {
        id: expandButton
        width: parent.width
        onClicked: root.model.toggleExpand(root.entry.slug)

        Text {
            id: glyph
            text: Symbols.glyph(root.entry.isPrivate ? "lock.fill" : "book.closed")
            font.family: Symbols.fontFamily
            font.pointSize: 9
            color: "#66ffffff"
        }
        Text { id: name; objectName: "githubName"; text: root.entry.name; font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#ebffffff" }
        Text { id: owner; objectName: "githubOwner"; text: root.entry.owner; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.Medium; color: "#57ffffff" }
        Text { id: description; objectName: "githubDescription"; visible: root.entry.description.length > 0; elide: Text.ElideRight; text: root.entry.description; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#57ffffff" }
        Text { id: language; visible: root.entry.language.length > 0; text: root.entry.language; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#57ffffff" }
        // The chevron's box, turned a quarter while the row is expanded.
        Item {
            id: chevron
            objectName: "githubChevron"
            visible: !root.entry.cloning
            width: 11
            height: 11
            rotation: root.entry.expanded ? 90 : 0
            Text {
                x: root.middle(11) - root.middle(width)
                y: root.middle(11) - root.middle(height)
                text: Symbols.glyph("chevron.right")
                font.family: Symbols.fontFamily
                font.pointSize: 8.1
                color: "#57ffffff"
            }
        }
    }
    Component {
        id: badgesPart
        Row {
            objectName: "githubBadges"
            spacing: 6
            Badge { visible: root.entry.cloned; text: "Cloned" }
            Badge { visible: root.entry.archived; text: "Archived" }
        }
    }
    Component {
        id: spinnerPart
        ActivityParticleOrbit { objectName: "githubCloning"; implicitWidth: 16; implicitHeight: 16 }
    }
    // The expanded detail: actions, then the branches (built only for the expanded row).
    Loader {
        id: detail
        active: root.entry.expanded
        visible: active
        x: 16
        y: expandButton.height
        width: parent.width - 32
        sourceComponent: ColumnLayout {
            objectName: "githubDetail"
            spacing: 10
            Row {
                spacing: 8
                ApprovalButton { visible: !root.entry.cloned; text: "Clone"; role: "primary"; enabled: !root.sheet.cloningAny; onClicked: root.model.clone(root.entry.slug) }
                ApprovalButton { visible: root.entry.cloned; text: "Use for /pr"; role: "primary"; onClicked: root.model.useForPR(root.entry.slug) }
                ApprovalButton { visible: root.entry.cloned; text: "Start /pr here"; role: "secondary"; onClicked: root.model.startPR(root.entry.slug) }
                ApprovalButton { visible: root.entry.cloned; text: "Show in File Manager"; role: "secondary"; onClicked: root.model.reveal(root.entry.localPath) }
                ApprovalButton { visible: root.entry.webURL.length > 0; text: "GitHub"; role: "secondary"; onClicked: root.model.open(root.entry.webURL) }
            }
            Text { text: "Branches"; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.DemiBold; color: "#57ffffff" }
            ActivityParticleOrbit { visible: root.entry.expanded && (root.sheet.loadingBranches || false); implicitWidth: 16; implicitHeight: 16 }
            Text {
                visible: root.entry.expanded && !root.sheet.loadingBranches && (root.sheet.branches || []).length === 0
                text: "No branches returned."
                font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#57ffffff"
            }
            Repeater {
                model: root.entry.expanded && !root.sheet.loadingBranches ? (root.sheet.branches || []) : []
                RowLayout {
                    id: branchLine
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Symbol { name: "arrow.triangle.branch"; size: 9; color: "#57ffffff" }
                    Text { text: branchLine.modelData.name; font.family: "Inter"; font.pointSize: 8.625; font.weight: Font.Medium; color: "#a8ffffff" }
                    Badge { visible: branchLine.modelData.isDefault; text: "default" }
                    Badge { visible: branchLine.modelData.isProtected; text: "protected" }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    PlainClickableButton {
                        visible: root.entry.cloned
                        implicitWidth: checkoutText.implicitWidth
                        implicitHeight: checkoutText.implicitHeight
                        onClicked: root.model.checkout(branchLine.modelData.name, root.entry.slug)
                        contentItem: Text { id: checkoutText; text: "Check out"; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.DemiBold; color: "#8fffffff" }
                    }
                }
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

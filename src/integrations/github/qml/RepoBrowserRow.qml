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

    Rectangle {
        visible: root.entry.expanded
        width: parent.width
        height: expandButton.height + (detail.active ? detail.height + 14 : 0)
        color: "#08ffffff"
    }
    PlainClickableButton {
        id: expandButton
        width: parent.width
        implicitHeight: labelRow.implicitHeight + 22
        onClicked: root.model.toggleExpand(root.entry.slug)
        RowLayout {
            id: labelRow
            x: 16
            y: 11
            width: parent.width - 32
            spacing: 10
            Symbol { Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; name: root.entry.isPrivate ? "lock.fill" : "book.closed"; size: 10; color: "#66ffffff" }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                RowLayout {
                    spacing: 6
                    Text { text: root.entry.name; font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#ebffffff" }
                    Text { text: root.entry.owner; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.Medium; color: "#57ffffff" }
                    // The badges, made only for a row that shows one.
                    Loader {
                        active: root.entry.cloned || root.entry.archived
                        visible: active
                        sourceComponent: Row {
                            spacing: 6
                            Badge { visible: root.entry.cloned; text: "Cloned" }
                            Badge { visible: root.entry.archived; text: "Archived" }
                        }
                    }
                }
                Text { visible: root.entry.description.length > 0; Layout.fillWidth: true; elide: Text.ElideRight; text: root.entry.description; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#57ffffff" }
                Text { visible: root.entry.language.length > 0; text: root.entry.language; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#57ffffff" }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Loader {
                active: root.entry.cloning
                visible: active
                sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
            }
            Symbol { visible: !root.entry.cloning; name: "chevron.right"; size: 9; color: "#57ffffff"; rotation: root.entry.expanded ? 90 : 0 }
        }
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

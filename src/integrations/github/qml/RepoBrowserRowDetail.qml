import QtQuick
import QtQuick.Layouts
import Quorvel

// The expanded GitHub row's detail: its actions, then its branches. Made by the row only while it
// is expanded; `row` is the row (RepoBrowserRow), which places it below its line.
ColumnLayout {
    property Item row
    objectName: "githubDetail"
    x: 16
    width: row.width - 32
    spacing: 10
    Row {
        spacing: 8
        ApprovalButton { visible: !row.entry.cloned; text: "Clone"; role: "primary"; enabled: !row.sheet.cloningAny; onClicked: row.model.clone(row.entry.slug) }
        ApprovalButton { visible: row.entry.cloned; text: "Use for /pr"; role: "primary"; onClicked: row.model.useForPR(row.entry.slug) }
        ApprovalButton { visible: row.entry.cloned; text: "Start /pr here"; role: "secondary"; onClicked: row.model.startPR(row.entry.slug) }
        ApprovalButton { visible: row.entry.cloned; text: "Show in File Manager"; role: "secondary"; onClicked: row.model.reveal(row.entry.localPath) }
        ApprovalButton { visible: row.entry.webURL.length > 0; text: "GitHub"; role: "secondary"; onClicked: row.model.open(row.entry.webURL) }
    }
    Text { text: "Branches"; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.DemiBold; color: "#57ffffff" }
    ActivityParticleOrbit { visible: row.entry.expanded && (row.sheet.loadingBranches || false); implicitWidth: 16; implicitHeight: 16 }
    Text {
        visible: row.entry.expanded && !row.sheet.loadingBranches && (row.sheet.branches || []).length === 0
        text: "No branches returned."
        font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#57ffffff"
    }
    Repeater {
        model: row.entry.expanded && !row.sheet.loadingBranches ? (row.sheet.branches || []) : []
        RowLayout {
            id: branchLine
            required property var modelData
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "arrow.triangle.branch"; size: 9; color: "#57ffffff" }
            Text { text: branchLine.modelData.name; font.family: "Inter"; font.pointSize: 8.625; font.weight: Font.Medium; color: "#a8ffffff" }
            RepoBrowserBadge { visible: branchLine.modelData.isDefault; text: "default" }
            RepoBrowserBadge { visible: branchLine.modelData.isProtected; text: "protected" }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            PlainClickableButton {
                visible: row.entry.cloned
                implicitWidth: checkoutText.implicitWidth
                implicitHeight: checkoutText.implicitHeight
                onClicked: row.model.checkout(branchLine.modelData.name, row.entry.slug)
                contentItem: Text { id: checkoutText; text: "Check out"; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.DemiBold; color: "#8fffffff" }
            }
        }
    }
}

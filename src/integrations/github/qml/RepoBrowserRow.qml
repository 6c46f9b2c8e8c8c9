import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// "On GitHub": one entry of the account's repositories (the part's header, the text standing in for
// the list, the divider after the local part, or a repository that expands to clone it, use it for
// /pr, start /pr there, show or open it, and check out its branches). `sheet` is the browser model's
// map, `model` takes the actions.
Loader {
    id: root

    property var model
    property var sheet: ({})
    property var entry: ({})

    sourceComponent: entry.kind === "divider" ? dividerPart
        : entry.kind === "githubHeader" ? headerPart
        : entry.kind === "githubText" ? textPart : rowPart

    component Badge: Rectangle {
        property string text
        implicitWidth: badgeText.implicitWidth + 10
        implicitHeight: badgeText.implicitHeight + 3
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
        Text { id: badgeText; anchors.centerIn: parent; text: parent.text; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
    }
    Component {
        id: dividerPart
        Item {
            implicitHeight: 9
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
        }
    }
    Component {
        id: headerPart
        Item {
            implicitHeight: headerRow.implicitHeight + 18
            RowLayout {
                id: headerRow
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 6
                Symbol { name: "cloud"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.56) }
                Text { text: "On GitHub"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.bold: true; color: Qt.rgba(1, 1, 1, 0.56) }
                Item { Layout.fillWidth: true }
                ActivityParticleOrbit { visible: root.sheet.loadingRemote || false; implicitWidth: 16; implicitHeight: 16 }
            }
        }
    }
    Component {
        id: textPart
        Item {
            implicitHeight: githubText.implicitHeight + 10
            Text {
                id: githubText
                objectName: "githubText"
                x: 16
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: root.entry.text || ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.34)
            }
        }
    }
    Component {
        id: rowPart
        ColumnLayout {
            id: repoRow
            objectName: "githubRow"
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rowContent.implicitHeight
                color: root.entry.expanded ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
                ColumnLayout {
                    id: rowContent
                    width: parent.width
                    spacing: 0
                    PlainClickableButton {
                        Layout.fillWidth: true
                        implicitHeight: labelRow.implicitHeight + 22
                        onClicked: root.model.toggleExpand(root.entry.slug)
                        contentItem: Item {}
                        RowLayout {
                            id: labelRow
                            x: 16
                            y: 11
                            width: parent.width - 32
                            spacing: 10
                            Symbol { Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; name: root.entry.isPrivate ? "lock.fill" : "book.closed"; size: 10; color: Qt.rgba(1, 1, 1, 0.4) }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                RowLayout {
                                    spacing: 6
                                    Text { text: root.entry.name; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(13); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92) }
                                    Text { text: root.entry.owner; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                                    Badge { visible: root.entry.cloned; text: "Cloned" }
                                    Badge { visible: root.entry.archived; text: "Archived" }
                                }
                                Text { visible: root.entry.description.length > 0; Layout.fillWidth: true; elide: Text.ElideRight; text: root.entry.description; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                                Text { visible: root.entry.language.length > 0; text: root.entry.language; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                            }
                            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                            Loader {
                                active: root.entry.cloning
                                visible: active
                                sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
                            }
                            Symbol { visible: !root.entry.cloning; name: "chevron.right"; size: 9; color: Qt.rgba(1, 1, 1, 0.34); rotation: root.entry.expanded ? 90 : 0 }
                        }
                    }
                    // The expanded detail: actions, then the branches (built only for the expanded row).
                    Loader {
                        active: root.entry.expanded
                        visible: active
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.bottomMargin: 14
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
                            Text { text: "Branches"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.34) }
                            ActivityParticleOrbit { visible: root.entry.expanded && (root.sheet.loadingBranches || false); implicitWidth: 16; implicitHeight: 16 }
                            Text {
                                visible: root.entry.expanded && !root.sheet.loadingBranches && (root.sheet.branches || []).length === 0
                                text: "No branches returned."
                                font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34)
                            }
                            Repeater {
                                model: root.entry.expanded && !root.sheet.loadingBranches ? (root.sheet.branches || []) : []
                                RowLayout {
                                    id: branchLine
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Symbol { name: "arrow.triangle.branch"; size: 9; color: Qt.rgba(1, 1, 1, 0.34) }
                                    Text { text: branchLine.modelData.name; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.66) }
                                    Badge { visible: branchLine.modelData.isDefault; text: "default" }
                                    Badge { visible: branchLine.modelData.isProtected; text: "protected" }
                                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                                    PlainClickableButton {
                                        visible: root.entry.cloned
                                        implicitWidth: checkoutText.implicitWidth
                                        implicitHeight: checkoutText.implicitHeight
                                        onClicked: root.model.checkout(branchLine.modelData.name, root.entry.slug)
                                        contentItem: Text { id: checkoutText; text: "Check out"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                visible: !root.entry.last
                Layout.fillWidth: true
                Layout.leftMargin: 16
                implicitHeight: 1
                color: Qt.rgba(1, 1, 1, 0.05)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The repository browser: the checkouts on this computer and the GitHub repositories of the account
// in one list, filtered by one search field; a GitHub row expands to clone it, use it for /pr,
// start /pr there, show or open it, and check out its branches. `model` is a RepoBrowserSheetModel.
Item {
    id: root

    property var model
    readonly property var sheet: model ? model.sheet : ({})
    readonly property string phase: sheet.phase || "loading"

    implicitWidth: 460
    implicitHeight: Math.max(360, column.implicitHeight)

    component Badge: Rectangle {
        property string text
        implicitWidth: badgeText.implicitWidth + 10
        implicitHeight: badgeText.implicitHeight + 3
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
        Text { id: badgeText; anchors.centerIn: parent; text: parent.text; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
    }
    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            Layout.fillWidth: true
            markKind: "asset"
            markName: "GitHubLogo"
            title: "GitHub"
            subtitle: root.sheet.subtitle || ""
            closeLabel: "Close repositories"
            onClose: root.model.dismiss()
        }
        Rule {}

        // Loading.
        RowLayout {
            objectName: "browserLoading"
            visible: root.phase === "loading"
            Layout.alignment: Qt.AlignCenter
            Layout.fillHeight: true
            spacing: 12
            ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
            Text { text: "Reading your repositories from GitHub…"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.56) }
        }

        // Not connected.
        ColumnLayout {
            objectName: "browserNeedsToken"
            visible: root.phase === "needsToken"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 24
            spacing: 16
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.065)
                Symbol { anchors.centerIn: parent; name: "link"; size: 15; color: Qt.rgba(1, 1, 1, 0.64) }
            }
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text { text: "GitHub isn't connected yet"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(16); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92) }
                Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "Connect GitHub in Settings › Integrations and Quorvel can list, search, and clone your repositories here."; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.56) }
            }
            Row {
                spacing: 10
                ApprovalButton { text: "Open Settings"; role: "primary"; onClicked: root.model.openSettings() }
                ApprovalButton { text: "Cancel"; role: "secondary"; onClicked: root.model.dismiss() }
            }
            Item { Layout.fillHeight: true }
        }

        // Browsing.
        ColumnLayout {
            objectName: "browserBrowsing"
            visible: root.phase === "browsing"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: 42
                spacing: 8
                Symbol { name: "magnifyingglass"; size: 11; color: Qt.rgba(1, 1, 1, 0.34) }
                Basic.TextField {
                    id: search
                    objectName: "browserSearch"
                    Layout.fillWidth: true
                    background: null
                    placeholderText: "Search repositories…"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.34)
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.92)
                    text: root.sheet.query || ""
                    onTextEdited: root.model.queryChange(text)
                    Component.onCompleted: if (root.phase === "browsing") forceActiveFocus()
                }
                ActivityParticleOrbit {
                    visible: root.sheet.searching || false
                    implicitWidth: 16
                    implicitHeight: 16
                    Basic.ToolTip.text: "Searching all of GitHub…"
                }
            }
            RowLayout {
                objectName: "browserNotice"
                visible: (root.sheet.notice || "").length > 0
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                spacing: 7
                Rectangle { implicitWidth: 4; implicitHeight: 4; radius: 2; color: Qt.rgba(1, 1, 1, 0.34) }
                Text { objectName: "browserNoticeText"; Layout.fillWidth: true; wrapMode: Text.Wrap; text: root.sheet.notice || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.56) }
            }
            Rule {}

            Flickable {
                objectName: "browserList"
                visible: root.sheet.showsList || false
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentHeight: listColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: listColumn
                    width: parent.width
                    spacing: 0

                    LocalReposList {
                        visible: (root.sheet.sections || []).length > 0
                        Layout.fillWidth: true
                        model: root.model
                        sheet: root.sheet
                    }
                    Rectangle {
                        visible: (root.sheet.sections || []).length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 1
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 12
                        Layout.bottomMargin: 6
                        spacing: 6
                        Symbol { name: "cloud"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.56) }
                        Text { text: "On GitHub"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.bold: true; color: Qt.rgba(1, 1, 1, 0.56) }
                        Item { Layout.fillWidth: true }
                        ActivityParticleOrbit { visible: root.sheet.loadingRemote || false; implicitWidth: 16; implicitHeight: 16 }
                    }
                    Text {
                        objectName: "githubText"
                        visible: (root.sheet.githubText || "").length > 0
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.bottomMargin: 10
                        wrapMode: Text.Wrap
                        text: root.sheet.githubText || ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.34)
                    }
                    Repeater {
                        model: (root.sheet.githubText || "").length > 0 ? [] : (root.sheet.rows || [])
                        ColumnLayout {
                            id: repoRow
                            objectName: "githubRow"
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: rowContent.implicitHeight
                                color: repoRow.modelData.expanded ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
                                ColumnLayout {
                                    id: rowContent
                                    width: parent.width
                                    spacing: 0
                                    PlainClickableButton {
                                        Layout.fillWidth: true
                                        implicitHeight: labelRow.implicitHeight + 22
                                        onClicked: root.model.toggleExpand(repoRow.modelData.slug)
                                        contentItem: Item {}
                                        RowLayout {
                                            id: labelRow
                                            x: 16
                                            y: 11
                                            width: parent.width - 32
                                            spacing: 10
                                            Symbol { Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; name: repoRow.modelData.isPrivate ? "lock.fill" : "book.closed"; size: 10; color: Qt.rgba(1, 1, 1, 0.4) }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 3
                                                RowLayout {
                                                    spacing: 6
                                                    Text { text: repoRow.modelData.name; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(13); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92) }
                                                    Text { text: repoRow.modelData.owner; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                                                    Badge { visible: repoRow.modelData.cloned; text: "Cloned" }
                                                    Badge { visible: repoRow.modelData.archived; text: "Archived" }
                                                }
                                                Text { visible: repoRow.modelData.description.length > 0; Layout.fillWidth: true; elide: Text.ElideRight; text: repoRow.modelData.description; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                                                Text { visible: repoRow.modelData.language.length > 0; text: repoRow.modelData.language; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                                            }
                                            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                                            ActivityParticleOrbit { visible: repoRow.modelData.cloning; implicitWidth: 16; implicitHeight: 16 }
                                            Symbol { visible: !repoRow.modelData.cloning; name: "chevron.right"; size: 9; color: Qt.rgba(1, 1, 1, 0.34); rotation: repoRow.modelData.expanded ? 90 : 0 }
                                        }
                                    }
                                    // The expanded detail: actions, then the branches.
                                    ColumnLayout {
                                        objectName: "githubDetail"
                                        visible: repoRow.modelData.expanded
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 16
                                        Layout.rightMargin: 16
                                        Layout.bottomMargin: 14
                                        spacing: 10
                                        Row {
                                            spacing: 8
                                            ApprovalButton { visible: !repoRow.modelData.cloned; text: "Clone"; role: "primary"; enabled: !root.sheet.cloningAny; onClicked: root.model.clone(repoRow.modelData.slug) }
                                            ApprovalButton { visible: repoRow.modelData.cloned; text: "Use for /pr"; role: "primary"; onClicked: root.model.useForPR(repoRow.modelData.slug) }
                                            ApprovalButton { visible: repoRow.modelData.cloned; text: "Start /pr here"; role: "secondary"; onClicked: root.model.startPR(repoRow.modelData.slug) }
                                            ApprovalButton { visible: repoRow.modelData.cloned; text: "Show in File Manager"; role: "secondary"; onClicked: root.model.reveal(repoRow.modelData.localPath) }
                                            ApprovalButton { visible: repoRow.modelData.webURL.length > 0; text: "GitHub"; role: "secondary"; onClicked: root.model.open(repoRow.modelData.webURL) }
                                        }
                                        Text { text: "Branches"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.34) }
                                        ActivityParticleOrbit { visible: repoRow.modelData.expanded && (root.sheet.loadingBranches || false); implicitWidth: 16; implicitHeight: 16 }
                                        Text {
                                            visible: repoRow.modelData.expanded && !root.sheet.loadingBranches && (root.sheet.branches || []).length === 0
                                            text: "No branches returned."
                                            font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34)
                                        }
                                        Repeater {
                                            model: repoRow.modelData.expanded && !root.sheet.loadingBranches ? (root.sheet.branches || []) : []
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
                                                    visible: repoRow.modelData.cloned
                                                    implicitWidth: checkoutText.implicitWidth
                                                    implicitHeight: checkoutText.implicitHeight
                                                    onClicked: root.model.checkout(branchLine.modelData.name, repoRow.modelData.slug)
                                                    contentItem: Text { id: checkoutText; text: "Check out"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                visible: !repoRow.modelData.last
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                implicitHeight: 1
                                color: Qt.rgba(1, 1, 1, 0.05)
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "browserEmpty"
                visible: !(root.sheet.showsList || false)
                Layout.alignment: Qt.AlignCenter
                Layout.fillHeight: true
                spacing: 6
                Text { objectName: "browserEmptyTitle"; Layout.alignment: Qt.AlignHCenter; text: root.sheet.emptyTitle || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(13); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
                Text { visible: (root.sheet.emptyDetail || "").length > 0; Layout.alignment: Qt.AlignHCenter; text: root.sheet.emptyDetail || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.model.dismiss()
    }
}

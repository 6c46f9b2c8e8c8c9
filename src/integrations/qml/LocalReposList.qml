import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// "On this computer": the checkouts found on disk, by who owns their GitHub repository, with the
// push and "Use" buttons and a context menu per row. It draws `sheet` (the browser model's map)
// and calls `model` for every action.
ColumnLayout {
    id: root

    property var model
    property var sheet: ({})

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 6
        spacing: 6
        Symbol { name: "internaldrive"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.44) }
        Text { text: "On this computer"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.bold: true; color: Qt.rgba(1, 1, 1, 0.44) }
        Text { objectName: "localCount"; text: String(root.sheet.localCount || 0); font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9.5); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.3) }
        Item { Layout.fillWidth: true }
        ActivityParticleOrbit { visible: root.sheet.scanning || false; implicitWidth: 16; implicitHeight: 16 }
        PlainClickableButton {
            objectName: "rescanButton"
            visible: !(root.sheet.scanning || false)
            implicitWidth: 16
            implicitHeight: 16
            onClicked: root.model.rescanLocal()
            contentItem: Symbol { name: "arrow.clockwise"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.34) }
            Basic.ToolTip.text: "Scan again for repositories"
            Basic.ToolTip.visible: hovered
        }
    }

    Rectangle {
        objectName: "accessHint"
        visible: (root.sheet.accessHint || "").length > 0
        Layout.fillWidth: true
        implicitHeight: hintRow.implicitHeight + 16
        color: Qt.rgba(1, 1, 1, 0.03)
        RowLayout {
            id: hintRow
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 8
            Symbol { Layout.alignment: Qt.AlignTop; name: "lock.shield"; size: 10; color: Qt.rgba(1, 1, 1, 0.42) }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { text: "Some folders couldn't be read"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.66) }
                Text { objectName: "accessHintText"; Layout.fillWidth: true; text: root.sheet.accessHint || ""; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.36) }
            }
        }
    }

    Repeater {
        model: root.sheet.sections || []
        ColumnLayout {
            id: section
            required property var modelData
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 4
                spacing: 6
                Text { objectName: "sectionTitle"; text: section.modelData.title; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.34) }
                Text { visible: section.modelData.collaborator; text: "collaborator"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.24) }
                Item { Layout.fillWidth: true }
                Text { text: String(section.modelData.count); font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.22) }
            }
            Repeater {
                model: section.modelData.rows
                Rectangle {
                    id: localRow
                    objectName: "localRow"
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: rowLayout.implicitHeight + 20
                    color: modelData.active ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: rowMenu.popup()
                    }
                    Basic.Menu {
                        id: rowMenu
                        Basic.MenuItem { text: "Open"; onTriggered: root.model.open(localRow.modelData.path) }
                        Basic.MenuItem { text: "Show in File Manager"; onTriggered: root.model.reveal(localRow.modelData.path) }
                        Basic.MenuSeparator {}
                        Basic.MenuItem { text: "Copy Path"; onTriggered: root.model.copyPath(localRow.modelData.path) }
                    }
                    RowLayout {
                        id: rowLayout
                        x: 16
                        y: 10
                        width: parent.width - 32
                        spacing: 10
                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            name: localRow.modelData.active ? "largecircle.fill.circle" : "folder"
                            size: 10
                            color: Qt.rgba(1, 1, 1, localRow.modelData.active ? 0.72 : 0.36)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            RowLayout {
                                spacing: 6
                                Text { objectName: "localName"; text: localRow.modelData.name; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(13); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.88); elide: Text.ElideRight }
                                Rectangle {
                                    visible: localRow.modelData.branch.length > 0
                                    implicitWidth: branchRow.implicitWidth + 10
                                    implicitHeight: 14
                                    radius: 7
                                    color: Qt.rgba(1, 1, 1, 0.07)
                                    Row {
                                        id: branchRow
                                        anchors.centerIn: parent
                                        spacing: 3
                                        Symbol { name: "arrow.triangle.branch"; size: 7.5; color: Qt.rgba(1, 1, 1, 0.44) }
                                        Text { text: localRow.modelData.branch; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.44) }
                                    }
                                }
                                Rectangle {
                                    objectName: "activeBadge"
                                    visible: localRow.modelData.active
                                    implicitWidth: activeText.implicitWidth + 10
                                    implicitHeight: 14
                                    radius: 7
                                    color: Qt.rgba(1, 1, 1, 0.12)
                                    Text { id: activeText; anchors.centerIn: parent; text: "Active"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.bold: true; color: Qt.rgba(1, 1, 1, 0.58) }
                                }
                            }
                            Text { visible: localRow.modelData.summary.length > 0; Layout.fillWidth: true; text: localRow.modelData.summary; elide: Text.ElideRight; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.38) }
                            RowLayout {
                                spacing: 8
                                Text { visible: localRow.modelData.stack.length > 0; text: localRow.modelData.stack; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.3) }
                                Text { objectName: "localFolder"; text: localRow.modelData.folder; elide: Text.ElideLeft; Layout.maximumWidth: 220; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.24) }
                                Text { visible: localRow.modelData.uncommitted.length > 0; text: localRow.modelData.uncommitted; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.3) }
                            }
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        ActivityParticleOrbit { visible: localRow.modelData.pushing && localRow.modelData.pushLabel.length > 0; implicitWidth: 16; implicitHeight: 16 }
                        ApprovalButton {
                            objectName: "pushButton"
                            visible: !localRow.modelData.pushing && localRow.modelData.pushLabel.length > 0
                            text: localRow.modelData.pushLabel
                            role: "primary"
                            compact: true
                            onClicked: root.model.pushLocal(localRow.modelData.path)
                            Basic.ToolTip.text: localRow.modelData.pushHelp
                            Basic.ToolTip.visible: hovered
                        }
                        ApprovalButton {
                            objectName: "useButton"
                            visible: !localRow.modelData.active
                            text: "Use"
                            role: "secondary"
                            compact: true
                            onClicked: root.model.useLocal(localRow.modelData.path)
                            Basic.ToolTip.text: "Make this the repository /pr and the GitHub tools mean"
                            Basic.ToolTip.visible: hovered
                        }
                    }
                }
            }
        }
    }
}

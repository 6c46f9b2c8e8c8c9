import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The projects screen inside the panel: the list of projects, or one project's detail with its
// instructions, files and chats. Everything it does goes through its model.
Item {
    id: root

    property ProjectsViewModel model
    // Refreshes the relative times once a minute.
    property int minuteTick: 0

    implicitHeight: 360

    Timer { interval: 60000; running: true; repeat: true; onTriggered: root.minuteTick++ }

    // The list.
    ColumnLayout {
        objectName: "projectList"
        anchors.fill: parent
        spacing: 0
        visible: !root.model.showsDetail

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 6
            Symbol { name: "folder"; size: 12; color: Qt.rgba(1, 1, 1, 0.44) }
            Text {
                text: "Projects"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.72)
            }
            Item { Layout.fillWidth: true }
            ProjectsPressButton {
                objectName: "newProjectButton"
                padding: 5
                Accessible.name: "New project"
                PanelToolTip.visible: hovered
                PanelToolTip.text: "New project"
                contentItem: Symbol { name: "plus"; size: 12; color: Qt.rgba(1, 1, 1, 0.5) }
                onClicked: root.model.createProject()
            }
            PlainClickableButton {
                objectName: "closeButton"
                padding: 5
                Accessible.name: "Close"
                contentItem: Symbol { name: "xmark"; size: 11; color: Qt.rgba(1, 1, 1, 0.36) }
                onClicked: root.model.dismiss()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        ListView {
            objectName: "projectRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            model: root.model.projects
            bottomMargin: 8
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: ListView.view ? ListView.view.width : 0
                height: rowButton.implicitHeight + 1
                PlainClickableButton {
                    id: rowButton
                    width: parent.width
                    padding: 0
                    Accessible.name: row.modelData.name
                    onClicked: root.model.select(row.modelData.id)
                    contentItem: RowLayout {
                        spacing: 11
                        Item {
                            Layout.leftMargin: 16
                            Layout.topMargin: 11
                            Layout.bottomMargin: 11
                            implicitWidth: 18
                            implicitHeight: 18
                            Symbol {
                                anchors.centerIn: parent
                                name: row.modelData.isActive ? "folder.fill" : "folder"
                                size: 14
                                color: Qt.rgba(1, 1, 1, row.modelData.isActive ? 0.8 : 0.42)
                            }
                        }
                        ColumnLayout {
                            spacing: 3
                            RowLayout {
                                spacing: 6
                                Text {
                                    text: row.modelData.name
                                    elide: Text.ElideRight
                                    Layout.maximumWidth: 260
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(13)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.88)
                                }
                                Rectangle {
                                    objectName: "openBadge"
                                    visible: row.modelData.isActive
                                    radius: height / 2
                                    color: Qt.rgba(1, 1, 1, 0.12)
                                    implicitWidth: badge.implicitWidth + 10
                                    implicitHeight: badge.implicitHeight + 2
                                    Text {
                                        id: badge
                                        anchors.centerIn: parent
                                        text: "Open"
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(9)
                                        font.weight: Font.Bold
                                        color: Qt.rgba(1, 1, 1, 0.55)
                                    }
                                }
                            }
                            RowLayout {
                                spacing: 6
                                Text {
                                    text: row.modelData.filesText
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11)
                                    color: Qt.rgba(1, 1, 1, 0.32)
                                }
                                Text {
                                    text: "·"
                                    font.pointSize: Theme.textSize(11)
                                    color: Qt.rgba(1, 1, 1, 0.2)
                                }
                                Text {
                                    text: root.minuteTick >= 0 ? root.model.relativeTime(row.modelData.updatedAt) : ""
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11)
                                    color: Qt.rgba(1, 1, 1, 0.32)
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Symbol {
                            Layout.rightMargin: 16
                            name: "chevron.right"
                            size: 10
                            color: Qt.rgba(1, 1, 1, 0.24)
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    x: 16
                    width: parent.width - 16
                    height: 1
                    visible: row.index < root.model.projects.length - 1
                    color: Qt.rgba(1, 1, 1, 0.05)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.model.projects.length === 0
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 10
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "folder.badge.plus"; size: 26; color: Qt.rgba(1, 1, 1, 0.18) }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No projects yet"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
                ProjectsPressButton {
                    objectName: "emptyNewProjectButton"
                    Accessible.name: "New Project"
                    Layout.alignment: Qt.AlignHCenter
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 6
                    bottomPadding: 6
                    background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.12) }
                    contentItem: Text {
                        text: "New Project"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.85)
                    }
                    onClicked: root.model.createProject()
                }
            }
        }
    }

    // The detail of one project.
    ProjectDetail {
        objectName: "projectDetail"
        anchors.fill: parent
        visible: root.model.showsDetail
        model: root.model
        minuteTick: root.minuteTick
    }

    Dialog {
        objectName: "fileErrorAlert"
        anchors.centerIn: parent
        modal: true
        title: "Could not add file"
        visible: root.model.fileError.length > 0
        standardButtons: Dialog.Ok
        Label { text: root.model.fileError; wrapMode: Text.Wrap; width: 260 }
        onClosed: root.model.clearFileError()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// One project: its name, instructions, files and chats, and the footer that opens or closes it.
Item {
    id: root

    property ProjectsViewModel model
    property int minuteTick: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 10
            ProjectsPressButton {
                objectName: "backButton"
                topPadding: 4
                bottomPadding: 4
                rightPadding: 2
                PanelToolTip.visible: hovered
                PanelToolTip.text: "Back to projects"
                Accessible.name: "Back to projects"
                contentItem: Symbol { name: "chevron.left"; size: 13; color: Qt.rgba(1, 1, 1, 0.55) }
                onClicked: root.model.backToList()
            }
            TextField {
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: "Project name"
                placeholderTextColor: Theme.textTertiary
                color: Qt.rgba(1, 1, 1, 0.92)
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(14)
                font.weight: Font.DemiBold
                background: null
                padding: 0
                text: root.model.nameDraft
                onTextEdited: root.model.nameDraft = text
                onAccepted: root.model.commitName()
            }
            ProjectsPressButton {
                objectName: "deleteButton"
                padding: 5
                PanelToolTip.visible: hovered
                PanelToolTip.text: "Delete project"
                Accessible.name: "Delete project"
                contentItem: Symbol { name: "trash"; size: 12; color: Qt.rgba(1, 1, 1, 0.36) }
                onClicked: root.model.deleteProject()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            contentWidth: availableWidth

            ColumnLayout {
                width: parent.width
                spacing: 18

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 14
                    spacing: 8
                    ProjectsSectionTitle { text: "Instructions" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: Math.min(Math.max(instructions.implicitHeight, 2 * 18), 6 * 18) + 22
                        radius: 10
                        color: Qt.rgba(1, 1, 1, 0.05)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 1, 1, 0.08)
                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 11
                            contentHeight: instructions.implicitHeight
                            clip: true
                            TextArea.flickable: TextArea {
                                id: instructions
                                objectName: "instructionsField"
                                placeholderText: "Add instructions applied to every chat in this project…"
                                placeholderTextColor: Theme.textTertiary
                                wrapMode: TextEdit.Wrap
                                color: Qt.rgba(1, 1, 1, 0.86)
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(13)
                                background: null
                                padding: 0
                                text: root.model.instructionsDraft
                                onTextChanged: if (text !== root.model.instructionsDraft) root.model.instructionsDraft = text
                            }
                        }
                    }
                }

                // Files: picker, drops, one row per file.
                Rectangle {
                    objectName: "filesSection"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    implicitHeight: filesColumn.implicitHeight + 16
                    radius: 10
                    color: root.model.isFileDropTargeted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    border.width: root.model.isFileDropTargeted ? 1.5 : 0
                    border.color: Qt.rgba(1, 1, 1, 0.5)
                    DropArea {
                        anchors.fill: parent
                        onEntered: (drag) => root.model.isFileDropTargeted = true
                        onExited: root.model.isFileDropTargeted = false
                        onDropped: (drop) => {
                            root.model.isFileDropTargeted = false
                            if (root.model.handleDrop(drop.urls))
                                drop.accept()
                        }
                    }
                    ColumnLayout {
                        id: filesColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            ProjectsSectionTitle { text: "Files" }
                            Item { Layout.fillWidth: true }
                            ProjectsPressButton {
                                objectName: "addFileButton"
                                enabled: !root.model.isAddingFile
                                leftPadding: 9
                                rightPadding: 9
                                topPadding: 4
                                bottomPadding: 4
                                background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.08) }
                                contentItem: RowLayout {
                                    spacing: 4
                                    SmallSpinner { visible: root.model.isAddingFile; color: Qt.rgba(1, 1, 1, 0.5) }
                                    Symbol { visible: !root.model.isAddingFile; name: "plus"; size: 10; color: Qt.rgba(1, 1, 1, 0.62) }
                                    Text {
                                        text: "Add"
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11)
                                        font.weight: Font.DemiBold
                                        color: Qt.rgba(1, 1, 1, 0.62)
                                    }
                                }
                                onClicked: root.model.addFiles()
                            }
                            ProjectsPressButton {
                                objectName: "cancelAddFileButton"
                                visible: root.model.isAddingFile
                                padding: 5
                                Accessible.name: qsTr("Stop adding files")
                                background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.08) }
                                contentItem: Symbol { name: "xmark"; size: 9; color: Qt.rgba(1, 1, 1, 0.62) }
                                onClicked: root.model.cancelImports()
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: root.model.files.length === 0
                            topPadding: 4
                            bottomPadding: 4
                            wrapMode: Text.Wrap
                            text: "Add PDFs, Word docs, or text files — or drag them here. They're shared with every chat in this project."
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(12)
                            color: Qt.rgba(1, 1, 1, 0.34)
                        }
                        Repeater {
                            model: root.model.files
                            delegate: Rectangle {
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: fileRow.implicitHeight + 16
                                radius: 10
                                color: Qt.rgba(1, 1, 1, 0.045)
                                border.width: 0.5
                                border.color: Qt.rgba(1, 1, 1, 0.07)
                                RowLayout {
                                    id: fileRow
                                    anchors.fill: parent
                                    anchors.leftMargin: 11
                                    anchors.rightMargin: 11
                                    spacing: 8
                                    Symbol { name: "doc.fill"; size: 11; color: Qt.rgba(1, 1, 1, 0.42) }
                                    Text {
                                        Layout.fillWidth: true
                                        text: modelData.filename
                                        elide: Text.ElideMiddle
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(12)
                                        font.weight: Font.Medium
                                        color: Qt.rgba(1, 1, 1, 0.82)
                                    }
                                    ProjectsPressButton {
                                        pressScale: 0.88
                                        padding: 5
                                        Accessible.name: "Remove file"
                                        contentItem: Symbol { name: "xmark"; size: 9; color: Qt.rgba(1, 1, 1, 0.34) }
                                        onClicked: root.model.removeFile(modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 12
                    spacing: 8
                    ProjectsSectionTitle { text: "Chats" }
                    RowLayout {
                        visible: root.model.isLoadingChats
                        spacing: 7
                        SmallSpinner { color: Qt.rgba(1, 1, 1, 0.4) }
                        Text {
                            text: "Loading…"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(12)
                            color: Qt.rgba(1, 1, 1, 0.34)
                        }
                    }
                    Text {
                        visible: !root.model.isLoadingChats && root.model.conversations.length === 0
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Conversations you start in this project will appear here."
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        color: Qt.rgba(1, 1, 1, 0.34)
                    }
                    Repeater {
                        model: root.model.isLoadingChats ? [] : root.model.conversations
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: chatRow.implicitHeight + 16
                            radius: 10
                            color: Qt.rgba(1, 1, 1, 0.045)
                            border.width: 0.5
                            border.color: Qt.rgba(1, 1, 1, 0.07)
                            RowLayout {
                                id: chatRow
                                anchors.fill: parent
                                anchors.leftMargin: 11
                                anchors.rightMargin: 11
                                spacing: 0
                                PlainClickableButton {
                                    Layout.fillWidth: true
                                    padding: 0
                                    Accessible.name: modelData.title
                                    onClicked: root.model.openConversation(modelData.id)
                                    contentItem: RowLayout {
                                        spacing: 9
                                        Symbol { name: "bubble.left"; size: 11; color: Qt.rgba(1, 1, 1, 0.4) }
                                        ColumnLayout {
                                            spacing: 2
                                            Text {
                                                text: modelData.title
                                                elide: Text.ElideRight
                                                Layout.maximumWidth: 300
                                                font.family: Theme.fontFamily
                                                font.pointSize: Theme.textSize(12)
                                                font.weight: Font.Medium
                                                color: Qt.rgba(1, 1, 1, 0.84)
                                            }
                                            Text {
                                                text: (root.minuteTick >= 0 ? root.model.relativeTime(modelData.startedAt) : "")
                                                      + " · " + modelData.messagesText
                                                font.family: Theme.fontFamily
                                                font.pointSize: Theme.textSize(10.5)
                                                color: Qt.rgba(1, 1, 1, 0.32)
                                            }
                                        }
                                        Item { Layout.fillWidth: true }
                                    }
                                }
                                ProjectsPressButton {
                                    pressScale: 0.88
                                    padding: 5
                                    opacity: root.model.deletingChatID === modelData.id ? 0.3 : 1
                                    Accessible.name: "Delete chat"
                                    contentItem: Symbol { name: "xmark"; size: 9; color: Qt.rgba(1, 1, 1, 0.34) }
                                    onClicked: root.model.deleteChat(modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 11
            Layout.bottomMargin: 11
            spacing: 12
            ProjectsPressButton {
                objectName: "closeProjectButton"
                visible: root.model.selectedIsActive
                pressScale: 0.98
                contentItem: Text {
                    text: "Close project"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
                onClicked: root.model.closeProject()
            }
            Item { Layout.fillWidth: true }
            ProjectsPressButton {
                objectName: "openProjectButton"
                leftPadding: 16
                rightPadding: 16
                topPadding: 6
                bottomPadding: 6
                background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.16) }
                contentItem: Text {
                    text: root.model.selectedIsActive ? "Done" : "Open Project"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.94)
                }
                onClicked: root.model.openProject()
            }
        }
    }
}

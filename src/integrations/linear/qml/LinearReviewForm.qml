import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The short review form of a comment or an update: where it goes, the comment text or the change
// list, and the footer. The edited title and body are the form's own from when it appears.
ColumnLayout {
    id: root

    property LinearReviewCard cardModel
    property string title
    property string body
    readonly property string kind: cardModel ? cardModel.kind : "comment"

    spacing: 0

    Component.onCompleted: {
        title = cardModel ? cardModel.draftTitle : ""
        body = cardModel ? cardModel.draftBody : ""
    }

    ScrollView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: parent.width
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 14
                spacing: 6
                ApprovalLabel { caption: "TO" }
                ApprovalFieldSurface {
                    Layout.fillWidth: true
                    implicitHeight: destination.implicitHeight + 16
                    Text {
                        id: destination
                        objectName: "linearFormDestination"
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        text: root.cardModel ? root.cardModel.reviewTitle : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.92)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            ColumnLayout {
                visible: root.kind === "comment"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                spacing: 6
                ApprovalLabel { caption: "COMMENT" }
                ApprovalFieldSurface {
                    Layout.fillWidth: true
                    Layout.minimumHeight: 140
                    implicitHeight: Math.max(140, commentEditor.implicitHeight + 12)
                    MultilineTextEditor {
                        id: commentEditor
                        objectName: "linearCommentEditor"
                        anchors.fill: parent
                        anchors.margins: 6
                        text: root.body
                        textFont: Qt.font({ family: Theme.fontFamily, pointSize: Theme.textSize(12.5) })
                        onEdited: (value) => {
                            root.body = value
                            root.cardModel.formEdited(root.title, root.body)
                        }
                    }
                }
            }

            ColumnLayout {
                visible: root.kind === "update"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                spacing: 6
                ApprovalLabel { caption: "CHANGES" }
                ApprovalFieldSurface {
                    Layout.fillWidth: true
                    implicitHeight: changes.implicitHeight + 20
                    ColumnLayout {
                        id: changes
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Repeater {
                            objectName: "linearChangeLines"
                            model: root.cardModel ? root.cardModel.changeLines : []
                            delegate: RowLayout {
                                required property string modelData
                                Layout.fillWidth: true
                                spacing: 7
                                // Beside the first row of a change that wraps, not halfway down it.
                                Rectangle {
                                    objectName: "linearChangeBullet"
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: Math.round((changeText.implicitHeight / Math.max(1, changeText.lineCount) - height) / 2)
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: Qt.rgba(1, 1, 1, 0.34)
                                }
                                Text {
                                    id: changeText
                                    objectName: "linearChangeText"
                                    Layout.fillWidth: true
                                    text: modelData
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(12.5)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.92)
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 10
        Text {
            text: "Files as you, in your workspace."
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.34)
        }
        Item { Layout.fillWidth: true }
        ApprovalButton {
            objectName: "linearFormDiscard"
            text: "Discard"
            role: "secondary"
            onClicked: root.cardModel.cancel()
        }
        ApprovalButton {
            objectName: "linearFormSubmit"
            text: root.cardModel ? root.cardModel.submitLabel : ""
            role: "primary"
            enabled: root.cardModel ? root.cardModel.canSubmitForm(root.title, root.body) : false
            onClicked: root.cardModel.submitForm(root.title, root.body)
        }
    }
}

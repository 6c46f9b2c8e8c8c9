import QtQuick
import QtQuick.Layouts
import Quorvel

// The Linear write card: the header, the hairline (not over the composer), then the composer, the
// short form, the working view or the failure view of the flow. Every choice goes to `cardModel`.
Item {
    id: root

    property var deck
    property LinearReviewCard cardModel
    readonly property string stage: cardModel ? cardModel.stage : "review"
    readonly property string kind: cardModel ? cardModel.kind : "createIssue"

    implicitHeight: 300

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            objectName: "linearHeader"
            Layout.fillWidth: true
            markKind: "asset"
            markName: "LinearLogo"
            title: root.cardModel ? root.cardModel.headerTitle : ""
            subtitle: "Linear"
            closeLabel: "Close review"
            closeDisabled: root.cardModel ? !root.cardModel.closeEnabled : true
            onClose: root.cardModel.cancel()
        }
        Rectangle {
            objectName: "linearHairline"
            visible: root.cardModel ? root.cardModel.showsHairline : false
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(1, 1, 1, 0.085)
        }
        Loader {
            id: content
            objectName: "linearContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.stage === "submitting" ? workingView
                           : root.stage === "failed" ? failureView
                           : root.kind === "createIssue" ? composerView : formView
        }
    }

    Component {
        id: composerView
        LinearIssueComposer { cardModel: root.cardModel }
    }
    Component {
        id: formView
        LinearReviewForm { cardModel: root.cardModel }
    }
    Component {
        id: workingView
        Item {
            ColumnLayout {
                objectName: "linearWorking"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                spacing: 18
                RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        radius: 10
                        color: Qt.rgba(1, 1, 1, 0.055)
                        ActivityParticleOrbit {
                            anchors.centerIn: parent
                            size: 16
                            isAnimating: true
                        }
                    }
                    ColumnLayout {
                        spacing: 3
                        Text {
                            text: root.cardModel ? root.cardModel.kindTitle : ""
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(15)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Handing the approved change to Linear."
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11.5)
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.56)
                            wrapMode: Text.Wrap
                        }
                    }
                }
                RowLayout {
                    Layout.leftMargin: 46
                    spacing: 7
                    Rectangle { width: 4; height: 4; radius: 2; color: Qt.rgba(1, 1, 1, 0.34) }
                    Text {
                        objectName: "linearWorkingTitle"
                        Layout.fillWidth: true
                        text: root.cardModel ? root.cardModel.reviewTitle : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.34)
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
    Component {
        id: failureView
        Item {
            ColumnLayout {
                objectName: "linearFailure"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.065)
                    Symbol {
                        anchors.centerIn: parent
                        name: "exclamationmark.triangle"
                        size: 15
                        color: Qt.rgba(1, 1, 1, 0.64)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    Text {
                        text: "Nothing was saved"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(16)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.92)
                    }
                    TextEdit {
                        objectName: "linearFailureMessage"
                        Layout.fillWidth: true
                        text: root.cardModel ? root.cardModel.message : ""
                        readOnly: true
                        selectByMouse: true
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.56)
                        wrapMode: TextEdit.Wrap
                    }
                }
                RowLayout {
                    spacing: 10
                    ApprovalButton {
                        objectName: "linearTryAgain"
                        text: "Try Again"
                        role: "primary"
                        onClicked: root.cardModel.retry()
                    }
                    ApprovalButton {
                        objectName: "linearFailureDiscard"
                        text: "Discard"
                        role: "secondary"
                        onClicked: root.cardModel.cancel()
                    }
                }
            }
        }
    }
}

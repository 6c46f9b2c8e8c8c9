import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The notice before Google is connected: every access the connection asks for and what is done
// with the data. Only "Continue to Google" (or Return) starts the sign-in; "Cancel", Escape and a
// click on the dimmed backdrop close it. `connection` supplies the texts.
Item {
    id: root

    property GoogleConnection connection

    signal continueRequested()
    signal cancelRequested()

    Accessible.role: Accessible.Dialog
    focus: true
    Keys.onEscapePressed: root.cancelRequested()
    Keys.onReturnPressed: root.continueRequested()
    Keys.onEnterPressed: root.continueRequested()

    Rectangle {
        objectName: "noticeBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            onClicked: root.cancelRequested()
        }
    }

    Rectangle {
        id: card
        objectName: "noticeCard"
        anchors.centerIn: parent
        width: 520
        height: Math.min(parent.height - 40, content.implicitHeight)
        radius: 18
        color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.98)
        border.width: 0.75
        border.color: Qt.rgba(1, 1, 1, 0.1)
        clip: true
        // A click inside the card outside its buttons and links does nothing.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: content
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 15
                Layout.bottomMargin: 15
                spacing: 11
                Image {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    source: "account/qml/assets/GoogleLogo.svg"
                    sourceSize: Qt.size(36, 36)
                    fillMode: Image.PreserveAspectFit
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "noticeTitle"
                        text: "Before you connect Google"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(14)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.92)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "On the next screen Google will ask you to approve the access below."
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        color: Qt.rgba(1, 1, 1, 0.36)
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

            Basic.ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Math.min(380, body.implicitHeight + 36)
                Layout.maximumHeight: 380
                contentWidth: availableWidth
                Basic.ScrollBar.vertical.policy: Basic.ScrollBar.AsNeeded
                ColumnLayout {
                    id: body
                    x: 18
                    y: 18
                    width: scroller.availableWidth - 36
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 14
                        Repeater {
                            model: root.connection ? root.connection.noticeItems : []
                            RowLayout {
                                id: itemRow
                                objectName: "noticeItem"
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 11
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.title + ". " + modelData.detail
                                Rectangle {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.preferredWidth: 26
                                    Layout.preferredHeight: 26
                                    radius: 8
                                    color: Qt.rgba(1, 1, 1, 0.045)
                                    border.width: 0.5
                                    border.color: Qt.rgba(1, 1, 1, 0.085)
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: itemRow.modelData.symbol
                                        size: 12
                                        color: Qt.rgba(1, 1, 1, 0.72)
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 3
                                    Text {
                                        text: itemRow.modelData.title
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(12.5)
                                        font.weight: Font.DemiBold
                                        color: Qt.rgba(1, 1, 1, 0.92)
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: itemRow.modelData.detail
                                        wrapMode: Text.Wrap
                                        lineHeight: 1.12
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11)
                                        color: Qt.rgba(1, 1, 1, 0.55)
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            text: "WHAT QUORVEL DOES WITH IT"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.4
                            color: Qt.rgba(1, 1, 1, 0.55)
                        }
                        Repeater {
                            model: root.connection ? root.connection.noticeCommitments : []
                            RowLayout {
                                id: statement
                                objectName: "noticeCommitment"
                                required property string modelData
                                Layout.fillWidth: true
                                spacing: 7
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData
                                Text {
                                    Layout.alignment: Qt.AlignTop
                                    text: "•"
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11)
                                    color: Qt.rgba(1, 1, 1, 0.36)
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: statement.modelData
                                    wrapMode: Text.Wrap
                                    lineHeight: 1.12
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11)
                                    color: Qt.rgba(1, 1, 1, 0.55)
                                }
                            }
                        }
                        Text {
                            objectName: "noticePolicy"
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            text: root.connection ? root.connection.noticePolicy : ""
                            textFormat: Text.MarkdownText
                            wrapMode: Text.Wrap
                            linkColor: Qt.rgba(1, 1, 1, 0.55)
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10.5)
                            color: Qt.rgba(1, 1, 1, 0.36)
                            onLinkActivated: link => Qt.openUrlExternally(link)
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                spacing: 10
                Item { Layout.fillWidth: true }
                GlassSecondaryButton {
                    objectName: "noticeCancel"
                    text: "Cancel"
                    onClicked: root.cancelRequested()
                }
                GlassPrimaryButton {
                    objectName: "noticeContinue"
                    Layout.preferredWidth: 180
                    text: "Continue to Google"
                    onClicked: root.continueRequested()
                }
            }
        }
    }
}

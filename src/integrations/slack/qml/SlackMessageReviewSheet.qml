import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The Slack post review: the destination, the editable message and the two answers. It decides
// nothing itself: Post/Reply call `card.post()`, Try Again `card.tryAgain()`, Don't Post and the
// close control (also Escape) `card.cancel()`. Return in the message inserts a line break.
Item {
    id: root

    property SlackReviewCard card
    readonly property string stage: card ? card.stage : ""

    implicitHeight: Math.max(300, column.implicitHeight)
    Keys.onEscapePressed: if (root.card) root.card.cancel()

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            objectName: "slackReviewHeader"
            Layout.fillWidth: true
            markKind: "asset"
            markName: "SlackLogo"
            title: root.card ? root.card.headerTitle : ""
            subtitle: "Slack"
            closeLabel: "Close review"
            onClose: root.card.cancel()
        }
        Rule {}

        // review: the form
        ColumnLayout {
            visible: root.stage === "review"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            Basic.ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Basic.ScrollBar.vertical.policy: Basic.ScrollBar.AlwaysOff
                ColumnLayout {
                    width: root.width - 32
                    x: 16
                    y: 14
                    spacing: 16

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 0
                        spacing: 6
                        ApprovalLabel { caption: "TO" }

                        // A reply stays in its thread: a fixed row.
                        Item {
                            objectName: "threadRow"
                            visible: root.card !== null && root.card.isReply
                            Layout.fillWidth: true
                            implicitHeight: threadLine.implicitHeight + 16
                            Accessible.role: Accessible.StaticText
                            Accessible.name: (root.card ? root.card.channelName : "") + " in thread"
                            ApprovalFieldSurface { anchors.fill: parent }
                            RowLayout {
                                id: threadLine
                                x: 10
                                y: 8
                                width: parent.width - 20
                                spacing: 8
                                Text {
                                    text: root.card ? root.card.channelName : ""
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(12.5)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.92)
                                }
                                Rectangle {
                                    implicitWidth: tag.implicitWidth + 14
                                    implicitHeight: tag.implicitHeight + 5
                                    radius: height / 2
                                    color: Qt.rgba(1, 1, 1, 0.08)
                                    Text {
                                        id: tag
                                        anchors.centerIn: parent
                                        text: "in thread"
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(9.5)
                                        font.weight: Font.DemiBold
                                        color: Qt.rgba(1, 1, 1, 0.56)
                                    }
                                }
                                Item { Layout.fillWidth: true }
                            }
                            HoverHandler { id: threadHover }
                            PanelToolTip.visible: threadHover.hovered
                            PanelToolTip.text: "A reply stays in the thread it answers \u2014 post it somewhere else and it isn't a reply any more"
                        }

                        // A new post: the channel menu.
                        Basic.Button {
                            id: channelButton
                            objectName: "channelMenuButton"
                            focusPolicy: Qt.TabFocus // a click leaves the keys with the message
                            visible: root.card !== null && !root.card.isReply
                            Layout.fillWidth: true
                            flat: true
                            padding: 0
                            hoverEnabled: true
                            Accessible.name: "To " + (root.card ? root.card.channelName : "")
                            PanelToolTip.visible: hovered
                            PanelToolTip.text: "Post this somewhere else \u2014 the channels you're in"
                            background: ApprovalFieldSurface {}
                            contentItem: RowLayout {
                                spacing: 8
                                Item { Layout.preferredWidth: 2 }
                                Text {
                                    Layout.topMargin: 8
                                    Layout.bottomMargin: 8
                                    text: root.card ? root.card.channelName : ""
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(12.5)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.92)
                                }
                                ActivityParticleOrbit {
                                    objectName: "channelLoadGlyph"
                                    visible: root.card !== null && root.card.isLoadingChannels
                                    size: 14
                                    isAnimating: visible
                                }
                                Item { Layout.fillWidth: true }
                                Symbol {
                                    name: "chevron.up.chevron.down"
                                    size: 8.5
                                    color: Qt.rgba(1, 1, 1, 0.34)
                                }
                                Item { Layout.preferredWidth: 2 }
                            }
                            onClicked: channelMenu.open()

                            Basic.Menu {
                                id: channelMenu
                                objectName: "channelMenu"
                                y: channelButton.height
                                Basic.MenuItem {
                                    visible: root.card !== null && root.card.channelItems.length === 0
                                    height: visible ? implicitHeight : 0
                                    enabled: false
                                    text: root.card ? root.card.menuFallback : ""
                                }
                                Repeater {
                                    model: root.card ? root.card.channelItems : []
                                    Basic.MenuItem {
                                        required property var modelData
                                        text: modelData.label
                                        checkable: true
                                        checked: modelData.checked
                                        onTriggered: root.card.select(modelData.id)
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        ApprovalLabel { caption: "MESSAGE" }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(120, messageEdit.implicitHeight) + 12
                            ApprovalFieldSurface { anchors.fill: parent }
                            Basic.TextArea {
                                id: messageEdit
                                objectName: "messageEditor"
                                anchors.fill: parent
                                anchors.margins: 6
                                background: null
                                wrapMode: TextEdit.Wrap
                                text: root.card ? root.card.text : ""
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(12.5)
                                color: Qt.rgba(1, 1, 1, 0.92)
                                Accessible.name: "Message"
                                onTextChanged: if (root.card && text !== root.card.text) root.card.text = text
                            }
                        }
                    }
                }
            }
            Rule {}
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 10
                Text {
                    text: "Posts as you, not as a bot."
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.34)
                    maximumLineCount: 1
                }
                Item { Layout.fillWidth: true }
                ApprovalButton {
                    objectName: "dontPostButton"
                    text: "Don't Post"
                    role: "secondary"
                    onClicked: root.card.cancel()
                }
                ApprovalButton {
                    objectName: "postButton"
                    text: root.card ? root.card.postLabel : "Post"
                    role: "primary"
                    enabled: root.card !== null && root.card.canPost
                    onClicked: root.card.post()
                }
            }
        }

        // failed
        ColumnLayout {
            visible: root.stage === "failed"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 26
            Layout.bottomMargin: 26
            spacing: 16
            Item { Layout.fillHeight: true }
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
                    text: "The message didn't post"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(16)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                TextEdit {
                    objectName: "failureMessage"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: root.card ? root.card.message : ""
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.56)
                }
            }
            RowLayout {
                spacing: 10
                ApprovalButton {
                    objectName: "tryAgainButton"
                    text: "Try Again"
                    role: "primary"
                    onClicked: root.card.tryAgain()
                }
                ApprovalButton {
                    objectName: "failedDontPostButton"
                    text: "Don't Post"
                    role: "secondary"
                    onClicked: root.card.cancel()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}

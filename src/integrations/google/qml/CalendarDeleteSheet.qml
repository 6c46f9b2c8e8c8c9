import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The calendar-event deletion card: the event to be removed and two answers. It decides nothing
// itself: "Delete" and "Try Again" call `card.confirm()`, "Keep It" and the close control (also
// Escape, not while deleting) `card.cancel()`. Return never deletes.
Item {
    id: root

    property CalendarDeleteCard card
    readonly property string stage: card ? card.stage : ""

    implicitHeight: Math.max(300, column.implicitHeight)

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }
    component Field: ColumnLayout {
        id: field
        property string caption
        property string value
        property int lines: 2
        property real textSize: 12.5
        property int weight: Font.Medium
        Layout.fillWidth: true
        spacing: 6
        ApprovalLabel { caption: field.caption }
        Item {
            Layout.fillWidth: true
            implicitHeight: valueText.implicitHeight + 16
            ApprovalFieldSurface { anchors.fill: parent }
            Text {
                id: valueText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                y: 8
                text: field.value
                wrapMode: Text.Wrap
                maximumLineCount: field.lines
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(field.textSize)
                font.weight: field.weight
                color: Qt.rgba(1, 1, 1, 0.92)
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            objectName: "calendarDeleteHeader"
            Layout.fillWidth: true
            markKind: "symbol"
            markName: "calendar"
            title: root.card ? root.card.headerTitle : ""
            subtitle: "Google Calendar"
            closeLabel: "Close review"
            closeDisabled: root.stage === "deleting"
            onClose: root.card.cancel()
        }
        Rule {}

        // confirm
        ColumnLayout {
            visible: root.stage === "confirm"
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
                    Field {
                        objectName: "eventField"
                        caption: "EVENT"
                        value: root.card ? root.card.eventTitle : ""
                        textSize: 13
                        weight: Font.DemiBold
                    }
                    Field {
                        objectName: "whenField"
                        caption: "WHEN"
                        value: root.card ? root.card.whenText : ""
                    }
                    Field {
                        objectName: "whereField"
                        visible: root.card !== null && root.card.location.length > 0
                        caption: "WHERE"
                        value: root.card ? root.card.location : ""
                    }
                    ColumnLayout {
                        objectName: "guestsField"
                        visible: root.card !== null && root.card.guests.length > 0
                        Layout.fillWidth: true
                        spacing: 6
                        ApprovalLabel { caption: root.card ? root.card.guestsCaption : "" }
                        ApprovalFieldSurface {
                            Layout.fillWidth: true
                            Layout.preferredHeight: guestColumn.implicitHeight + 18
                            Column {
                                id: guestColumn
                                x: 10
                                y: 9
                                width: parent.width - 20
                                spacing: 5
                                Repeater {
                                    model: root.card ? root.card.guests : []
                                    TextInput {
                                        id: guestLine
                                        objectName: "guestLine"
                                        required property string modelData
                                        width: guestColumn.width
                                        readOnly: true
                                        selectByMouse: true
                                        clip: true
                                        text: activeFocus ? modelData : guestMetrics.elidedText
                                        font.family: "monospace"
                                        font.pointSize: Theme.textSize(11.5)
                                        color: Qt.rgba(1, 1, 1, 0.56)
                                        TextMetrics {
                                            id: guestMetrics
                                            font: guestLine.font
                                            text: guestLine.modelData
                                            elide: Text.ElideMiddle
                                            elideWidth: guestColumn.width
                                        }
                                    }
                                }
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
                    objectName: "calendarDeleteNote"
                    text: root.card ? root.card.footnote : ""
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.34)
                    maximumLineCount: 1
                }
                Item { Layout.fillWidth: true }
                ApprovalButton {
                    objectName: "keepButton"
                    text: "Keep It"
                    role: "secondary"
                    onClicked: root.card.cancel()
                }
                ApprovalButton {
                    objectName: "deleteButton"
                    text: "Delete"
                    role: "destructive"
                    onClicked: root.card.confirm()
                }
            }
        }

        // deleting
        ColumnLayout {
            visible: root.stage === "deleting"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 30
            Layout.bottomMargin: 30
            spacing: 18
            Item { Layout.fillHeight: true }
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
                        isAnimating: root.stage === "deleting"
                    }
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Text {
                        text: "Removing it from your calendar"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(15)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.92)
                    }
                    Text {
                        objectName: "deletingDetail"
                        Layout.fillWidth: true
                        text: root.card ? root.card.deletingDetail : ""
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.56)
                    }
                }
            }
            RowLayout {
                Layout.leftMargin: 46
                spacing: 7
                Rectangle { width: 4; height: 4; radius: 2; color: Qt.rgba(1, 1, 1, 0.34) }
                Text {
                    objectName: "deletingLine"
                    Layout.fillWidth: true
                    text: root.card ? root.card.deletingLine : ""
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.34)
                }
            }
            Item { Layout.fillHeight: true }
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
                spacing: 5
                Layout.fillWidth: true
                Text {
                    text: "The event is still there"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(16)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                TextEdit {
                    objectName: "calendarDeleteFailure"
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
                    onClicked: root.card.confirm()
                }
                ApprovalButton {
                    objectName: "keepAfterFailureButton"
                    text: "Keep It"
                    role: "secondary"
                    onClicked: root.card.cancel()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvel

// The suggested next action: its symbol on a faint circle, where it was read from over its label,
// the action button with a Return key cap (its capsule stronger for review-first actions), and
// the dismiss button.
RowLayout {
    id: root

    property string sourceLine
    property string label
    property string actionTitle
    property string systemImage
    property bool reviewFirst: false
    property string actionTooltip
    property string dismissTooltip

    signal accepted
    signal dismissed

    Rectangle {
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        Layout.alignment: Qt.AlignVCenter
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.085)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Symbol {
            anchors.centerIn: parent
            name: root.systemImage
            size: 12
            color: Qt.rgba(1, 1, 1, 0.86)
        }
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.maximumWidth: Math.max(sourceText.implicitWidth, labelText.implicitWidth)
        spacing: 2

        Text {
            id: sourceText
            objectName: "intentSourceLine"
            Layout.fillWidth: true
            text: root.sourceLine
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.42)
        }
        Text {
            id: labelText
            objectName: "intentLabel"
            Layout.fillWidth: true
            text: root.label
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12.5)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 6
    }

    AnswerPressableButton {
        objectName: "intentActionButton"
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredHeight: 30
        leftPadding: 11
        rightPadding: 7
        topPadding: 0
        bottomPadding: 0
        tooltip: root.actionTooltip
        Accessible.name: root.actionTitle
        onClicked: root.accepted()

        background: Rectangle {
            objectName: "intentActionCapsule"
            radius: height / 2
            color: Qt.rgba(1, 1, 1, root.reviewFirst ? 0.08 : 0.13)
            border.width: root.reviewFirst ? 1 : 0.5
            border.color: Qt.rgba(1, 1, 1, root.reviewFirst ? 0.16 : 0.10)
        }

        contentItem: Row {
            spacing: 7

            Text {
                objectName: "intentActionTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.actionTitle
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 17
                height: 17
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.16)

                Text {
                    anchors.centerIn: parent
                    text: "\u21A9"
                    font.family: Theme.monoFontFamily
                    font.pointSize: Theme.textSize(9.5)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.48)
                }
            }
        }
    }

    NoticeDismissButton {
        objectName: "intentDismissButton"
        frameWidth: 26
        frameHeight: 28
        glyphOpacity: 0.36
        tooltip: root.dismissTooltip
        onClicked: root.dismissed()
    }
}

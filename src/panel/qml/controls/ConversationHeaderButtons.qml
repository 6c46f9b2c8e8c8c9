import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The conversation header's controls: the recent prompt (opens edit-and-resend), History,
// Settings, the pin and New conversation.
RowLayout {
    id: root

    property QtObject controls
    readonly property var look: controls ? controls.header : ({ title: qsTr("New conversation") })

    spacing: 8

    component HeaderButton: AbstractButton {
        id: button
        property string tip
        property real pressedScale: 0.96
        hoverEnabled: true
        // The buttons keep their size; the title gives way.
        Layout.minimumWidth: implicitWidth
        // A click leaves the keyboard in the follow-up field; Tab still reaches the button.
        focusPolicy: Qt.TabFocus
        scale: pressed && !AccessibilitySettings.reduceMotion ? pressedScale : 1
        Accessible.name: tip
        PanelToolTip {
            target: button
            shown: button.hovered
            text: tip
        }
        background: Item {}
    }

    HeaderButton {
        id: titleButton
        objectName: "recentPromptTitle"
        Layout.fillWidth: true
        // Only the room the buttons leave: a long title elides instead of pushing them.
        Layout.preferredWidth: 0
        Layout.minimumWidth: 0
        tip: qsTr("Edit recent prompt")
        pressedScale: 0.98
        enabled: !!root.look.titleEnabled
        onClicked: root.controls.startPromptTitleEdit()
        contentItem: Row {
            spacing: 5
            Text {
                width: Math.min(implicitWidth, titleButton.width - 16)
                // A prompt of several lines (a file's marker above the question) stays one line.
                text: (root.look.title || "").replace(/\s*\n+\s*/g, " ")
                maximumLineCount: 1
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, root.look.titleOpacity || 0.58)
            }
            Symbol {
                visible: !!root.look.showsPencil
                name: "pencil"
                size: 9
                color: Qt.rgba(1, 1, 1, 0.26)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    HeaderButton {
        objectName: "historyButton"
        tip: root.look.historyTooltip || ""
        onClicked: root.controls.toggleHistory()
        contentItem: Rectangle {
            implicitWidth: historyRow.implicitWidth + 14
            implicitHeight: historyRow.implicitHeight + 6
            radius: 5
            color: root.look.showingHistory ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            Row {
                id: historyRow
                anchors.centerIn: parent
                spacing: 4
                readonly property color tint: Qt.rgba(1, 1, 1, root.look.showingHistory ? 0.82 : 0.46)
                Symbol { name: "clock"; size: 10; color: historyRow.tint; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("History")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: historyRow.tint
                }
            }
        }
    }
    HeaderButton {
        objectName: "headerSettingsButton"
        tip: qsTr("Settings")
        onClicked: root.controls.openSettings()
        contentItem: Symbol { name: "gearshape"; size: 12; color: Qt.rgba(1, 1, 1, 0.36) }
    }
    HeaderButton {
        objectName: "headerPinButton"
        tip: root.look.pinTooltip || ""
        onClicked: root.controls.togglePin()
        contentItem: Symbol {
            name: root.look.pinSymbol || "pin"
            size: 12
            color: Qt.rgba(1, 1, 1, root.controls && root.controls.isPinned ? 0.72 : 0.36)
        }
    }
    HeaderButton {
        objectName: "newConversationButton"
        tip: qsTr("New conversation")
        onClicked: root.controls.startNewConversationLater()
        contentItem: Symbol { name: "square.and.pencil"; size: 13; color: Qt.rgba(1, 1, 1, 0.36) }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvel

// The top row of a review card: the service mark on its tile, title and subtitle, what the card
// puts in `trailing`, and the close button (also Escape), which stays dim and inert while
// `closeDisabled`.
Item {
    id: root

    property string markKind: "symbol"
    property string markName
    property string title
    property string subtitle
    property string closeLabel: qsTr("Close")
    property bool closeDisabled: false
    default property alias trailing: trailingSlot.data
    readonly property alias closeButton: closeButton

    signal close()

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 54

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 11

        ApprovalMark {
            kind: root.markKind
            name: root.markName
            size: 26
            showsTile: true
            Accessible.ignored: true
        }
        ColumnLayout {
            spacing: 1.5
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Text {
                objectName: "headerTitle"
                Layout.fillWidth: true
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13.5)
                font.weight: Font.DemiBold
                color: ApprovalKitLogic.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "headerSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: ApprovalKitLogic.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Item {
            Layout.minimumWidth: 8
            Layout.fillWidth: false
            implicitWidth: 8
        }
        Row {
            id: trailingSlot
            spacing: 8
            Layout.alignment: Qt.AlignVCenter
        }
        ApprovalIconButton {
            id: closeButton
            objectName: "closeButton"
            symbol: "xmark"
            symbolSize: 11
            text: root.closeLabel
            enabled: !root.closeDisabled
            onClicked: root.close()
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: !root.closeDisabled && root.visible
        onActivated: root.close()
    }
}

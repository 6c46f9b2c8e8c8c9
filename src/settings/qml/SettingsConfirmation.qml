import QtQuick
import QtQuick.Layouts
import Quorvel

// A confirmation laid over the settings window: title, message, Cancel and one destructive button.
Rectangle {
    id: root

    property string title
    property string message
    property string confirmTitle
    signal confirmed()
    signal cancelled()

    color: Qt.rgba(0, 0, 0, 0.45)
    z: 10

    MouseArea {
        anchors.fill: parent
        onClicked: root.cancelled()
    }
    Keys.onEscapePressed: root.cancelled()
    onVisibleChanged: if (visible) forceActiveFocus()

    // The card's glass is a light tint: an opaque ground of the window's colour under it keeps the
    // settings text behind from showing through.
    Rectangle {
        anchors.fill: card
        radius: card.radius
        color: Qt.rgba(8 / 255, 10 / 255, 15 / 255, 1)
    }
    GlassCardBackground {
        id: card
        anchors.centerIn: parent
        width: 420
        height: box.implicitHeight + 40
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(14.5)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: root.message
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                GlassSecondaryButton {
                    text: qsTr("Cancel")
                    onClicked: root.cancelled()
                }
                GlassSecondaryButton {
                    objectName: "confirmButton"
                    text: root.confirmTitle
                    destructive: true
                    onClicked: root.confirmed()
                }
            }
        }
    }
}

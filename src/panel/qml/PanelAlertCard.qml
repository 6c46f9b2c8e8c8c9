import QtQuick
import QtQuick.Layouts
import Quorvel

// The panel's alert: the panel card dimmed and, over it, a small glass card with the title, the
// message and the one "OK" button. OK, Return and Escape all dismiss it (its source is cleared);
// nothing under it takes the pointer while it is up. Size it to the panel card's width and at
// least its height; it centres the card in that.
FocusScope {
    id: root

    // The root view state's PanelAlerts.
    property QtObject alerts
    // The height of the panel card it covers (the dimmed part).
    property real coveredHeight: height
    readonly property bool shown: alerts ? alerts.isShown : false
    // The card's own height, which the panel grows to hold.
    readonly property real cardHeight: card.implicitHeight
    // Where the card is drawn in this item, and its corner radius.
    readonly property rect cardFrame: Qt.rect(card.x, card.y, card.width, card.height)
    readonly property real cardRadius: card.radius

    // The alert closed: the composer may take the keyboard again.
    signal closed

    function takeFocus() {
        okButton.forceActiveFocus()
    }

    function dismiss() {
        if (root.alerts)
            root.alerts.dismiss()
    }

    visible: shown
    onShownChanged: {
        if (shown)
            takeFocus()
        else
            closed()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.dismiss()
            event.accepted = true
        }
    }

    // Modal: presses, hovers and wheel turns stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        objectName: "panelAlertScrim"
        width: parent.width
        height: root.coveredHeight
        radius: 26
        color: Qt.rgba(0, 0, 0, 0.32)
    }

    SpotlightFloatingGlassSurface {
        id: card
        objectName: "panelAlert"
        anchors.centerIn: parent
        width: Math.min(340, root.width - 24)
        height: implicitHeight
        implicitHeight: content.implicitHeight + 36
        radius: 20
        Accessible.role: Accessible.AlertMessage
        Accessible.name: title.text
        Accessible.description: message.text

        ColumnLayout {
            id: content
            x: 20
            y: 18
            width: parent.width - 40
            spacing: 0

            Text {
                id: title
                objectName: "panelAlertTitle"
                Layout.fillWidth: true
                text: root.alerts ? root.alerts.title : ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(Theme.title3Size)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                id: message
                objectName: "panelAlertMessage"
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: text.length > 0
                text: root.alerts ? root.alerts.message : ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(Theme.bodySize)
                color: Theme.textSecondary
                lineHeight: 1.15
                wrapMode: Text.Wrap
            }
            GlassSecondaryButton {
                id: okButton
                objectName: "okCancelButton"
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 16
                Layout.minimumWidth: 72
                text: root.alerts ? root.alerts.buttonTitle : ""
                focus: true
                Accessible.name: text
                onClicked: root.dismiss()
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Quorvel

// "Use" on a checkout row: the approval kit's compact secondary button as every checkout row
// shows it, made by the row once the pointer, a tap or the keyboard reaches its stand-in, with its
// fill and hairline ring drawn by one rounded rectangle each (a shape per row took most of the
// list's first frame). `row` is the row (LocalReposList).
T.AbstractButton {
    id: button
    property Item row
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property color labelColor: ApprovalButtonLogic.labelColor("secondary", enabled, hovered)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: ApprovalButtonLogic.horizontalPadding(true)
    rightPadding: leftPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(ApprovalButtonLogic.minHeight(true), implicitContentHeight + topPadding + bottomPadding)
    font.family: "Inter"
    font.pointSize: Theme.textSize(ApprovalButtonLogic.fontSize(true))
    font.weight: Font.DemiBold
    scale: ApprovalButtonLogic.scale(pressed, reduceMotion)
    opacity: ApprovalButtonLogic.opacity(pressed)
    Behavior on scale {
        enabled: !button.reduceMotion
        NumberAnimation { duration: ApprovalButtonLogic.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
    }
    Behavior on opacity {
        enabled: !button.reduceMotion
        NumberAnimation { duration: ApprovalButtonLogic.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
    }
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Behavior on color {
            enabled: !button.reduceMotion
            ColorAnimation { duration: ApprovalButtonLogic.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
        }
    }
    background: Rectangle {
        radius: 7
        color: ApprovalButtonLogic.fillColor("secondary", button.enabled, button.hovered)
        Behavior on color {
            enabled: !button.reduceMotion
            ColorAnimation { duration: ApprovalButtonLogic.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
        }
        // The 0.5 ring inside the edge, over the fill.
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: "transparent"
            border.width: 0.5
            border.color: ApprovalButtonLogic.borderColor("secondary", button.enabled, button.hovered)
        }
    }
    ClickableCursor {
        active: button.enabled
    }

    objectName: "useControl"
    text: "Use"
    onClicked: row.model.useLocal(row.entry.path)
    PanelToolTip.text: "Make this the repository /pr and the GitHub tools mean"
    PanelToolTip.visible: hovered
}

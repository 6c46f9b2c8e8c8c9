import QtQuick
import QtQuick.Window
import Quorvel

// The one-time permission window: purpose and readiness on the left, the three-row checklist and
// the two ways on at the right. 760 by 560, dark, over the first-run backdrop.
Window {
    id: window
    property QtObject model

    title: "Connect Quorvel"
    width: 760; height: 560
    minimumWidth: 760; minimumHeight: 560
    maximumWidth: 760; maximumHeight: 560
    color: "transparent"
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    readonly property color green: "#30d158"
    readonly property bool allGranted: model ? model.allGranted : false

    FirstRunBackdrop { anchors.fill: parent }
    Row {
        anchors.fill: parent
        Rectangle {
            width: 250; height: parent.height
            color: Qt.rgba(18 / 255, 19 / 255, 24 / 255, 0.86)
            OnboardingBrandMark { x: 28; y: 38 }
            Column {
                x: 28
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56
                spacing: 16
                Text {
                    text: "READY WHEN\nYOU CALL."
                    lineHeight: 0.93
                    font.pointSize: Theme.textSize(28); font.weight: Font.DemiBold; font.letterSpacing: -0.8
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Three desktop permissions unlock context, one-click actions, and voice dictation."
                    font.pointSize: Theme.textSize(12); color: Qt.rgba(1, 1, 1, 0.55)
                }
            }
            Row {
                x: 28
                anchors.bottom: parent.bottom; anchors.bottomMargin: 38
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7; height: 7; radius: 3.5
                    color: window.allGranted ? Qt.rgba(window.green.r, window.green.g, window.green.b, 0.78) : Qt.rgba(1, 1, 1, 0.28)
                }
                Text {
                    text: window.model ? window.model.readinessCaption : ""
                    font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 0.9
                    color: Qt.rgba(1, 1, 1, window.allGranted ? 0.72 : 0.36)
                }
            }
        }
        Rectangle {
            width: 510; height: parent.height
            color: Qt.rgba(12 / 255, 13 / 255, 17 / 255, 0.76)
            Rectangle { width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.08) }
            Column {
                x: 34; y: 42
                width: parent.width - 68
                spacing: 28
                Column {
                    width: parent.width
                    spacing: 9
                    Text { text: "PERMISSIONS"; font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 1.1; color: Qt.rgba(1, 1, 1, 0.36) }
                    Text {
                        text: window.model ? window.model.title : ""
                        font.pointSize: Theme.textSize(25); font.weight: Font.DemiBold; font.letterSpacing: -0.55
                        color: Qt.rgba(1, 1, 1, 0.92)
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Access is checked on this computer and can be changed anytime in your desktop's settings."
                        font.pointSize: Theme.textSize(12.5); color: Qt.rgba(1, 1, 1, 0.55)
                    }
                }
                PermissionChecklistView { model: window.model ? window.model.checklist : null }
            }
            Item {
                x: 34
                anchors.bottom: parent.bottom; anchors.bottomMargin: 28
                width: parent.width - 68; height: 38
                PlainClickableButton {
                    id: later
                    anchors.verticalCenter: parent.verticalCenter
                    height: 38
                    contentItem: Text { verticalAlignment: Text.AlignVCenter; text: "Continue for now"; font.pointSize: Theme.textSize(11.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, later.pressed ? 0.92 : 0.55) }
                    onClicked: window.model.continueForNow()
                }
                PlainClickableButton {
                    id: primary
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 38
                    leftPadding: 16; rightPadding: 16
                    enabled: window.allGranted
                    opacity: 1
                    scale: pressed && enabled ? 0.985 : 1
                    background: Rectangle {
                        radius: 8
                        color: Qt.rgba(1, 1, 1, !primary.enabled ? 0.3 : (primary.pressed ? 0.72 : 0.9))
                        Behavior on color { enabled: !AccessibilitySettings.reduceMotion; ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    }
                    contentItem: Row {
                        spacing: 14
                        Text { anchors.verticalCenter: parent.verticalCenter; text: window.model ? window.model.primaryLabel : ""; font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold; color: Qt.rgba(18 / 255, 19 / 255, 23 / 255, primary.enabled ? 1 : 0.48) }
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.right"; size: 10.5; color: Qt.rgba(18 / 255, 19 / 255, 23 / 255, primary.enabled ? 1 : 0.48) }
                    }
                    onClicked: window.model.openQuorvel()
                }
            }
        }
    }
}

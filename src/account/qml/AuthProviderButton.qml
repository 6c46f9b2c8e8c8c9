import QtQuick
import Quorvel

// The browser sign-in button of a provider (Google): full width, 42 high. While `waiting` it shows
// a spinner and "Finish in your browser…" and takes no clicks.
PlainClickableButton {
    id: root

    property string providerName: "Google"
    property bool waiting: false

    enabled: !waiting
    implicitHeight: 42
    implicitWidth: 240
    readonly property bool hoverLook: hovered && !waiting
    Accessible.name: waiting ? qsTr("Finish in your browser…") : qsTr("Continue with %1").arg(providerName)

    background: Item {
        GlassShape {
            anchors.fill: parent
            radius: 9
            color: Qt.rgba(1, 1, 1, root.hoverLook ? 0.10 : 0.06)
            Behavior on color {
                enabled: !AccessibilitySettings.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
        GlassShape {
            anchors.fill: parent
            radius: 9
            ringWidth: 0.5
            color: Qt.rgba(1, 1, 1, root.hoverLook ? 0.24 : 0.13)
            Behavior on color {
                enabled: !AccessibilitySettings.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
    }
    // 0 idle, 1 waiting: the two faces cross-fade over 0.18 s when a browser sign-in starts or ends.
    property real waitAmount: waiting ? 1 : 0
    Behavior on waitAmount {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 10
            opacity: 1 - root.waitAmount
            visible: opacity > 0
            Image {
                width: 17
                height: 17
                anchors.verticalCenter: parent.verticalCenter
                source: "account/qml/assets/GoogleLogo.svg"
                sourceSize: Qt.size(34, 34)
                fillMode: Image.PreserveAspectFit
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Continue with %1").arg(root.providerName)
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.90)
            }
        }
        Row {
            anchors.centerIn: parent
            spacing: 10
            opacity: root.waitAmount
            visible: opacity > 0
            Item {
                width: 17
                height: 17
                anchors.verticalCenter: parent.verticalCenter
                SmallSpinner {
                    anchors.centerIn: parent
                    color: Qt.rgba(1, 1, 1, 0.70)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Finish in your browser…")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.60)
            }
        }
    }
}

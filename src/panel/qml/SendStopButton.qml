import QtQuick
import Quorvel

// The round button at the end of the follow-up composer: an arrow that sends (dim and disabled
// while there is nothing to send), a stop symbol while an answer streams.
PlainClickableButton {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property var look: viewState ? viewState.sendButton
                                          : ({ stops: false, symbol: "arrow.up.circle.fill", opacity: 0.18, enabled: false })

    objectName: "sendButton"
    enabled: look.enabled
    opacity: pressed ? 0.72 : 1
    scale: pressed && !AccessibilitySettings.reduceMotion ? 0.96 : 1
    Accessible.name: look.stops ? qsTr("Stop") : qsTr("Send")
    contentItem: Symbol {
        name: root.look.symbol
        size: 20
        color: Qt.rgba(1, 1, 1, root.look.opacity)
    }
    onClicked: root.viewState.pressSendButton()
}

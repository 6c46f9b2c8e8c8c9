import QtQuick
import QtQuick.Window
import QtWebEngine
import Quorvel

// A small floating black panel showing one web page beside the user's work: a 28-point top bar with
// a close button, the page under it, rounded corners; dragged by its bar, resized from its corner.
Window {
    id: root

    property url pageUrl
    /// The engine's user agent without its own token (set by the opener).
    property string userAgent
    readonly property alias webView: web
    readonly property string engineUserAgent: profile.httpUserAgent

    /// The close button was pressed (the opener closes the panel).
    signal closeRequested()

    function loadPage(url) {
        web.url = url
    }

    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    title: "Quorvel Player"

    WebEngineProfile {
        id: profile
        offTheRecord: true
        httpUserAgent: root.userAgent.length > 0 ? root.userAgent : httpUserAgent
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "black"
        clip: true

        Rectangle {
            id: bar
            objectName: "watchPanelBar"
            width: parent.width
            height: 28
            radius: 10
            color: "black"
            DragHandler {
                target: null
                onActiveChanged: if (active) root.startSystemMove()
            }
            AnswerPressableButton {
                objectName: "closePlayerButton"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                Accessible.name: "Close player"
                onClicked: root.closeRequested()
                contentItem: Symbol {
                    name: "xmark.circle.fill"
                    size: 14
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
            }
        }

        WebEngineView {
            id: web
            objectName: "watchPanelWebView"
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            profile: profile
            url: root.pageUrl
            backgroundColor: "black"
            settings.playbackRequiresUserGesture: false
            settings.fullScreenSupportEnabled: true
            onFullScreenRequested: request => request.accept()
        }

        Item {
            objectName: "watchPanelResizeCorner"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 14
            height: 14
            DragHandler {
                target: null
                onActiveChanged: if (active) root.startSystemResize(Qt.RightEdge | Qt.BottomEdge)
            }
        }
    }
}

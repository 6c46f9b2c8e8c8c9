import QtQuick
import QtQuick.Layouts
import Quorvel

// The floating card of the intent suggestion under the panel card: bar-wide, 52 high, on focused
// glass with a soft shadow. It slides 8 down into place as it fades in and only fades out.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property bool shown: viewState ? viewState.showsIntentSuggestionCard : false
    readonly property var intent: viewState ? viewState.intentSuggestion : ({})
    // The suggestion drawn: the current one, or the one fading out.
    property var shownIntent: ({})
    property real slide: 0

    onIntentChanged: if (intent.label !== undefined) shownIntent = intent
    Component.onCompleted: shownIntent = intent

    implicitHeight: 52
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    transform: Translate { y: root.slide }

    onShownChanged: if (shown && !AccessibilitySettings.reduceMotion) slideIn.restart()
    NumberAnimation {
        id: slideIn
        target: root
        property: "slide"
        from: -8
        to: 0
        duration: 180
        easing.type: Easing.OutQuad
    }

    DropShadow {
        anchors.fill: parent
        radius: 26
        blur: 16
        offsetY: 7
        strength: 0.34
    }

    LiquidGlassSurface {
        anchors.fill: parent
        radius: 26
        focused: true

        IntentSuggestionRow {
            objectName: "intentSuggestionRow"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 11
            sourceLine: root.shownIntent.sourceLine || ""
            label: root.shownIntent.label || ""
            actionTitle: root.shownIntent.actionTitle || ""
            systemImage: root.shownIntent.systemImage || ""
            reviewFirst: root.shownIntent.reviewFirst === true
            actionTooltip: root.shownIntent.actionTooltip || ""
            dismissTooltip: root.viewState ? root.viewState.dismissTooltip : ""
            onAccepted: if (root.viewState && root.viewState.viewModel) root.viewState.viewModel.acceptDetectedIntent()
            onDismissed: root.viewState.dismissNotice("intentSuggestion")
        }
    }
}

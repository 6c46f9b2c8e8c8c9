import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvel

// The first-run window: the step rail on the left, the current step, its header and the
// navigation bar on the right. 760 by 620, dark, over the first-run backdrop.
Window {
    id: window
    property QtObject model

    title: "Welcome to Quorvel"
    width: 760; height: 620
    minimumWidth: 760; minimumHeight: 620
    maximumWidth: 760; maximumHeight: 620
    color: "transparent"
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    Item {
        id: root
        anchors.fill: parent
        focus: true
        Keys.onLeftPressed: (event) => { if (window.model.canGoBack) window.model.back(); event.accepted = true }
        Keys.onRightPressed: (event) => { if (window.model.canSkipStep) window.model.skipStep(); event.accepted = true }
        Keys.onReturnPressed: (event) => { window.model.advance(); event.accepted = true }
        Keys.onEnterPressed: (event) => { window.model.advance(); event.accepted = true }

        FirstRunBackdrop { anchors.fill: parent }

        Row {
            anchors.fill: parent
            // The rail.
            Rectangle {
                width: 205; height: parent.height
                color: Qt.rgba(18 / 255, 19 / 255, 24 / 255, 0.86)
                OnboardingBrandMark { x: 26; y: 42 }
                Column {
                    id: rail
                    x: 26; y: 42 + 17 + 70
                    width: parent.width - 52
                    Repeater {
                        model: window.model ? window.model.railSteps : []
                        PlainClickableButton {
                            id: railRow
                            required property var modelData
                            required property int index
                            readonly property bool current: modelData.state === "current"
                            readonly property bool done: modelData.state === "done"
                            // By id, not `parent`: a row bound to its parent is re-sized while the
                            // window is torn down.
                            width: rail.width
                            opacity: 1
                            onClicked: window.model.goToStep(index)
                            // The dot, the line down to the next step and the two texts, placed
                            // by hand where a row of two columns would put them.
                            contentItem: Item {
                                implicitWidth: 33 + Math.max(stepTitle.implicitWidth, stepDetail.implicitWidth)
                                implicitHeight: Math.max(22 + (connector.visible ? 35 : 0), 2 + stepTitle.height + 3 + stepDetail.height)
                                Rectangle {
                                    width: 22; height: 22; radius: 11
                                    color: Qt.rgba(1, 1, 1, railRow.current ? 0.14 : (railRow.done ? 0.18 : 0.06))
                                    border.width: railRow.current ? 0.75 : 0
                                    border.color: Qt.rgba(1, 1, 1, 0.38)
                                    // Only the current step's sphere is made, after the window's
                                    // first frame (it is fourteen dots).
                                    Loader {
                                        anchors.centerIn: parent
                                        asynchronous: true
                                        active: railRow.current
                                        visible: active
                                        sourceComponent: ActivityParticleOrbit { size: 16 }
                                    }
                                    Symbol { anchors.centerIn: parent; visible: railRow.done; name: "checkmark"; size: 8.5; color: Qt.rgba(1, 1, 1, 0.72) }
                                    Text {
                                        anchors.centerIn: parent
                                        visible: !railRow.current && !railRow.done
                                        text: railRow.modelData.number
                                        font.pointSize: Theme.textSize(9.5); font.bold: true; color: Qt.rgba(1, 1, 1, 0.42)
                                    }
                                }
                                Rectangle {
                                    id: connector
                                    visible: window.model !== null && railRow.index < window.model.stepCount - 1
                                    x: 10.5; y: 22; width: 1; height: 35
                                    color: Qt.rgba(1, 1, 1, railRow.done ? 0.16 : 0.06)
                                }
                                Text { id: stepTitle; x: 33; y: 2; text: railRow.modelData.title; font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, railRow.current ? 0.9 : 0.38) }
                                Text { id: stepDetail; x: 33; y: 2 + stepTitle.height + 3; text: railRow.modelData.detail; font.pointSize: Theme.textSize(9.5); color: Qt.rgba(1, 1, 1, railRow.current ? 0.38 : 0.22) }
                            }
                        }
                    }
                }
                Column {
                    x: 26
                    anchors.bottom: parent.bottom; anchors.bottomMargin: 28
                    width: parent.width - 52
                    spacing: 8
                    opacity: 0.48
                    Row {
                        spacing: 7
                        Symbol { name: "hand.raised"; size: 10; color: "white" }
                        Text { text: "PRIVATE BY DEFAULT"; font.pointSize: Theme.textSize(8.5); font.bold: true; font.letterSpacing: 0.8; color: "white" }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Nothing leaves your computer until you submit a request."
                        font.pointSize: Theme.textSize(10.5)
                        color: Qt.rgba(1, 1, 1, 0.35 / 0.48)
                    }
                }
            }
            // The content column.
            Rectangle {
                width: 555; height: parent.height
                color: Qt.rgba(12 / 255, 13 / 255, 17 / 255, 0.76)
                Rectangle { width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.08) }
                Item {
                    id: header
                    x: 34; y: 42
                    width: parent.width - 68; height: 16
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.model ? window.model.headerText : ""
                        font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 1.1; color: Qt.rgba(1, 1, 1, 0.36)
                    }
                    PlainClickableButton {
                        objectName: "skipOnboardingButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: "Skip onboarding"
                        contentItem: Text { text: "Skip onboarding"; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.36) }
                        onClicked: window.model.skipOnboarding()
                    }
                }
                Rectangle {
                    id: progressTrack
                    x: 34; anchors.top: header.bottom; anchors.topMargin: 16
                    width: parent.width - 68; height: 2; radius: 1
                    color: Qt.rgba(1, 1, 1, 0.08)
                    Accessible.name: "Onboarding progress"
                    Accessible.description: window.model ? window.model.progressValue : ""
                    Rectangle {
                        height: 2; radius: 1
                        width: parent.width * (window.model ? window.model.progress : 0)
                        color: Qt.rgba(1, 1, 1, 0.68)
                        Behavior on width { enabled: !AccessibilitySettings.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                    }
                }
                Flickable {
                    id: area
                    objectName: "stepArea"
                    x: 34; anchors.top: progressTrack.bottom; anchors.bottom: nav.top; anchors.bottomMargin: 12
                    width: parent.width - 68
                    clip: true
                    contentHeight: steps.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    // A step taller than the area scrolls, with a bar that says so (made the first
                    // time a step is taller); opening the welcome step's extra capabilities brings
                    // them into view.
                    readonly property bool tall: contentHeight > height + 1
                    onTallChanged: if (tall && !ScrollBar.vertical) ScrollBar.vertical = scrollBarPart.createObject(area)
                    Component {
                        id: scrollBarPart
                        ScrollBar {
                            objectName: "stepScrollBar"
                            policy: area.tall ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }
                    }
                    onContentHeightChanged: {
                        if (window.model && window.model.stepKind === "meet" && window.model.showMoreCapabilities)
                            contentY = Math.max(0, contentHeight - height)
                    }
                    OnboardingSteps { id: steps; width: area.width; model: window.model }
                }
                Row {
                    id: nav
                    x: 34
                    anchors.bottom: parent.bottom; anchors.bottomMargin: 28
                    width: parent.width - 68; height: 38
                    spacing: 12
                    // Made only while there is a step to go back to.
                    Loader {
                        id: backButton
                        active: window.model !== null && window.model.canGoBack
                        visible: active
                        height: 38
                        sourceComponent: PlainClickableButton {
                            id: back
                            height: 38
                            contentItem: Row {
                                spacing: 6
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.left"; size: 11; color: Qt.rgba(1, 1, 1, back.pressed ? 0.92 : 0.55) }
                                Text { anchors.verticalCenter: parent.verticalCenter; text: "Back"; font.pointSize: Theme.textSize(11.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, back.pressed ? 0.92 : 0.55) }
                            }
                            onClicked: window.model.back()
                        }
                    }
                    Item { height: 1; width: nav.width - (backButton.visible ? backButton.width + 12 : 0) - (skipButton.visible ? skipButton.width + 12 : 0) - primary.width - 12 }
                    PlainClickableButton {
                        id: skipButton
                        visible: window.model && window.model.canSkipStep
                        height: 38
                        Accessible.name: "Skip this step"
                        contentItem: Text { verticalAlignment: Text.AlignVCenter; text: "Skip step"; font.pointSize: Theme.textSize(11.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, skipButton.pressed ? 0.92 : 0.55) }
                        onClicked: window.model.skipStep()
                    }
                    PlainClickableButton {
                        id: primary
                        height: 38
                        Accessible.name: window.model ? window.model.primaryLabel : ""
                        leftPadding: 16; rightPadding: 16
                        opacity: 1
                        scale: pressed ? 0.985 : 1
                        // The beam is made on the first hover; it fades in from there as it would have.
                        property bool beamWanted: false
                        onHoveredChanged: if (hovered) beamWanted = true
                        background: Rectangle {
                            radius: 8
                            color: Qt.rgba(1, 1, 1, primary.pressed ? 0.72 : 0.9)
                            Loader {
                                anchors.fill: parent
                                active: primary.beamWanted
                                sourceComponent: BorderBeam { radius: 8; active: false; strength: 0.45; period: 3.2 }
                                onLoaded: item.active = Qt.binding(() => primary.hovered)
                            }
                        }
                        contentItem: Row {
                            spacing: 18
                            Text { anchors.verticalCenter: parent.verticalCenter; text: window.model ? window.model.primaryLabel : ""; font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold; color: Qt.rgba(18 / 255, 19 / 255, 23 / 255, 1) }
                            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.right"; size: 10.5; color: Qt.rgba(18 / 255, 19 / 255, 23 / 255, 1) }
                        }
                        onClicked: window.model.advance()
                    }
                }
            }
        }
    }
}

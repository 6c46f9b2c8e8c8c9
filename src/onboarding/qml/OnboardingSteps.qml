import QtQuick
import Quorvel

// The four step screens of the onboarding; shows the one of the model's current step.
Item {
    id: root
    property QtObject model
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    // What the steps show: the model, or a blank with the same properties while the window outlives
    // its model for a moment (it is deleted later), so no binding of a step reads from null. A
    // function, not a property: a property holding the model would itself turn null first.
    function shown() { return root.model ? root.model : blank }
    QtObject {
        id: blank
        readonly property bool showMoreCapabilities: false
        readonly property var jobs: []
        readonly property string selectedJob: ""
        readonly property int weeklyRuns: 0
        readonly property string savingTotal: ""
        readonly property string stepperLabel: ""
        readonly property bool screenSetupWasNeeded: false
        readonly property string screenAccessLine: ""
        readonly property QtObject checklist: null
        readonly property QtObject shortcutTry: null
        readonly property var serviceRows: []
        readonly property string sourcesLine: ""
        readonly property string tryItEyebrow: ""
        readonly property string tryItTitle: ""
        readonly property string tryItBody: ""
        readonly property var tryItCards: []
        readonly property string connectLinkText: ""
    }

    Loader {
        id: loader
        width: root.width
        // A step enters from transparent, so it is made after the window's first frame (and after the
        // frame of a step change); with reduce motion it shows at once and is made at once. The
        // window's owner turns every loader off before the window goes, which cancels a step still
        // being made.
        asynchronous: !AccessibilitySettings.reduceMotion
        // A new screen for every step change: the welcome card and the checklist start fresh.
        sourceComponent: {
            switch (root.model ? root.model.stepKind : "") {
            case "meet": return meet
            case "job": return job
            case "setup": return setup
            case "tryIt": return tryIt
            }
            return null
        }
        onLoaded: {
            if (AccessibilitySettings.reduceMotion) return
            item.opacity = 0
            item.x = 16
            appear.restart()
        }
        ParallelAnimation {
            id: appear
            NumberAnimation { target: loader.item; property: "opacity"; to: 1; duration: 240; easing.type: Easing.OutCubic }
            NumberAnimation { target: loader.item; property: "x"; to: 0; duration: 240; easing.type: Easing.OutCubic }
        }
    }

    Component {
        id: meet
        Column {
            topPadding: 20
            spacing: 16
            OnboardingHeading {
                eyebrow: "WELCOME TO QUORVEL"
                title: "Keep your place. Get the answer."
                bodyText: "Ask about the window in front of you, draw on connected work, and review actions before anything is sent. It opens over your work with one shortcut."
            }
            Item {
                width: parent.width; height: 180
                QuorvelDemoStage { anchors.fill: parent; compact: true; fixedHeight: 180 }
                BorderBeam { anchors.fill: parent; radius: 18; active: true; strength: 0.55; period: 3.2 }
            }
            LiveShortcutTryCard { model: root.shown().shortcutTry }
            Column {
                width: parent.width
                spacing: 10
                Row {
                    spacing: 8
                    Repeater {
                        model: [
                            { icon: "doc.text.magnifyingglass", title: "Understand this screen" },
                            { icon: "square.stack.3d.up", title: "Connect work context" },
                            { icon: "checkmark.shield", title: "Approve before action" }
                        ]
                        Row {
                            required property var modelData
                            width: (root.width - 16) / 3
                            spacing: 6
                            Symbol { width: 13; name: modelData.icon; size: 10; color: Qt.rgba(1, 1, 1, 0.62) }
                            Text { text: modelData.title; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.62) }
                        }
                    }
                }
                PlainClickableButton {
                    Accessible.description: root.shown().showMoreCapabilities ? "Expanded" : "Collapsed"
                    contentItem: Row {
                        spacing: 5
                        Text {
                            text: root.shown().showMoreCapabilities ? "Show less" : "See more capabilities"
                            font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.55)
                        }
                        Symbol {
                            name: "chevron.down"; size: 10.5; color: Qt.rgba(1, 1, 1, 0.55)
                            rotation: root.shown().showMoreCapabilities ? 180 : 0
                            Behavior on rotation { enabled: !AccessibilitySettings.reduceMotion; NumberAnimation { duration: 200 } }
                        }
                    }
                    onClicked: root.model.toggleCapabilities()
                }
                Column {
                    objectName: "moreCapabilities"
                    visible: root.shown().showMoreCapabilities
                    spacing: 7
                    Repeater {
                        model: [
                            "Edge docks keep your calendar and open work one pointer gesture away.",
                            "On-device dictation and memory are available when you want them.",
                            "Type @ for connected sources or / for commands after setup."
                        ]
                        Text { required property string modelData; text: modelData; font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.36) }
                    }
                }
            }
        }
    }

    Component {
        id: job
        Column {
            topPadding: 22
            spacing: 16
            OnboardingHeading {
                eyebrow: "MAKE IT YOURS"
                title: "Which task steals your time?"
                bodyText: "Choose a task you repeat. Quorvel will show the accounts that help with it, then give you a real first prompt. You can change direction anytime."
            }
            Column {
                id: jobList
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.shown().jobs
                    // Sized by the column's id, not by `parent`: a card bound to its parent is
                    // re-sized while the window is torn down.
                    OnboardingJobChoice {
                        required property var modelData
                        width: jobList.width
                        job: modelData
                        onClicked: root.model.toggleJob(modelData.raw)
                    }
                }
            }
            Rectangle {
                visible: root.shown().selectedJob !== ""
                width: parent.width
                height: saving.implicitHeight + 24
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.035)
                Column {
                    id: saving
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 8
                    Item {
                        width: parent.width; height: total.implicitHeight
                        Text {
                            anchors.baseline: total.baseline
                            text: "WHAT A SMALL SAVING ADDS UP TO"
                            font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 0.8
                            color: Qt.rgba(1, 1, 1, 0.36)
                        }
                        Text {
                            id: total
                            anchors.right: parent.right
                            text: root.shown().savingTotal
                            font.pointSize: Theme.textSize(17); font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                    }
                    Row {
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.shown().stepperLabel
                            font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.55)
                        }
                        PlainClickableButton {
                            enabled: root.shown().weeklyRuns > 1
                            Accessible.name: "Decrement"
                            contentItem: Text { text: "\u2212"; font.pointSize: Theme.textSize(12); color: Qt.rgba(1, 1, 1, 0.7) }
                            onClicked: root.model.weeklyRuns = root.model.weeklyRuns - 1
                        }
                        PlainClickableButton {
                            enabled: root.shown().weeklyRuns < 20
                            Accessible.name: "Increment"
                            contentItem: Text { text: "+"; font.pointSize: Theme.textSize(12); color: Qt.rgba(1, 1, 1, 0.7) }
                            onClicked: root.model.weeklyRuns = root.model.weeklyRuns + 1
                        }
                    }
                    Text {
                        text: "Illustrative only. Your actual time saved depends on your workflow."
                        font.pointSize: Theme.textSize(9.5); color: Qt.rgba(1, 1, 1, 0.36)
                    }
                }
            }
        }
    }

    Component {
        id: setup
        Column {
            topPadding: 22
            spacing: 16
            OnboardingHeading {
                eyebrow: "SET UP ONLY WHAT HELPS"
                title: "Get ready for your first answer."
                bodyText: "Allow screen context, then connect a source if your chosen task needs it. You can finish now and add the rest later."
            }
            Text { text: "01  SCREEN CONTEXT"; font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 1; color: Qt.rgba(1, 1, 1, 0.36) }
            PermissionChecklistView { visible: root.shown().screenSetupWasNeeded; model: root.shown().checklist }
            Text {
                visible: root.shown().screenSetupWasNeeded
                text: root.shown().screenAccessLine
                font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.55)
            }
            OnboardingFootnote {
                visible: !root.shown().screenSetupWasNeeded
                icon: "checkmark.circle.fill"
                text: "Screen access is ready on this computer."
            }
            Text { text: "02  YOUR WORK SOURCES \u00b7 OPTIONAL"; font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 1; color: Qt.rgba(1, 1, 1, 0.36) }
            Text {
                visible: root.shown().selectedJob === ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Your first screen-based answer needs no connected account. Add Gmail, Slack, GitHub, or notes whenever a task calls for them."
                font.pointSize: Theme.textSize(11); color: Qt.rgba(1, 1, 1, 0.55)
            }
            Column {
                visible: root.shown().selectedJob !== ""
                width: parent.width
                spacing: 7
                Repeater {
                    model: root.shown().serviceRows
                    ServiceConnectRow {
                        required property var modelData
                        row: modelData
                        onConnectClicked: root.model.connectService(modelData.raw)
                    }
                }
            }
            Text {
                visible: root.shown().selectedJob !== ""
                text: root.shown().sourcesLine
                font.pointSize: Theme.textSize(10); color: Qt.rgba(1, 1, 1, 0.36)
            }
            OnboardingFootnote {
                visible: root.shown().selectedJob !== ""
                icon: "hand.raised"
                text: "Connections are separate and reversible. Close Settings to return here after connecting one."
            }
        }
    }

    Component {
        id: tryIt
        Column {
            topPadding: 28
            spacing: 24
            OnboardingHeading {
                eyebrow: root.shown().tryItEyebrow
                title: root.shown().tryItTitle
                bodyText: root.shown().tryItBody
            }
            PlainClickableButton {
                visible: root.shown().connectLinkText !== ""
                contentItem: Row {
                    spacing: 5
                    Symbol { name: "arrow.left"; size: 11; color: Qt.rgba(1, 1, 1, 0.55) }
                    Text { text: root.shown().connectLinkText; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.55) }
                }
                onClicked: root.model.goToStep(2)
            }
            Column {
                id: promptList
                width: parent.width
                spacing: 9
                Repeater {
                    model: root.shown().tryItCards
                    OnboardingStarterPrompt {
                        required property var modelData
                        width: promptList.width
                        card: modelData
                        onClicked: root.model.runPrompt(modelData.prompt)
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 10
                Symbol { width: 24; height: 24; name: "plus.rectangle.on.rectangle"; size: 11; color: Qt.rgba(1, 1, 1, 0.5) }
                Text {
                    width: parent.width - 34
                    wrapMode: Text.WordWrap
                    text: "After your first answer, type @ to find connected sources or / to see commands. Settings has the rest when you need it."
                    font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.36)
                }
            }
        }
    }
}

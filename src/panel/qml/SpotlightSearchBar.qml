import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The main search bar: the leading glyph (also a handle for moving the panel), the query field
// that grows to three lines, and the clear or stop button. While dictation records or transcribes,
// or the first answer is prepared, the row fades out and the dictation or generating overlay
// takes its place.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The composer controls (ComposerControlsState) and the item their hover labels are drawn in;
    // without them the bar shows no chips and no toolbar.
    property QtObject controls
    property Item labelSpace
    readonly property alias field: field
    readonly property bool busy: viewState ? viewState.isBusy : false
    readonly property string overlay: viewState ? viewState.barContent : "input"
    readonly property QtObject dictation: viewState ? viewState.dictation : null

    implicitHeight: Math.max(50, row.implicitHeight + 18)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 8
        opacity: root.busy ? 0 : 1
        scale: root.busy ? 0.985 : 1
        enabled: !root.busy
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
        Behavior on scale {
            enabled: !AccessibilitySettings.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.OutQuad }
        }

        Item {
            id: glyph
            objectName: "leadingGlyph"
            Layout.preferredWidth: 20
            Layout.fillHeight: true
            readonly property string name: root.viewState ? root.viewState.leadingGlyph : "magnifyingglass"

            Symbol {
                anchors.centerIn: parent
                visible: glyph.name !== "QuorvelLogo"
                name: "magnifyingglass"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.38)
            }
            Image {
                anchors.centerIn: parent
                visible: glyph.name === "QuorvelLogo"
                width: 14
                height: 14
                sourceSize: Qt.size(28, 28)
                fillMode: Image.PreserveAspectFit
                source: "qrc:/qt/qml/Quorvel/account/qml/assets/QuorvelLogo.svg"
                opacity: 0.38
            }
            PanelDragArea {
                id: glyphDrag
                anchors.fill: parent
                hoverEnabled: true
                pointerShape: Qt.OpenHandCursor
            }
            GlassTooltip {
                shown: glyphDrag.containsMouse && !glyphDrag.dragging
                text: qsTr("Drag to move")
            }
        }

        // The chips get what the field can spare: the field keeps room for a few words, and a
        // long project name is shortened before the field gives way.
        ComposerChips {
            objectName: "composerChips"
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: minimumWidth
            visible: root.controls !== null && implicitWidth > 0
            controls: root.controls
        }

        TextArea {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.alignment: Qt.AlignVCenter
            // One line at first, at most three before the text scrolls inside the field.
            Layout.maximumHeight: 3 * fontMetrics.lineSpacing + topPadding + bottomPadding
            clip: true
            padding: 0
            focus: true
            wrapMode: TextEdit.Wrap
            background: null
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(16)
            color: Qt.rgba(1, 1, 1, 0.94)
            selectionColor: Qt.rgba(1, 1, 1, 0.26)
            selectedTextColor: Qt.rgba(1, 1, 1, 0.98)
            placeholderText: root.viewState ? root.viewState.placeholder : ""
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.36)
            Accessible.name: placeholderText

            FontMetrics {
                id: fontMetrics
                font: field.font
            }

            Component.onCompleted: if (root.viewState) text = root.viewState.messageBody
            onTextChanged: if (root.viewState && text !== root.viewState.messageBody) root.viewState.messageBody = text
            onCursorPositionChanged: if (root.viewState && activeFocus) root.viewState.moveComposerCursor(cursorPosition)

            Keys.onPressed: event => {
                if (!root.viewState)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    root.viewState.submitMainQuery()
                    event.accepted = true
                    return
                }
                event.accepted = root.viewState.handleKey(event.key, event.modifiers)
            }

            // The empty field doubles as a drag handle; a plain click focuses it.
            PanelDragArea {
                objectName: "emptyPromptDragHandle"
                anchors.fill: parent
                visible: root.viewState ? root.viewState.showsDragHandle : false
                pointerShape: Qt.IBeamCursor
                onTapped: field.forceActiveFocus()
            }
        }

        PlainClickableButton {
            id: clear
            objectName: "clearButton"
            Layout.alignment: Qt.AlignVCenter
            visible: opacity > 0
            opacity: root.viewState && root.viewState.showsClearButton ? (pressed ? 0.72 : 1) : 0
            scale: pressed && !AccessibilitySettings.reduceMotion ? 0.96 : 1
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
            Accessible.name: root.viewState && root.viewState.clearButtonIcon === "stop.circle.fill"
                             ? qsTr("Stop and start over") : qsTr("New conversation")
            contentItem: Symbol {
                name: root.viewState ? root.viewState.clearButtonIcon : "xmark.circle.fill"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.32)
            }
            onClicked: root.viewState.startNewConversation()
        }

        // Dictate: starts or stops a dictation into the field; a spinner while it transcribes.
        PlainClickableButton {
            id: dictate
            objectName: "dictateButton"
            Layout.alignment: Qt.AlignVCenter
            // Read again whenever the dictation state changes (the route is asked then too).
            readonly property var look: root.dictation
                ? (root.dictation.isRecording, root.dictation.isTranscribing, root.dictation.dictateButton()) : ({})
            visible: root.dictation !== null
            enabled: look.enabled === true
            Accessible.name: look.title || qsTr("Dictate")
            contentItem: Item {
                implicitWidth: 16
                implicitHeight: 16
                SmallSpinner {
                    anchors.centerIn: parent
                    visible: dictate.look.showsSpinner === true
                    scale: 0.65
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
                Symbol {
                    id: mic
                    anchors.centerIn: parent
                    visible: dictate.look.showsSpinner !== true
                    name: dictate.look.symbol || "mic"
                    size: 13
                    color: dictate.look.color || Qt.rgba(1, 1, 1, 0.28)
                    SequentialAnimation on opacity {
                        running: dictate.look.pulses === true && !AccessibilitySettings.reduceMotion
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) mic.opacity = 1
                        NumberAnimation { to: 0.45; duration: 500; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 500; easing.type: Easing.InOutQuad }
                    }
                }
            }
            GlassTooltip {
                shown: dictate.hovered
                text: dictate.look.title || ""
            }
            onClicked: root.dictation.toggleRecording()
        }

        // The row after Dictate: Projects, History, Attach, Capture, Web, Settings, Pin, the model menu.
        MainBarToolbar {
            objectName: "mainBarToolbar"
            Layout.alignment: Qt.AlignVCenter
            visible: root.controls !== null && root.overlay === "input"
            controls: root.controls
            labelSpace: root.labelSpace
        }
    }

    ComposerFieldSync {
        target: root.viewState
        textField: field
    }

    DictationSearchContent {
        objectName: "dictationOverlay"
        anchors.fill: parent
        readonly property bool shown: root.overlay === "dictation"
        visible: opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.985
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
        Behavior on scale {
            enabled: !AccessibilitySettings.reduceMotion
            NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
        }
        isRecording: root.dictation ? root.dictation.isRecording : false
        isAskSession: root.dictation ? root.dictation.isAskSession : false
        levels: root.dictation ? root.dictation.audioLevels : []
        onStopRequested: if (root.dictation) root.dictation.stopRecording()
    }

    GeneratingSearchContent {
        objectName: "generatingOverlay"
        anchors.fill: parent
        readonly property bool shown: root.overlay === "generating"
        visible: opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.985
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
        Behavior on scale {
            enabled: !AccessibilitySettings.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.OutQuad }
        }
        activity: root.viewState ? root.viewState.activityKind : "thinking"
        toolStatus: root.viewState ? root.viewState.activityToolStatus : ""
        isAnimating: root.viewState ? root.viewState.isPanelVisible : false
        onCancelRequested: root.viewState.stopResponse()
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvel

// The conversation layout: the header bar, the transcript (or an open section), a hairline, the
// attachment strip while documents are attached or being read, the suggestion panel while there
// are suggestions, and the follow-up composer.
ColumnLayout {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The composer controls (ComposerControlsState): the header's buttons and the follow-up tools.
    property QtObject controls
    property Item labelSpace
    readonly property alias followUpField: composer.field

    spacing: 0

    // The section `name` is open in place of the transcript.
    function opensSection(name) {
        return root.viewState && root.viewState.viewModel
            ? root.viewState.viewModel.isInChatMode && root.viewState.chatModeSection === name
            : false
    }

    component Hairline: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }

    Rectangle {
        objectName: "chatHeaderBar"
        Layout.fillWidth: true
        Layout.preferredHeight: 38
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.topMargin: 8
        Layout.bottomMargin: 2
        radius: 13
        color: Qt.rgba(1, 1, 1, 0.05)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5

        PanelDragArea {
            anchors.fill: parent
        }
        ConversationHeaderButtons {
            objectName: "conversationHeader"
            visible: root.controls !== null
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            controls: root.controls
        }
        Text {
            visible: root.controls === null
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            elide: Text.ElideRight
            text: root.viewState ? root.viewState.headerTitle : qsTr("New conversation")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.72)
        }
    }

    ConversationTranscript {
        Layout.fillWidth: true
        Layout.fillHeight: true
        // Gives way to the open section below.
        visible: root.viewState ? root.viewState.chatModeSection === "" : true
        viewState: root.viewState
        onComposerFocusRequested: composer.field.forceActiveFocus()
    }

    // The history or the clipboard history in place of the transcript.
    HistorySection {
        objectName: "chatHistorySection"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: root.opensSection("history")
        viewState: root.viewState
        fillsContainer: true
    }

    // The projects and the release check load by their address when first shown: their screens are
    // compiled then, not with the conversation layout.
    Loader {
        objectName: "chatProjectsSection"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: root.opensSection("projects")
        visible: active
        Component.onCompleted: setSource("ProjectsSection.qml",
            { panelViewModel: Qt.binding(() => root.viewState.viewModel), panelViewState: root.viewState })
    }

    Loader {
        objectName: "chatReleaseSection"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: root.opensSection("release") && root.viewState.releaseReadiness !== null
        visible: active
        Component.onCompleted: setSource("ReleaseReadinessSheet.qml",
            { model: Qt.binding(() => root.viewState.releaseReadiness) })
        onLoaded: {
            item.dismissRequested.connect(() => {
                root.viewState.dismissRelease()
                composer.field.forceActiveFocus()
            })
            item.reviewRequested.connect((channelID, channelName, text) =>
                root.viewState.reviewReleaseDraft(channelID, channelName, text, ""))
        }
    }

    ClipboardSection {
        objectName: "chatClipboardSection"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: root.opensSection("clipboard")
        viewState: root.viewState
        fillsContainer: true
    }

    Hairline {}

    AttachmentStrip {
        id: chatAttachmentStrip
        objectName: "chatAttachmentStrip"
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? implicitHeight : 0
        viewState: root.viewState
        // In chat mode no section hides it.
        shown: root.viewState ? root.viewState.attachmentChips.length > 0 || root.viewState.showsReadingChip : false
    }
    Hairline {
        objectName: "chatAttachmentStripHairline"
        visible: chatAttachmentStrip.shown
    }

    SpotlightSuggestionPanel {
        objectName: "chatSuggestionPanel"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        visible: root.viewState ? root.viewState.suggestions.length > 0 : false
        viewState: root.viewState
    }
    Hairline {
        visible: root.viewState ? root.viewState.suggestions.length > 0 : false
    }

    FollowUpComposer {
        id: composer
        controls: root.controls
        labelSpace: root.labelSpace
        Layout.fillWidth: true
        Layout.preferredHeight: 46
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        viewState: root.viewState
    }
}

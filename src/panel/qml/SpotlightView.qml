import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The panel's root content: the glass card with the compact layout (the search bar with the notice
// or the open section under it) or the conversation layout, the intent suggestion's card under
// it, inside the 48-point transparent margin of the panel window, and the panel's alert over the
// card. viewModel is the panel's SpotlightViewModel.
Item {
    id: root

    property QtObject viewModel
    // Draws the column as if the panel were on screen (previews and tests have no panel).
    property bool showsWithoutPanel: false
    readonly property alias viewState: viewState
    readonly property bool chatMode: viewModel ? viewModel.isInChatMode : false
    readonly property bool shown: showsWithoutPanel || viewState.isPanelVisible

    implicitWidth: viewState.columnWidth
    // The compact content height (the window follows the reports); a conversation fills the window.
    implicitHeight: (chatMode ? 400 : Math.max(compact.implicitHeight + (intentCard.shown ? 10 + intentCard.height : 0),
                                               alert.shown ? alert.cardHeight : 0)) + 96

    // What the panel draws, for a display without a compositor (the rest of the window would come
    // out black): the card, the intent suggestion's card under it, the alert's card and a tool
    // button's label, each [x, y, width, height, radius] in the window's coordinates.
    readonly property var drawnShapes: {
        const shapes = [[column.x, column.y, column.width, card.height, 26]]
        if (intentCard.visible)
            shapes.push([column.x, column.y + intentCard.y, column.width, intentCard.height, 26])
        if (alert.shown)
            shapes.push([column.x + alert.cardFrame.x, column.y + alert.y + alert.cardFrame.y,
                         alert.cardFrame.width, alert.cardFrame.height, alert.cardRadius])
        if (toolLabel.labelFrame.width > 0)
            shapes.push([toolLabel.labelFrame.x, toolLabel.labelFrame.y, toolLabel.labelFrame.width,
                         toolLabel.labelFrame.height, toolLabel.labelRadius])
        return shapes
    }

    SpotlightViewState {
        id: viewState
        viewModel: root.viewModel
        onFocusRequested: root.focusComposer()
    }
    // A card drawn over the panel's card takes the keys; when it goes, they go back to the composer.
    readonly property bool reviewCardShown: viewState.bodyCoversCard
    onReviewCardShownChanged: if (!reviewCardShown) Qt.callLater(root.focusComposer)
    readonly property alias controls: controls
    ComposerControlsState {
        id: controls
        viewState: viewState
    }

    function focusComposer() {
        if (alert.shown)
            alert.takeFocus()
        else if (root.chatMode && chatBody.followUpField)
            chatBody.followUpField.forceActiveFocus()
        else
            searchBar.field.forceActiveFocus()
    }

    Item {
        id: column
        x: root.chatMode ? 48 : (root.width - width) / 2
        y: 48
        width: root.chatMode ? Math.max(0, root.width - 96) : viewState.barWidth
        height: card.height
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.97
        Behavior on opacity {
            enabled: viewState.visibilityTransition !== 0
            NumberAnimation {
                duration: viewState.visibilityTransition === 2 ? 140 : 180
                easing.type: viewState.visibilityTransition === 2 ? Easing.InQuad : Easing.OutQuad
            }
        }
        Behavior on scale {
            enabled: viewState.visibilityTransition !== 0 && !AccessibilitySettings.reduceMotion
            NumberAnimation {
                duration: viewState.visibilityTransition === 2 ? 140 : 180
                easing.type: viewState.visibilityTransition === 2 ? Easing.InQuad : Easing.OutQuad
            }
        }

        Item {
            id: card
            objectName: "panelCard"
            width: parent.width
            height: root.chatMode ? Math.max(0, root.height - 96) : compact.implicitHeight

            SpotlightLiquidGlassSurface {
                id: surface
                anchors.fill: parent
                focused: searchBar.field.activeFocus || (chatBody.followUpField !== null && chatBody.followUpField.activeFocus)

                // A drag that starts on the card's background moves the panel.
                PanelDragArea {
                    anchors.fill: parent
                }

                ColumnLayout {
                    id: compact
                    objectName: "compactBody"
                    width: parent.width
                    spacing: 0
                    visible: opacity > 0
                    opacity: root.chatMode ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

                    SpotlightSearchBar {
                        id: searchBar
                        Layout.fillWidth: true
                        Layout.minimumHeight: 50
                        viewState: viewState
                        controls: controls
                        labelSpace: root
                        onHeightChanged: viewState.updateSearchBarHeight(height)
                    }

                    Rectangle {
                        objectName: "noticeHairline"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        visible: opacity > 0
                        opacity: viewState.showsNoticeHairline ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }

                    NoticeSlot {
                        objectName: "noticeSlot"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        viewState: viewState
                    }

                    CapturedContextRow {
                        objectName: "capturedContextRow"
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? implicitHeight : 0
                        visible: !root.chatMode && viewState.belowBarAffordance === "capturedContext"
                        viewState: viewState
                    }

                    Rectangle {
                        objectName: "attachmentStripHairline"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        visible: opacity > 0
                        opacity: viewState.showsAttachmentStrip ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }

                    AttachmentStrip {
                        objectName: "attachmentStrip"
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? implicitHeight : 0
                        viewState: viewState
                        shown: viewState.showsAttachmentStrip
                    }

                    Rectangle {
                        objectName: "sectionHairline"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        visible: viewState.bodySection !== ""
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }

                    SpotlightSuggestionPanel {
                        objectName: "suggestionPanel"
                        Layout.fillWidth: true
                        Layout.preferredHeight: viewState.sectionHeight
                        visible: viewState.bodySection === "skills"
                        viewState: viewState
                        controls: controls
                    }

                    ApplicationSuggestionList {
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        visible: count > 0 && viewState.bodySection === ""
                        viewState: viewState
                        controls: controls
                    }

                    Item {
                        objectName: "responseSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? viewState.sectionHeight : 0
                        visible: viewState.bodySection === "response"
                        clip: true
                        AnswerArea {
                            id: answerArea
                            viewModel: root.viewModel
                            viewState: root.viewState
                            width: parent.width
                            onImplicitHeightChanged: viewState.measuredResponseHeight = implicitHeight
                            onComposerFocusRequested: root.focusComposer()
                        }
                    }

                    HistorySection {
                        objectName: "historySection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "history"
                        viewState: viewState
                        fadeDuration: 180
                    }

                    ClipboardSection {
                        objectName: "clipboardSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "clipboard"
                        viewState: viewState
                    }

                    ActionsSection {
                        objectName: "actionsSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "actions"
                        viewModel: root.viewModel
                    }

                    // The projects, the repository browser and the release check load by their
                    // address when first shown: their screens are compiled then, not with the panel.
                    Loader {
                        objectName: "projectsSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "projects"
                        visible: active
                        Component.onCompleted: setSource("ProjectsSection.qml",
                            { panelViewModel: Qt.binding(() => root.viewModel), panelViewState: viewState })
                    }

                    Loader {
                        objectName: "repoSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "repo" && viewState.repoBrowser !== null
                        visible: active
                        source: "RepoBrowserSection.qml"
                        onLoaded: item.browser = Qt.binding(() => viewState.repoBrowser)
                    }

                    Loader {
                        objectName: "releaseSection"
                        Layout.fillWidth: true
                        Layout.preferredHeight: active ? viewState.sectionHeight : 0
                        active: !root.chatMode && viewState.bodySection === "release" && viewState.releaseReadiness !== null
                        visible: active
                        Component.onCompleted: setSource("ReleaseReadinessSheet.qml",
                            { model: Qt.binding(() => viewState.releaseReadiness) })
                        onLoaded: {
                            item.dismissRequested.connect(() => {
                                viewState.dismissRelease()
                                root.focusComposer()
                            })
                            item.reviewRequested.connect((channelID, channelName, text) =>
                                viewState.reviewReleaseDraft(channelID, channelName, text, ""))
                        }
                    }

                    // The room of a review card that covers the panel's card (the layers below):
                    // the card grows to it, so the sheet is not squeezed into the bar's height.
                    Item {
                        objectName: "reviewCardSpace"
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? viewState.sectionHeight : 0
                        visible: !root.chatMode && !sectionProgress.visible && viewState.bodyCoversCard
                    }

                    // A working flow's strip in place of its card.
                    CompactTaskProgress {
                        id: sectionProgress
                        objectName: "sectionProgress"
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? 56 : 0
                        visible: !root.chatMode && viewState.sectionProgress.title !== undefined
                        title: visible ? viewState.sectionProgress.title : ""
                        canCancel: visible && viewState.sectionProgress.canCancel
                        hasCancel: true
                        isAnimating: root.shown
                        onCancel: viewState.cancelFlowProgress(viewState.bodySection)
                    }
                }

                // Built when the conversation layout first shows, and gone once it has faded out.
                Loader {
                    id: chatBody
                    readonly property Item followUpField: item ? item.followUpField : null
                    anchors.fill: parent
                    active: root.chatMode || opacity > 0
                    visible: opacity > 0
                    opacity: root.chatMode ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
                    sourceComponent: ChatModeBody {
                        viewState: root.viewState
                        controls: root.controls
                        labelSpace: root
                    }
                }
            }

            // Files dragged onto the card attach to the next message.
            DropArea {
                objectName: "fileDropArea"
                anchors.fill: parent
                keys: ["text/uri-list"]
                onEntered: drag => viewState.isDropTargeted = drag.hasUrls
                onExited: viewState.isDropTargeted = false
                onDropped: drop => {
                    if (viewState.handleFileDrop(drop.urls))
                        drop.acceptProposedAction()
                    else
                        drop.accepted = false
                }
            }
            PanelDropOverlay {
                objectName: "dropOverlay"
                anchors.fill: parent
                shown: viewState.isDropTargeted
            }

            BorderBeam {
                anchors.fill: parent
                radius: 26
                strength: 0.9
                period: 3.2
                active: viewState.borderBeamActive
            }

            PanelResizeHandle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 2
                isInChatMode: root.chatMode
                onResizeBegan: viewState.isManuallyResizing = true
                onResizeEnded: viewState.isManuallyResizing = false
            }
        }

        IntentSuggestionCard {
            id: intentCard
            objectName: "intentSuggestionCard"
            width: parent.width
            height: 52
            y: card.height + 10
            viewState: viewState
        }

        // The cards over the panel's card load by their address when first shown (the sheets are
        // compiled then, not with the panel); what they show comes in as their initial properties.
        // The memory change card covers the panel while a change waits for the user.
        Loader {
            objectName: "memoryChangeLayer"
            width: card.width
            height: card.height
            z: 2
            active: viewState.bodySection === "memoryChange" && root.viewModel !== null
            Component.onCompleted: setSource("MemoryChangeLayer.qml",
                { viewModel: Qt.binding(() => root.viewModel), viewState: viewState })
        }

        // The Slack post review, or its progress row while the message is being posted.
        Loader {
            objectName: "slackReviewLayer"
            width: card.width
            height: card.height
            z: 2
            active: viewState.bodySection === "slack" && root.viewModel !== null
            Component.onCompleted: setSource("SlackReviewLayer.qml", { viewModel: Qt.binding(() => root.viewModel) })
        }

        // The calendar-event deletion card, or its progress row while the event is being removed.
        Loader {
            objectName: "calendarDeleteLayer"
            width: card.width
            height: card.height
            z: 2
            active: viewState.bodySection === "calendarDelete" && root.viewModel !== null
            Component.onCompleted: setSource("CalendarDeleteLayer.qml", { viewModel: Qt.binding(() => root.viewModel) })
        }

        // The vault's cards: the note review, a folder removal and a new vault.
        VaultCards {
            id: vaultCards
            viewModel: root.viewModel
        }
        Loader {
            objectName: "vaultCardLayer"
            width: card.width
            height: card.height
            z: 2
            readonly property string section: viewState.bodySection
            active: root.viewModel !== null && (section === "note" || section === "folderDelete" || section === "vaultCreate")
            Component.onCompleted: setSource("VaultCardLayer.qml",
                { cards: vaultCards, section: Qt.binding(() => section) })
        }

        PanelAlertCard {
            id: alert
            objectName: "panelAlertLayer"
            width: parent.width
            height: Math.max(card.height, cardHeight)
            coveredHeight: card.height
            alerts: viewState.alerts
            onCardHeightChanged: viewState.measuredAlertHeight = cardHeight
            onClosed: root.focusComposer()
        }
    }

    Component.onCompleted: {
        if (alert.shown)
            alert.takeFocus()
        else
            searchBar.field.forceActiveFocus()
    }

    // Opened from the conversation layout's header and composer.
    FloatingEditorCards {
        objectName: "floatingEditorCards"
        x: column.x
        y: column.y
        width: column.width
        height: column.height
        z: 5
        controls: controls
        viewState: viewState
    }

    SpotlightToolLabelOverlay {
        id: toolLabel
        anchors.fill: parent
        labels: controls.toolLabels
    }
}

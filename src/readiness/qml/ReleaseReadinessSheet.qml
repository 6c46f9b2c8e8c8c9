import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The release readiness sheet: a header with the title and the close, the step caption and the
// screen of the check's phase, in a scroll view. Made anew at each showing; the model lives on.
// What each piece shows and does comes from its ReleaseReadinessView.
Item {
    id: root

    property ReleaseReadinessModel model
    readonly property alias view: sheetView
    signal dismissRequested()
    signal reviewRequested(string channelID, string channelName, string text)

    implicitHeight: 360

    // Escape is the header's close, wherever the keyboard is in the sheet.
    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: sheetView.dismiss()
    }

    ReleaseReadinessView {
        id: sheetView
        model: root.model
        onDismissRequested: root.dismissRequested()
        onReviewRequested: (channelID, channelName, text) => root.reviewRequested(channelID, channelName, text)
    }

    component SheetText: Text {
        property real size: 12
        property bool secondary: false
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(size)
        color: secondary ? Theme.textSecondary : Qt.rgba(1, 1, 1, 0.88)
    }
    component Heading: SheetText {
        size: 19
        font.weight: Font.DemiBold
    }
    component ReadOnlyLine: SheetText {
        size: 11
        secondary: true
        text: "Reads only. Nothing is merged or posted."
    }
    // The "info.circle" label of an error text.
    component InfoLabel: RowLayout {
        property string text
        Layout.fillWidth: true
        spacing: 6
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: "info.circle"
            size: 11
            color: Theme.textSecondary
        }
        SheetText {
            objectName: "infoLabelText"
            text: parent.text
            size: 11
            secondary: true
        }
    }
    component LoadingLine: RowLayout {
        property string text
        spacing: 8
        SmallSpinner {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 12
            implicitHeight: 12
        }
        SheetText {
            Layout.fillWidth: false
            text: parent.text
            size: 11
            secondary: true
        }
    }
    component OptionField: ColumnLayout {
        id: option
        property string label
        property string placeholder
        property string value
        signal edited(string text)
        Layout.fillWidth: true
        spacing: 5
        SheetText {
            text: option.label
            size: 11
            secondary: true
            font.weight: Font.Medium
        }
        GlassField {
            Layout.fillWidth: true
            implicitHeight: 30
            text: option.value
            placeholderText: option.placeholder
            font.pointSize: Theme.textSize(12)
            Accessible.name: option.label
            onTextEdited: option.edited(text)
        }
    }
    component SourceRow: ColumnLayout {
        id: source
        required property var modelData
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            SheetText {
                objectName: "sourceName"
                Layout.fillWidth: false
                text: source.modelData.id
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }
            SheetText {
                objectName: "sourceStatus"
                Layout.fillWidth: false
                text: source.modelData.status
                size: 11
                secondary: true
            }
        }
        DisclosureExpander {
            objectName: "sourceEvidence"
            Layout.fillWidth: true
            visible: source.modelData.evidence.length > 0
            title: "View evidence"
            TextEdit {
                objectName: "sourceEvidenceText"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: source.modelData.evidence
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Theme.textSecondary
                selectionColor: Qt.rgba(1, 1, 1, 0.25)
            }
        }
    }
    component SourceRows: ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: root.model ? root.model.sources : []
            SourceRow {}
        }
    }
    component FindingList: ColumnLayout {
        id: findingList
        property string title
        property var items: []
        Layout.fillWidth: true
        spacing: 6
        SheetText {
            text: findingList.title
            font.weight: Font.DemiBold
        }
        Repeater {
            model: findingList.items.length
            SheetText {
                required property int index
                objectName: "findingItem"
                text: "• " + findingList.items[index]
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "releaseSheetHeader"
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 6
            Symbol {
                name: "checklist"
                size: 13
                color: Qt.rgba(1, 1, 1, 0.88)
            }
            SheetText {
                Layout.fillWidth: false
                text: "Release readiness"
                size: 13
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            PlainClickableButton {
                objectName: "releaseCloseButton"
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: "Close release readiness"
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 12
                        color: Qt.rgba(1, 1, 1, 0.88)
                    }
                }
                onClicked: sheetView.dismiss()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(1, 1, 1, 0.08)
        }
        ScrollView {
            id: scroll
            objectName: "releaseSheetScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: body.implicitHeight + 32
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            ColumnLayout {
                id: body
                x: 16
                y: 16
                width: scroll.availableWidth - 32
                spacing: 16

                SheetText {
                    objectName: "releaseStepCaption"
                    text: sheetView.stepCaption
                    size: 11
                    secondary: true
                    font.weight: Font.Medium
                }
                Loader {
                    id: screenLoader
                    objectName: "releaseScreen"
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    readonly property string screen: sheetView.screen
                    sourceComponent: screen === "repositories" ? repositoryScreen
                        : screen === "pullRequests" ? pullRequestScreen
                        : screen === "checking" ? checkingScreen
                        : screen === "findings" ? findingsScreen
                        : screen === "draft" ? draftScreen : null
                }
            }
        }
    }

    Component {
        id: repositoryScreen
        ColumnLayout {
            id: repoScreen
            objectName: "releaseRepositoryScreen"
            readonly property var screen: sheetView.repositoryScreen
            spacing: 12
            // After the screen is made: the loads it starts redraw the sheet.
            Component.onCompleted: Qt.callLater(() => {
                if (!sheetView)
                    return
                sheetView.repositoryScreenShown()
                if (search)
                    search.forceActiveFocus()
            })

            Heading {
                text: "What’s holding up this release?"
            }
            SheetText {
                secondary: true
                text: "Pick a repository, then a pull request. Quorvel checks it against linked Linear work and your Obsidian project notes in one pass."
            }
            GlassField {
                id: search
                objectName: "releaseRepoSearch"
                Layout.fillWidth: true
                implicitHeight: 32
                text: root.model ? root.model.repoQuery : ""
                placeholderText: "Search repositories, or paste a pull request URL"
                font.pointSize: Theme.textSize(12)
                Accessible.name: "Search repositories"
                onTextEdited: if (root.model) root.model.repoQuery = text
                onActiveFocusChanged: if (sheetView) sheetView.searchFocused = activeFocus
                // Return picks nothing.
                Keys.onReturnPressed: (event) => event.accepted = true
                Keys.onEnterPressed: (event) => event.accepted = true
                Connections {
                    target: sheetView
                    function onSearchFocusedChanged() {
                        if (sheetView.searchFocused && !search.activeFocus)
                            search.forceActiveFocus()
                    }
                }
            }
            PickerRow {
                objectName: "releasePastedLinkRow"
                readonly property var link: repoScreen.screen.pastedLink || null
                visible: link !== null
                title: link ? link.title : ""
                detail: link ? link.detail : ""
                symbol: link ? link.icon : ""
                onClicked: sheetView.startPastedLink()
            }
            LoadingLine {
                objectName: "releaseRepoLoading"
                visible: root.model ? root.model.loadingRepos : false
                text: "Loading repositories…"
            }
            InfoLabel {
                objectName: "releaseRepoError"
                visible: root.model ? root.model.repoError !== null && root.model.repoError !== undefined : false
                text: visible ? root.model.repoError : ""
            }
            GlassSecondaryButton {
                objectName: "releaseRepoRetry"
                visible: root.model ? root.model.repoError !== null && root.model.repoError !== undefined : false
                text: "Try again"
                onClicked: sheetView.retryRepositories()
            }
            Repeater {
                model: repoScreen.screen.rows || []
                PickerRow {
                    required property var modelData
                    objectName: "releaseRepoRow"
                    title: modelData.title
                    detail: modelData.detail
                    symbol: modelData.icon
                    onClicked: sheetView.chooseRepository(modelData.owner, modelData.name)
                }
            }
            SheetText {
                objectName: "releaseRepoFooter"
                visible: text.length > 0
                text: repoScreen.screen.footer || ""
                size: 11
                secondary: true
            }
            InfoLabel {
                objectName: "releaseCheckError"
                visible: root.model ? root.model.error !== null && root.model.error !== undefined : false
                text: visible ? root.model.error : ""
            }
            ReadOnlyLine {}
        }
    }

    Component {
        id: pullRequestScreen
        ColumnLayout {
            id: pullScreen
            objectName: "releasePullRequestScreen"
            readonly property var screen: sheetView.pullRequestScreen
            readonly property var states: [
                { label: "Open", value: "open" }, { label: "Closed", value: "closed" }, { label: "All", value: "all" }
            ]
            spacing: 12
            Component.onCompleted: Qt.callLater(() => { if (sheetView && pullScreen) sheetView.pullRequestScreenShown(true) })
            Component.onDestruction: if (sheetView) sheetView.pullRequestScreenShown(false)

            RowLayout {
                objectName: "releasePullRequestBar"
                Layout.fillWidth: true
                spacing: 10
                PlainClickableButton {
                    objectName: "releaseBackToRepositories"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Accessible.name: pullScreen.screen.backAccessibleName || ""
                    PanelToolTip.visible: hovered
                    PanelToolTip.text: "Choose a different repository"
                    contentItem: RowLayout {
                        spacing: 5
                        Symbol {
                            name: "chevron.left"
                            size: 10
                            color: Qt.rgba(1, 1, 1, 0.88)
                        }
                        SheetText {
                            Layout.fillWidth: true
                            text: pullScreen.screen.backTitle || ""
                            size: 13
                            font.weight: Font.DemiBold
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                        }
                    }
                    background: Item {}
                    onClicked: sheetView.clearRepository()
                }
                Row {
                    objectName: "releaseStateFilter"
                    Layout.leftMargin: 8
                    Layout.preferredWidth: 176
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Pull request state"
                    Repeater {
                        model: pullScreen.states
                        GlassButtonBase {
                            required property var modelData
                            objectName: "releaseState_" + modelData.value
                            readonly property bool chosen: root.model ? root.model.pullState === modelData.value : false
                            width: 176 / 3
                            height: 24
                            text: modelData.label
                            checkable: false
                            Accessible.role: Accessible.RadioButton
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            contentItem: Text {
                                text: parent.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(11)
                                font.weight: Font.Medium
                                color: parent.chosen ? "white" : Theme.textSecondary
                            }
                            background: Rectangle {
                                radius: 6
                                color: parent.chosen ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, parent.hoveredLook ? 0.07 : 0.04)
                            }
                            onClicked: sheetView.setPullState(modelData.value)
                        }
                    }
                }
            }
            SheetText {
                text: "Pick a pull request to check."
                secondary: true
            }
            LoadingLine {
                objectName: "releasePullLoading"
                visible: root.model ? root.model.loadingPulls : false
                text: "Loading pull requests…"
            }
            InfoLabel {
                objectName: "releasePullError"
                visible: root.model ? root.model.pullError !== null && root.model.pullError !== undefined : false
                text: visible ? root.model.pullError : ""
            }
            GlassSecondaryButton {
                objectName: "releasePullRetry"
                visible: root.model ? root.model.pullError !== null && root.model.pullError !== undefined : false
                text: "Try again"
                onClicked: sheetView.retryPullRequests()
            }
            Repeater {
                model: pullScreen.screen.rows || []
                PickerRow {
                    required property var modelData
                    objectName: "releasePullRow"
                    title: modelData.title
                    detail: modelData.detail
                    symbol: modelData.icon
                    onClicked: sheetView.startPickedPullRequest(modelData.index)
                }
            }
            SheetText {
                objectName: "releasePullFooter"
                visible: text.length > 0
                text: pullScreen.screen.footer || ""
                size: 11
                secondary: true
            }
            DisclosureExpander {
                objectName: "releasePullOptions"
                Layout.fillWidth: true
                title: "Add Linear issues or a note search"
                OptionField {
                    objectName: "releaseExtraIssues"
                    label: "Additional Linear issues · optional"
                    placeholder: "ENG-123, ENG-456"
                    value: root.model ? root.model.extraIssues : ""
                    onEdited: (text) => root.model.extraIssues = text
                }
                OptionField {
                    objectName: "releaseNoteQuery"
                    label: "Project-note search · optional"
                    placeholder: "Uses the PR title when empty"
                    value: root.model ? root.model.noteQuery : ""
                    onEdited: (text) => root.model.noteQuery = text
                }
            }
            InfoLabel {
                objectName: "releaseCheckError"
                visible: root.model ? root.model.error !== null && root.model.error !== undefined : false
                text: visible ? root.model.error : ""
            }
            ReadOnlyLine {}
        }
    }

    Component {
        id: checkingScreen
        ColumnLayout {
            objectName: "releaseCheckingScreen"
            spacing: 16
            RowLayout {
                spacing: 10
                SmallSpinner {}
                SheetText {
                    Layout.fillWidth: false
                    text: "Gathering release evidence…"
                    size: 16
                    font.weight: Font.DemiBold
                }
            }
            SourceRows {}
            GlassSecondaryButton {
                objectName: "releaseCancelCheck"
                text: "Cancel check"
                onClicked: sheetView.cancelCheck()
            }
        }
    }

    Component {
        id: findingsScreen
        ColumnLayout {
            id: findings
            objectName: "releaseFindingsScreen"
            readonly property var screen: sheetView.findingsScreen
            spacing: 16
            Heading {
                objectName: "releaseFindingsTitle"
                text: findings.screen.title || ""
            }
            SheetText {
                objectName: "releaseCheckedLine"
                visible: text.length > 0
                text: findings.screen.checkedLine || ""
                size: 11
                secondary: true
            }
            SourceRows {}
            FindingList {
                objectName: "releaseBlockers"
                visible: findings.screen.showsBlockers || false
                title: "Blockers"
                items: root.model ? root.model.blockers : []
            }
            FindingList {
                objectName: "releaseUnknowns"
                title: "Needs verification"
                items: root.model ? root.model.unknowns : []
            }
            RowLayout {
                Layout.fillWidth: true
                GlassSecondaryButton {
                    objectName: "releasePickAnother"
                    text: "Pick another PR"
                    onClicked: sheetView.pickAnotherPullRequest()
                }
                Item {
                    Layout.fillWidth: true
                }
                GlassPrimaryButton {
                    objectName: "releaseDraftUpdate"
                    implicitHeight: 30
                    text: "Draft Slack update"
                    onClicked: sheetView.draftSlackUpdate()
                }
            }
        }
    }

    Component {
        id: draftScreen
        ColumnLayout {
            objectName: "releaseDraftScreen"
            spacing: 12
            Heading {
                text: "Keep the team informed"
            }
            SheetText {
                secondary: true
                text: "Edit the snapshot and add your conclusions from the source evidence. Review in Slack opens the approval card; it does not post."
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.04)
                MultilineTextEditor {
                    objectName: "releaseDraftEditor"
                    anchors.fill: parent
                    anchors.margins: 8
                    text: root.model ? root.model.draft : ""
                    textFont: Qt.font({ family: Theme.fontFamily, pointSize: Theme.textSize(12) })
                    Accessible.name: "Release update draft"
                    onEdited: (text) => { if (root.model) root.model.draft = text }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SheetText {
                    Layout.fillWidth: false
                    text: "Slack channel"
                }
                GlassComboBox {
                    objectName: "releaseChannelPicker"
                    Layout.fillWidth: true
                    model: sheetView.channelOptions
                    textRole: "text"
                    valueRole: "value"
                    currentIndex: sheetView.channelIndex
                    enabled: root.model ? !root.model.loadingChannels : false
                    Accessible.name: "Slack channel"
                    onActivated: (index) => sheetView.chooseChannel(index)
                }
            }
            LoadingLine {
                objectName: "releaseChannelsLoading"
                visible: root.model ? root.model.loadingChannels : false
                text: "Loading channels…"
            }
            InfoLabel {
                objectName: "releaseChannelError"
                visible: root.model ? root.model.channelError !== null && root.model.channelError !== undefined : false
                text: visible ? root.model.channelError : ""
            }
            GlassSecondaryButton {
                objectName: "releaseRetryChannels"
                visible: root.model ? root.model.channelError !== null && root.model.channelError !== undefined : false
                text: "Retry channels"
                onClicked: sheetView.retryChannels()
            }
            RowLayout {
                Layout.fillWidth: true
                GlassSecondaryButton {
                    objectName: "releaseDraftBack"
                    text: "Back"
                    onClicked: sheetView.backToFindings()
                }
                GlassSecondaryButton {
                    objectName: "releaseCopyDraft"
                    text: sheetView.copyLabel
                    onClicked: sheetView.copyDraft()
                }
                Item {
                    Layout.fillWidth: true
                }
                GlassPrimaryButton {
                    objectName: "releaseReviewInSlack"
                    implicitHeight: 30
                    text: "Review in Slack"
                    enabled: sheetView.canReview
                    looksEnabled: enabled
                    onClicked: sheetView.reviewInSlack()
                }
            }
        }
    }
}

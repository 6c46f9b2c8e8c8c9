import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// "Clipboard history": the remembered copies, searched as the user types and driven from the
// keyboard (arrows move the highlight, Return pastes, Escape closes). A row pastes its entry; its
// two small buttons copy it again or remove it. What it shows and does comes from the model.
Item {
    id: root

    // true: grow to the height offered; false: 360 points high.
    property bool fillsContainer: false
    // The store and the inserter the model reads; set by the host.
    property QtObject history
    property QtObject inserter
    // A fresh model each time the screen is made.
    property ClipboardHistoryViewModel model: ClipboardHistoryViewModel {}
    readonly property alias searchField: searchField

    // The entry to paste, by id; and the close request.
    signal pasted(string entryID)
    signal dismissed()

    implicitHeight: fillsContainer ? 0 : 360

    Binding { target: root.model; property: "history"; value: root.history; when: root.history !== null }
    Binding { target: root.model; property: "inserter"; value: root.inserter; when: root.inserter !== null }

    Connections {
        target: root.model
        function onPasteRequested(entryID) { root.pasted(entryID) }
        function onDismissRequested() { root.dismissed() }
        function onScrollTargetChanged() {
            if (root.model.scrollTargetIndex >= 0)
                list.positionViewAtIndex(root.model.scrollTargetIndex, ListView.Contain)
        }
    }

    // Typing goes to the search at once. Later in the turn: a slash command that opens the screen
    // hands the composer the keyboard as it ends, and the screen's field takes it after that.
    Component.onCompleted: Qt.callLater(() => searchField.forceActiveFocus())

    component SmallText: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Qt.rgba(1, 1, 1, 0.32)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 6
            Symbol { name: "doc.on.clipboard"; size: 12; color: Qt.rgba(1, 1, 1, 0.44) }
            Text {
                text: "Clipboard history"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.72)
            }
            Item { Layout.fillWidth: true }
            // Its slot stands in the row, as wide as the button while the model shows it: the
            // button itself, made visible as the screen opened in chat mode, was left at the row's
            // start, over the heading.
            Item {
                implicitWidth: root.model.showsClearAll ? clearAll.implicitWidth : 0
                implicitHeight: clearAll.implicitHeight
                PlainClickableButton {
                    id: clearAll
                    objectName: "clearAllButton"
                    visible: root.model.showsClearAll
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: root.model.clearAllTitle
                    Accessible.description: root.model.clearAllHelp
                    onClicked: root.model.clickClearAll()
                    contentItem: Text {
                        objectName: "clearAllLabel"
                        text: root.model.clearAllTitle
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: root.model.confirmingClear ? Qt.rgba(1, 0.23, 0.19, 0.85) : Qt.rgba(1, 1, 1, 0.40)
                        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    }
                    GlassTooltip { shown: clearAll.hovered; text: root.model.clearAllHelp }
                }
            }
            PlainClickableButton {
                objectName: "closeButton"
                Accessible.name: "Close"
                contentItem: Symbol { name: "xmark"; size: 11; color: Qt.rgba(1, 1, 1, 0.36) }
                onClicked: root.dismissed()
            }
        }

        // Search row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 8
            Symbol { name: "magnifyingglass"; size: 12; color: Qt.rgba(1, 1, 1, 0.28) }
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "Search copied text…"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.28)
                color: Qt.rgba(1, 1, 1, 0.86)
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                background: null
                padding: 0
                text: root.model.searchText
                onTextEdited: root.model.searchText = text
                Keys.onPressed: (event) => {
                    if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                        return
                    event.accepted = root.model.handleKey(event.key)
                }
            }
            PlainClickableButton {
                objectName: "searchClearButton"
                visible: root.model.showsSearchClear
                Accessible.name: "Clear search"
                contentItem: Symbol { name: "xmark.circle.fill"; size: 12; color: Qt.rgba(1, 1, 1, 0.28) }
                onClicked: root.model.clearSearch()
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        // Content.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "entryList"
                anchors.fill: parent
                anchors.margins: 6
                visible: !root.model.isEmpty
                model: root.model
                clip: true
                spacing: 0
                ScrollBar.vertical: null
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    id: row
                    objectName: "entryRow"
                    required property int index
                    required property string entryID
                    required property string preview
                    required property string relativeTime
                    required property string sourceApp
                    required property bool isHighlighted
                    width: ListView.view.width
                    implicitHeight: rowContent.implicitHeight

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        visible: row.isHighlighted
                        color: Qt.rgba(1, 1, 1, 0.07)
                    }
                    HoverHandler {
                        onHoveredChanged: if (hovered) root.model.hover(row.index)
                    }

                    RowLayout {
                        id: rowContent
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 4
                        PlainClickableButton {
                            id: pasteButton
                            objectName: "pasteButton"
                            Layout.fillWidth: true
                            leftPadding: 10
                            rightPadding: 6
                            topPadding: 8
                            bottomPadding: 8
                            Accessible.name: row.preview
                            Accessible.description: root.model.pasteHint
                            onClicked: root.model.paste(row.index)
                            contentItem: ColumnLayout {
                                spacing: 3
                                Text {
                                    objectName: "entryPreview"
                                    Layout.fillWidth: true
                                    text: row.preview
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(13)
                                    color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.96 : 0.82)
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 5
                                    SmallText { text: row.relativeTime }
                                    SmallText {
                                        visible: row.sourceApp.length > 0
                                        text: "·"
                                        color: Qt.rgba(1, 1, 1, 0.20)
                                    }
                                    SmallText {
                                        objectName: "entrySource"
                                        visible: row.sourceApp.length > 0
                                        Layout.fillWidth: true
                                        Layout.maximumWidth: implicitWidth
                                        text: row.sourceApp
                                        elide: Text.ElideRight
                                    }
                                    Item { Layout.fillWidth: true }
                                    SmallText {
                                        objectName: "pasteHint"
                                        visible: row.isHighlighted
                                        text: root.model.pasteHint
                                    }
                                    Rectangle {
                                        visible: row.isHighlighted
                                        implicitWidth: Math.max(16, keyCap.implicitWidth + 8)
                                        implicitHeight: 16
                                        radius: 5
                                        color: Qt.rgba(1, 1, 1, 0.07)
                                        Text {
                                            id: keyCap
                                            anchors.centerIn: parent
                                            text: "↵"
                                            font.family: Theme.fontFamily
                                            font.pointSize: Theme.textSize(9)
                                            font.weight: Font.DemiBold
                                            color: Qt.rgba(1, 1, 1, 0.32)
                                        }
                                    }
                                }
                            }
                            GlassTooltip { shown: pasteButton.hovered; text: root.model.pasteHint }
                        }
                        PlainClickableButton {
                            id: copyButton
                            objectName: "copyButton"
                            Accessible.name: "Copy without pasting"
                            contentItem: Symbol { name: "doc.on.doc"; size: 11; color: Qt.rgba(1, 1, 1, 0.32) }
                            onClicked: root.model.copy(row.index)
                            GlassTooltip { shown: copyButton.hovered; text: "Copy without pasting" }
                        }
                        PlainClickableButton {
                            id: removeButton
                            objectName: "removeButton"
                            Layout.rightMargin: 8
                            Accessible.name: "Remove from history"
                            contentItem: Symbol { name: "trash"; size: 11; color: Qt.rgba(1, 1, 1, 0.32) }
                            onClicked: root.model.remove(row.index)
                            GlassTooltip { shown: removeButton.hovered; text: "Remove from history" }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, implicitWidth)
                visible: root.model.isEmpty
                spacing: 8
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: root.model.emptySymbol
                    size: 26
                    color: Qt.rgba(1, 1, 1, 0.18)
                }
                Text {
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: root.width - 32
                    text: root.model.emptyText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
            }
        }
    }
}

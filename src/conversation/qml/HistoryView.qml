import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// "Recent conversations": the newest stored conversations, searched as the user types; a row opens
// its conversation, the trash button deletes it. What it shows and enables comes from the model.
Item {
    id: root

    // true: grow to the height offered; false: 360 points high.
    property bool fillsContainer: false
    // The model; a fresh one loads when the screen is made.
    property HistoryViewModel model: HistoryViewModel {}
    // Offered the Control shortcuts typed in the filter first ((key, modifiers) => handled), so
    // the panel's shortcuts (the one that closes the history among them) work from there too.
    property var shortcutHandler: null

    // The conversation the user picked, by id (model.sessionForID gives the conversation).
    signal selected(string sessionID)
    signal dismissed()

    // The row chosen with the arrow keys from the filter (none: -1); Return opens it, or the first row.
    property int chosen: -1
    // The filter the rows were loaded for (none before the first load), and a Return pressed before
    // the rows for what was typed came: it opens from those.
    property var rowsFor: undefined
    property bool opensWhenLoaded: false

    implicitHeight: fillsContainer ? 0 : 360
    // Typing goes to the filter at once.
    Component.onCompleted: {
        model.start()
        Qt.callLater(() => searchField.forceActiveFocus())
    }

    function openChosen() {
        if (root.rowsFor !== root.model.searchText) {
            root.opensWhenLoaded = true
            return
        }
        root.opensWhenLoaded = false
        if (list.count > 0)
            root.model.select(Math.max(0, Math.min(root.chosen, list.count - 1)))
    }

    Connections {
        target: root.model
        function onSessionSelected(sessionID) { root.selected(sessionID) }
        function onModelReset() {
            root.rowsFor = root.model.searchText
            if (root.opensWhenLoaded)
                root.openChosen()
        }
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
            Symbol { name: "clock"; size: 12; color: Qt.rgba(1, 1, 1, 0.72) }
            Text {
                text: "Recent conversations"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.72)
            }
            Item { Layout.fillWidth: true }
            PlainClickableButton {
                objectName: "closeButton"
                Accessible.name: "Close"
                contentItem: Symbol { name: "xmark"; size: 11; color: Qt.rgba(1, 1, 1, 0.55) }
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
            Symbol { name: "magnifyingglass"; size: 12; color: Theme.textTertiary }
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "Search…"
                placeholderTextColor: Theme.textTertiary
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                background: null
                padding: 0
                text: root.model.searchText
                onTextEdited: {
                    root.chosen = -1
                    root.opensWhenLoaded = false
                    root.model.searchText = text
                }
                Keys.onDownPressed: {
                    if (list.count > 0) {
                        root.chosen = Math.min(list.count - 1, root.chosen + 1)
                        list.positionViewAtIndex(root.chosen, ListView.Contain)
                    }
                }
                Keys.onUpPressed: {
                    if (root.chosen > 0) {
                        root.chosen -= 1
                        list.positionViewAtIndex(root.chosen, ListView.Contain)
                    }
                }
                Keys.onReturnPressed: root.openChosen()
                Keys.onEnterPressed: root.openChosen()
                Keys.onPressed: event => {
                    if (root.shortcutHandler && (event.modifiers & Qt.ControlModifier))
                        event.accepted = root.shortcutHandler(event.key, event.modifiers)
                }
                // Escape empties the filter, and with nothing typed closes the screen.
                Keys.onEscapePressed: event => {
                    if (text.length > 0)
                        root.model.clearSearch()
                    else
                        root.dismissed()
                    event.accepted = true
                }
            }
            PlainClickableButton {
                objectName: "clearButton"
                visible: root.model.showsClearButton
                Accessible.name: "Clear search"
                contentItem: Symbol { name: "xmark.circle.fill"; size: 12; color: Theme.textTertiary }
                onClicked: root.model.clearSearch()
            }
        }

        // Shown while the saved conversations are opened for search (once per launch).
        Text {
            objectName: "searchPreparationText"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 6
            visible: text.length > 0
            text: root.model.searchPreparationText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Theme.textTertiary
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        // Content.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SmallSpinner {
                anchors.centerIn: parent
                visible: root.model.isLoading
                color: Qt.rgba(1, 1, 1, 0.36)
            }

            ListView {
                id: list
                objectName: "sessionList"
                anchors.fill: parent
                visible: !root.model.isLoading && !root.model.isEmpty
                model: root.model
                clip: true
                spacing: 0
                bottomMargin: 8
                ScrollBar.vertical: null
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    id: row
                    required property int index
                    required property string sessionID
                    required property string title
                    required property string relativeTime
                    required property string messageCountText
                    required property bool isDeleting
                    width: ListView.view.width
                    implicitHeight: rowContent.implicitHeight

                    Rectangle {
                        objectName: "chosenRow"
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        visible: row.index === root.chosen
                        radius: 6
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }

                    RowLayout {
                        id: rowContent
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        PlainClickableButton {
                            Layout.fillWidth: true
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 10
                            bottomPadding: 10
                            Accessible.name: row.title
                            onClicked: root.model.select(row.index)
                            contentItem: ColumnLayout {
                                spacing: 3
                                Text {
                                    Layout.fillWidth: true
                                    text: row.title
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(13)
                                    color: Qt.rgba(1, 1, 1, 0.86)
                                }
                                RowLayout {
                                    spacing: 6
                                    Text {
                                        text: row.relativeTime
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11)
                                        color: Qt.rgba(1, 1, 1, 0.32)
                                    }
                                    Text {
                                        text: "·"
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11)
                                        color: Qt.rgba(1, 1, 1, 0.20)
                                    }
                                    Text {
                                        text: row.messageCountText
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11)
                                        color: Qt.rgba(1, 1, 1, 0.32)
                                    }
                                }
                            }
                        }
                        PlainClickableButton {
                            objectName: "deleteButton"
                            Layout.rightMargin: 16
                            Accessible.name: "Delete conversation"
                            opacity: row.isDeleting ? 0.3 : 1
                            contentItem: Symbol { name: "trash"; size: 11; color: Theme.textTertiary }
                            onClicked: root.model.remove(row.index)
                        }
                    }
                    Rectangle {
                        visible: row.index < list.count - 1
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.05)
                    }
                }
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: !root.model.isLoading && root.model.isEmpty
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
                    text: root.model.emptyText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvel

// The sidebar's search field: Return opens the first result, Escape clears the text or the focus.
Rectangle {
    id: root

    required property SettingsView model
    readonly property alias input: field

    implicitHeight: 32
    radius: 9
    color: field.activeFocus ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.06)
    border.width: field.activeFocus ? 1.2 : 1
    border.color: field.activeFocus ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.10)

    Connections {
        target: root.model
        function onSearchFieldFocusRequested() { field.forceActiveFocus(); }
        function onSearchFocusedChanged() {
            if (!root.model.searchFocused && field.activeFocus)
                field.focus = false;
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 7
        Symbol {
            name: "magnifyingglass"
            size: 11
            color: field.activeFocus ? Theme.textSecondary : Theme.textTertiary
        }
        TextInput {
            id: field
            objectName: "settingsSearchField"
            Layout.fillWidth: true
            clip: true
            text: root.model.searchQuery
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            color: Theme.textPrimary
            selectionColor: Theme.tint
            onTextEdited: root.model.searchQuery = text
            onActiveFocusChanged: root.model.searchFocused = activeFocus
            Keys.onReturnPressed: root.model.openFirstSearchResult()
            Keys.onEnterPressed: root.model.openFirstSearchResult()
            Keys.onEscapePressed: root.model.searchEscape()
            Text {
                anchors.fill: parent
                visible: field.text.length === 0
                text: qsTr("Search settings")
                font: field.font
                color: Theme.textTertiary
                verticalAlignment: Text.AlignVCenter
            }
        }
        PlainClickableButton {
            visible: root.model.searchQuery.length > 0
            Accessible.name: qsTr("Clear search")
            contentItem: Symbol {
                name: "xmark.circle.fill"
                size: 11
                color: Theme.textTertiary
            }
            onClicked: root.model.clearSearch()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The Notion section of the integrations card: the shared connection section with Notion's
// controller and, while connected and no vault is, the "Save notes to" row with the destination menu.
ColumnLayout {
    id: root

    objectName: "notionSection"
    required property var connection
    /// The pages shared with the integration ("id", "title").
    property var notionPages: []

    spacing: 10

    VaultSettingsCard { id: destinations }

    IntegrationConnectionSection {
        Layout.fillWidth: true
        connection: root.connection
    }

    RowLayout {
        objectName: "saveNotesRow"
        visible: root.connection.isConnected && !destinations.connected
        Layout.fillWidth: true
        Layout.minimumHeight: 30
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: "Save notes to"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Text {
                objectName: "saveNotesDetail"
                Layout.fillWidth: true
                text: destinations.destinationDetail
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 1, 1, 0.36)
                wrapMode: Text.Wrap
            }
        }
        Item { Layout.minimumWidth: 12 }
        GlassSecondaryButton {
            objectName: "notionDestinationMenu"
            text: destinations.destinationLabel
            onClicked: destinationMenu.popup()
            Menu {
                id: destinationMenu
                Repeater {
                    model: destinations.destinationItems
                    delegate: MenuItem {
                        required property var modelData
                        text: (modelData.checked ? "✓ " : "") + modelData.title
                        onTriggered: destinations.selectDestination(modelData.storage)
                    }
                }
                Menu {
                    objectName: "notionPagesMenu"
                    title: "New Page in Notion"
                    enabled: destinations.notionConnected
                    // With no pages, one disabled row says so: a hidden row of its own kept its place at the
                    // top once the pages came, a blank first row.
                    Repeater {
                        model: root.notionPages.length > 0 ? root.notionPages
                            : [{ id: "", title: "No shared pages found — share one from Notion first", placeholder: true }]
                        delegate: MenuItem {
                            required property var modelData
                            text: modelData.title
                            enabled: !modelData.placeholder
                            onTriggered: destinations.selectDestination("notion:" + modelData.id + "|" + modelData.title)
                        }
                    }
                }
            }
        }
    }
}

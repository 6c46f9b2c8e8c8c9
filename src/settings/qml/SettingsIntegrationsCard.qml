import QtQuick
import QtQuick.Layouts
import Quorvel

// The integrations card: the connected-services summary and one row per service. The connect
// sections of each service are filled in by their own cards.
GlassCardBackground {
    id: root

    required property SettingsView model
    Component.onCompleted: model.integrationsCardShown()
    Component.onDestruction: model.integrationsCardHidden()

    function anchorItem(name) {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i);
            if (row && row.anchor === name)
                return row;
        }
        return null;
    }

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: root.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 15
            Layout.bottomMargin: 15
            spacing: 10
            ColumnLayout {
                spacing: 2
                Text {
                    text: qsTr("Connected services")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    text: qsTr("Quorvel only receives the access you approve")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    color: Theme.textTertiary
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Rectangle {
                implicitWidth: pill.implicitWidth + 16
                implicitHeight: pill.implicitHeight + 10
                radius: 7
                color: Qt.rgba(1, 1, 1, 0.055)
                Text {
                    id: pill
                    objectName: "connectedCount"
                    anchors.centerIn: parent
                    text: root.model.connectedServiceCountText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: root.model.connectedServiceCount > 0 ? Qt.rgba(0.2, 0.8, 0.4, 0.82) : Theme.textTertiary
                }
            }
        }

        Repeater {
            id: rows
            model: root.model.integrationRows
            delegate: ColumnLayout {
                id: row
                required property var modelData
                required property int index
                readonly property string anchor: modelData.anchor
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 11
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 46
                        Layout.preferredHeight: 46
                        radius: 12
                        color: row.modelData.logo === "GmailLogo" ? Qt.rgba(1, 1, 1, 0.075) : Qt.rgba(1, 1, 1, 0.055)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 1, 1, 0.08)
                        Accessible.ignored: true
                        // The service's own mark where the app has one; a generic symbol otherwise.
                        readonly property string markFolder: ({ GitHubLogo: "approvals", SlackLogo: "approvals",
                            LinearLogo: "approvals", GmailLogo: "approvals", NotionLogo: "panel" })[row.modelData.logo] || ""
                        Image {
                            objectName: "serviceMark"
                            anchors.centerIn: parent
                            visible: parent.markFolder.length > 0
                            width: 24
                            height: 24
                            sourceSize: Qt.size(48, 48)
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            source: visible ? "qrc:/qt/qml/Quorvel/" + parent.markFolder + "/qml/assets/" + row.modelData.logo + ".svg" : ""
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: parent.markFolder.length === 0
                            name: "puzzlepiece.extension"
                            size: 18
                            color: Theme.textSecondary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Text {
                            text: row.modelData.title
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(13)
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.description
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10.5)
                            color: Theme.textTertiary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Item { Layout.minimumWidth: 10 }
                    RowLayout {
                        spacing: 6
                        Rectangle {
                            width: 6
                            height: 6
                            radius: 3
                            color: row.modelData.connected ? Qt.rgba(0.2, 0.8, 0.4, 0.88) : Qt.rgba(1, 1, 1, 0.24)
                        }
                        Text {
                            text: row.modelData.status
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10.5)
                            font.weight: Font.Medium
                            color: row.modelData.connected ? Qt.rgba(0.2, 0.8, 0.4, 0.84) : Theme.textTertiary
                            elide: Text.ElideRight
                        }
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    active: row.anchor === "integration-github" && root.model.github !== null
                    visible: active
                    sourceComponent: SettingsGitHubSection { connection: root.model.github }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    active: row.anchor === "integration-slack" && root.model.slack !== null
                    visible: active
                    sourceComponent: SettingsSlackSection { connection: root.model.slack }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    Layout.topMargin: active ? 4 : 0
                    active: row.modelData.logo === "LinearLogo" && !!root.model.linear
                    visible: active
                    sourceComponent: SettingsLinearSection { connection: root.model.linear }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    active: row.anchor === "integration-notion" && root.model.notion !== null
                    visible: active
                    sourceComponent: SettingsNotionSection { connection: root.model.notion; notionPages: root.model.notionPages }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    active: row.anchor === "integration-granola" && !!root.model.granola
                    visible: active
                    sourceComponent: SettingsGranolaSection { connection: root.model.granola }
                }
                Item { Layout.preferredHeight: 18 }
                Loader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    Layout.bottomMargin: active ? 14 : 0
                    active: row.modelData.logo === "GmailLogo"
                    sourceComponent: SettingsGoogleSection {}
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 58
                    Layout.preferredHeight: 1
                    visible: row.index < 5
                    color: Qt.rgba(1, 1, 1, 0.07)
                }
            }
        }
    }
}

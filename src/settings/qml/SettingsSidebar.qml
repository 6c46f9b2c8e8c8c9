import QtQuick
import QtQuick.Layouts
import Quorvel

// The settings sidebar: title, search field, the grouped sections and the version footer.
Rectangle {
    id: root

    required property SettingsView model

    color: Qt.rgba(0, 0, 0, 0.12)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 24
            Layout.bottomMargin: 16
            spacing: 10
            Symbol {
                name: "sparkles"
                size: 20
                color: Qt.rgba(1, 1, 1, 0.95)
            }
            Text {
                text: qsTr("Settings")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(18)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
        }

        SettingsSearchField {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 16
            model: root.model
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 20
            opacity: root.model.isSearching ? 0.45 : 1
            Repeater {
                model: root.model.sidebarGroups
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                        Layout.bottomMargin: 2
                        text: modelData.caption
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.30)
                    }
                    Repeater {
                        model: modelData.sections
                        delegate: SettingsSectionButton {
                            required property var modelData
                            Layout.fillWidth: true
                            section: modelData.section
                            title: modelData.title
                            symbolName: modelData.icon
                            selected: root.model.section === modelData.section
                            onClicked: root.model.selectSection(modelData.section)
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        ColumnLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            spacing: 4
            Text {
                text: "QUORVEL"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(9)
                font.weight: Font.DemiBold
                font.letterSpacing: 1.2
                color: Theme.textTertiary
            }
            Text {
                text: root.model.versionText
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 1, 1, 0.24)
            }
        }
    }
}

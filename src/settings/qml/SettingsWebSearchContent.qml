import QtQuick
import QtQuick.Layouts
import Quorvel

// The Web Search card: the default-search switch (the panel's globe is the same switch) and which
// models of the catalogue can browse at all.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var cards: model.preferenceCards

    spacing: 14
    SettingsPreferenceSwitchRow {
        objectName: "webSearchSwitch"
        title: qsTr("Search the web by default")
        description: qsTr("Questions are grounded in a live search, with the sources listed under the answer. The globe in the search bar is this same switch: turning it off there turns it off here, and it stays off — for this conversation, the next one, and after a restart — until one of them is switched back on.")
        checked: root.cards.webSearchAlwaysOn
        onToggled: on => root.cards.webSearchAlwaysOn = on
    }
    GlassInnerDivider { Layout.fillWidth: true }
    GlassRow {
        Layout.fillWidth: true
        Layout.minimumHeight: 38
        title: qsTr("Models that can browse")
        description: root.cards.browsingModelsText
        Rectangle {
            implicitWidth: badge.implicitWidth + 14
            implicitHeight: badge.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.06)
            Accessible.role: Accessible.StaticText
            Accessible.name: badge.text + qsTr(" models can search the web")
            Text {
                id: badge
                objectName: "browsingModelsBadge"
                anchors.centerIn: parent
                text: root.cards.browsingModelsBadge
                font.family: Theme.monoFontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.55)
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvel

// One search result: the card's symbol, the entry's title over its detail, the section chip.
GlassPressableButton {
    id: root

    property var entry

    objectName: "result-" + entry.id
    Accessible.name: entry.title
    leftPadding: 14
    rightPadding: 14
    topPadding: 11
    bottomPadding: 11

    contentItem: RowLayout {
        spacing: 11
        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.06)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.08)
            Symbol {
                anchors.centerIn: parent
                name: root.entry.icon
                size: 13
                color: Theme.textSecondary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: root.entry.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: root.entry.detail
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textTertiary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Rectangle {
            implicitWidth: chip.implicitWidth + 14
            implicitHeight: chip.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.06)
            Text {
                id: chip
                anchors.centerIn: parent
                text: root.entry.sectionTitle
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10)
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
        Symbol {
            name: "chevron.right"
            size: 10
            color: Theme.textTertiary
        }
    }
    background: Rectangle {
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.038)
        border.width: 0.75
        border.color: Qt.rgba(1, 1, 1, 0.085)
    }
}

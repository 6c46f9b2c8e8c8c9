import QtQuick
import QtQuick.Layouts
import Quorvel

// The left half of the sign-in window: logo, pitch, the demo stage and three feature chips.
// The same picture in every account state.
Rectangle {
    id: root
    color: Qt.rgba(20 / 255, 21 / 255, 26 / 255, 0.82)

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 42
        anchors.bottomMargin: 28
        spacing: 0

        Image {
            source: "account/qml/assets/QuorvelLogo.svg"
            sourceSize: Qt.size(36, 36)
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            opacity: 0.84
        }
        ColumnLayout {
            Layout.topMargin: 34
            spacing: 11
            Text {
                text: "Stay in the work.\nAsk from there."
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(34)
                font.weight: Font.DemiBold
                font.letterSpacing: -1.1
                color: Qt.rgba(1, 1, 1, 0.94)
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.ceil(34 * 1.21) - 1
            }
            Text {
                Layout.maximumWidth: 340
                Layout.fillWidth: true
                text: "Quorvel brings a context-aware answer over the app you’re already using."
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                color: Qt.rgba(1, 1, 1, 0.52)
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.ceil(13 * 1.21) + 3
            }
        }
        QuorvelDemoStage {
            Layout.topMargin: 28
            Layout.fillWidth: true
            compact: true
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 18
        }
        Row {
            spacing: 18
            Repeater {
                model: [{ symbol: "bolt", label: "One shortcut" },
                        { symbol: "rectangle.on.rectangle", label: "Screen-aware" },
                        { symbol: "lock", label: "Private by default" }]
                Row {
                    required property var modelData
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.symbol
                        size: 9.5
                        color: Qt.rgba(1, 1, 1, 0.46)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.46)
                    }
                }
            }
        }
    }
}

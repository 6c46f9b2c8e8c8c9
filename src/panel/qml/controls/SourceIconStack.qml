import QtQuick
import Quorvel

// Inside the sources chip: "@", up to three overlapping round source icons (the first on top;
// unavailable ones grey and faded) and "+N" for the rest.
Row {
    id: root

    // sourcesChip of ComposerControlsState.
    property var chip: ({ icons: [], count: "" })
    // The controls, which draw an unavailable source's logo in grey.
    property QtObject controls

    spacing: 5

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "@"
        font.family: Theme.roundedFontFamily
        font.pointSize: Theme.textSize(10.5)
        font.weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.48)
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: -4
        Repeater {
            model: root.chip.icons || []
            delegate: Rectangle {
                required property var modelData
                objectName: "sourceIcon-" + modelData.source
                z: modelData.z
                width: 18
                height: 18
                radius: 9
                color: Qt.rgba(0, 0, 0, 0.42)
                border.color: Qt.rgba(1, 1, 1, 0.13)
                border.width: 0.5
                opacity: modelData.available ? 1 : 0.42
                Image {
                    anchors.fill: parent
                    anchors.margins: 2.5
                    visible: modelData.logo.length > 0
                    // Grey while unavailable.
                    source: modelData.available || !root.controls ? modelData.logo : root.controls.greyLogo(modelData.logo)
                    sourceSize: Qt.size(32, 32)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: modelData.logo.length === 0
                    name: modelData.symbol
                    size: 8.5
                    color: Qt.rgba(1, 1, 1, 0.78)
                }
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: (root.chip.count || "").length > 0
        text: root.chip.count || ""
        font.family: Theme.roundedFontFamily
        font.pointSize: Theme.textSize(8.5)
        font.weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.5)
    }
}

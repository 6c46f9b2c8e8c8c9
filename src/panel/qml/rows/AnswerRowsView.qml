import QtQuick
import Quorvel

// What shows under an answer's text, top to bottom: the generated picture, the context row, the
// tool chips, the web sources, the two vault notices and, live, the search-paused notice or,
// finished, the attribution line. `rows` is AnswerRowsLogic's description of the turn.
Column {
    id: root

    property var rows: ({})
    property string turnId
    property QtObject viewModel
    /// The source whose panel the context row opens with ("" for none; previews set it).
    property string expandedSource
    readonly property bool hasContexts: !!(rows && rows.contexts && rows.contexts.contexts)
    readonly property var toolActivities: rows && rows.toolActivities ? rows.toolActivities : []
    readonly property var sources: rows && rows.sources ? rows.sources : []

    spacing: 12

    // Loaded by its address rather than as an inline component: the picture row, and the file
    // dialogs it imports with their libraries, come with the first generated picture instead of
    // with the panel.
    Loader {
        objectName: "imageResultHost"
        width: root.width
        active: root.rows && root.rows.hasImage === true
        visible: active
        source: "ImageResult.qml"
        onLoaded: {
            item.objectName = "imageResult"
            item.width = Qt.binding(() => root.width)
            item.viewModel = Qt.binding(() => root.viewModel)
            item.turnId = Qt.binding(() => root.turnId)
        }
    }

    Loader {
        objectName: "contextRowHost"
        width: root.width
        active: root.hasContexts
        visible: active
        sourceComponent: TurnContextRow {
            width: root.width
            row: root.rows.contexts
            expanded: root.expandedSource
        }
    }

    Column {
        objectName: "toolActivityList"
        visible: root.toolActivities.length > 0
        spacing: 4
        Repeater {
            model: root.toolActivities
            delegate: Rectangle {
                required property string modelData
                width: Math.min(chipRow.implicitWidth + 18, root.width)
                height: chipRow.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.05)
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.07)
                Row {
                    id: chipRow
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark.circle.fill"
                        size: 9.5
                        color: Qt.rgba(0.2, 0.78, 0.35, 0.65)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, root.width - 40)
                        text: modelData
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.52)
                    }
                }
            }
        }
    }

    WebSourcesList {
        objectName: "webSources"
        width: root.width
        visible: root.sources.length > 0
        sources: root.sources
    }

    Text {
        objectName: "looseMatchNotice"
        width: root.width
        visible: text.length > 0
        topPadding: 2
        text: root.rows && root.rows.looseMatchNotice ? root.rows.looseMatchNotice : ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Qt.rgba(1, 1, 1, 0.3)
    }

    Text {
        objectName: "onDeviceNotice"
        width: root.width
        visible: text.length > 0
        topPadding: 2
        text: root.rows && root.rows.onDeviceNotice ? root.rows.onDeviceNotice : ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Qt.rgba(1, 1, 1, 0.3)
    }

    Text {
        objectName: "searchPausedNotice"
        visible: root.rows && root.rows.searchPaused === true
        text: "Search paused — results may be incomplete."
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Qt.rgba(1, 1, 1, 0.38)
    }

    Column {
        visible: attribution.text.length > 0
        width: root.width
        topPadding: 1
        spacing: 3
        Text {
            id: attribution
            objectName: "attributionLine"
            width: parent.width
            text: root.rows && root.rows.attribution ? root.rows.attribution : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 0.8, 0.35, 0.62)
        }
    }
}

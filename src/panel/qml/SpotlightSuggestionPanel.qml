import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Quorvel

// The suggestion panel under the bar: the source chooser after an @token, else the command
// palette. Rows come from the view state; a click picks a row, the pointer moves the highlight
// once it really moves, and keyboard moves keep the highlighted row in view.
Rectangle {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The composer controls (ComposerControlsState): header texts and group headings.
    property QtObject controls
    readonly property var rows: viewState ? viewState.suggestions : []
    readonly property bool chooser: viewState ? viewState.isMentionQuery : false
    readonly property int highlighted: viewState ? viewState.highlightedIndex : 0
    readonly property string query: viewState && viewState.viewModel ? viewState.viewModel.query : ""
    // The palette's second header line; set from the state rather than bound, since it reads
    // several values of the one state signal.
    property string subtitle

    function updateSubtitle() {
        if (!viewState) {
            subtitle = ""
            return
        }
        const rowCount = viewState.suggestions.length
        const rest = viewState.viewModel ? viewState.viewModel.query.substring(1) : ""
        if (controls && controls.suggestionHeader.subtitle !== undefined)
            subtitle = controls.suggestionHeader.subtitle
        else if (rest.length === 0)
            subtitle = qsTr("Choose an action, link, or skill")
        else
            subtitle = rowCount + " " + (rowCount === 1 ? qsTr("match") : qsTr("matches")) + " for /" + rest
    }

    Component.onCompleted: updateSubtitle()
    onViewStateChanged: updateSubtitle()
    Connections {
        target: root.viewState
        function onStateChanged() {
            root.updateSubtitle()
        }
    }

    color: Qt.rgba(0, 0, 0, 0.08)

    // The palette's heading that starts at row `index`, or null.
    function groupAt(index) {
        if (chooser || !controls)
            return null
        const groups = controls.paletteGroups
        for (let i = 0; i < groups.length; ++i) {
            if (groups[i].firstIndex === index)
                return groups[i]
        }
        return null
    }
    implicitHeight: viewState ? viewState.suggestionPanelHeight : 0
    clip: true

    component KeyCap: Rectangle {
        property alias text: capLabel.text
        implicitWidth: Math.max(16, capLabel.implicitWidth + 8)
        implicitHeight: 15
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 0.5
        Text {
            id: capLabel
            anchors.centerIn: parent
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(9)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.5)
        }
    }
    component HintWord: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(9.5)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.34)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 10

            Rectangle {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.12)
                border.color: Qt.rgba(1, 1, 1, 0.14)
                border.width: 0.5
                Text {
                    anchors.centerIn: parent
                    text: root.chooser ? "@" : "/"
                    font.family: Theme.roundedFontFamily
                    font.pointSize: Theme.textSize(15)
                    font.weight: Font.Bold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: root.chooser ? qsTr("Bring in context") : qsTr("Command palette")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12.5)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.88)
                }
                Text {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: root.subtitle
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
            }
            Row {
                spacing: 5
                KeyCap { text: "↑↓"; anchors.verticalCenter: parent.verticalCenter }
                HintWord { text: root.chooser ? qsTr("choose") : qsTr("move"); anchors.verticalCenter: parent.verticalCenter }
                KeyCap { text: "↵"; anchors.verticalCenter: parent.verticalCenter }
                HintWord { text: root.chooser ? qsTr("add") : qsTr("run"); anchors.verticalCenter: parent.verticalCenter }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 1
            color: Qt.rgba(1, 1, 1, 0.07)
        }

        ListView {
            id: list
            objectName: "suggestionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.rows
            currentIndex: root.highlighted
            highlightFollowsCurrentItem: false
            onCurrentIndexChanged: {
                if (root.viewState && root.viewState.scrollsToHighlight(count))
                    positionViewAtIndex(currentIndex, ListView.Center)
            }

            delegate: PlainClickableButton {
                id: row
                required property var modelData
                required property int index
                readonly property bool isHighlighted: index === root.highlighted
                readonly property var group: root.groupAt(index)
                readonly property real headingHeight: group ? 28 : 0
                width: ListView.view.width
                height: (root.chooser ? 52 : 54) + headingHeight
                topPadding: headingHeight
                enabled: modelData.enabled
                opacity: enabled ? (pressed ? 0.72 : 1) : 0.45
                leftPadding: 12
                rightPadding: 12
                onClicked: root.viewState.applySuggestion(index)
                hoverEnabled: true
                ToolTip.visible: hovered && (row.modelData.tooltip || "").length > 0
                ToolTip.text: row.modelData.tooltip || ""
                ToolTip.delay: 600

                HoverHandler {
                    onPointChanged: {
                        if (hovered) {
                            const p = row.mapToGlobal(point.position.x, point.position.y)
                            root.viewState.hoverSuggestion(row.index, p.x, p.y)
                        }
                    }
                }

                Row {
                    objectName: "paletteGroupHeading"
                    visible: row.group !== null
                    x: 16
                    height: 28
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.group ? row.group.title : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(9.5)
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.6
                        color: Qt.rgba(1, 1, 1, 0.34)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.group ? row.group.count : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(9.5)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.22)
                    }
                }

                background: Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: row.headingHeight
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: 10
                    color: row.isHighlighted ? Qt.rgba(1, 1, 1, 0.09) : "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.11)
                    border.width: row.isHighlighted ? 0.5 : 0
                }
                contentItem: RowLayout {
                    spacing: 10
                    Rectangle {
                        Layout.preferredWidth: 30
                        Layout.preferredHeight: 30
                        radius: 9
                        color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.14 : 0.055)
                        // An unavailable source is drawn faded; it can still be picked.
                        opacity: row.modelData.available ? 1 : 0.55
                        // The row's logo when the build carries its image, else its symbol.
                        Image {
                            objectName: "suggestionLogo"
                            anchors.centerIn: parent
                            visible: row.modelData.logoSource.length > 0
                            source: row.modelData.logoSource
                            sourceSize: Qt.size(16, 16)
                            width: 16
                            height: 16
                        }
                        Symbol {
                            objectName: "suggestionSymbol"
                            anchors.centerIn: parent
                            visible: row.modelData.logoSource.length === 0
                            name: row.modelData.symbol
                            size: 13
                            color: Qt.rgba(1, 1, 1, 0.8)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            objectName: "suggestionTitle"
                            Layout.fillWidth: true
                            text: row.modelData.title
                            elide: Text.ElideRight
                            font.family: Theme.roundedFontFamily
                            font.pointSize: Theme.textSize(12.5)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.98 : 0.82)
                        }
                        Text {
                            objectName: "suggestionSubtitle"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: row.modelData.subtitle
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10.5)
                            color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.5 : 0.38)
                        }
                    }
                    Text {
                        Layout.leftMargin: 8
                        visible: !root.chooser
                        text: row.modelData.current ? "\u2713 " + qsTr("CURRENT") : row.modelData.badge
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(8.5)
                        font.weight: Font.Bold
                        font.letterSpacing: 0.35
                        color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.42 : 0.24)
                    }
                    KeyCap {
                        visible: row.isHighlighted
                        text: "↵"
                    }
                }
            }
        }
    }
}

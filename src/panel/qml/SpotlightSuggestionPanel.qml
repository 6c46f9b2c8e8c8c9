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
            Layout.leftMargin: root.chooser ? 16 : 14
            Layout.rightMargin: root.chooser ? 16 : 14
            spacing: root.chooser ? 9 : 10

            // The chooser's bare "@"; the palette's "/" on a tile.
            Text {
                visible: root.chooser
                Layout.preferredWidth: 22
                horizontalAlignment: Text.AlignHCenter
                text: "@"
                font.family: Theme.roundedFontFamily
                font.pointSize: Theme.textSize(15)
                font.weight: Font.Bold
                color: Qt.rgba(1, 1, 1, 0.74)
            }
            Rectangle {
                visible: !root.chooser
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.12)
                border.color: Qt.rgba(1, 1, 1, 0.14)
                border.width: 0.5
                Text {
                    anchors.centerIn: parent
                    text: "/"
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
                    objectName: "suggestionHeaderTitle"
                    text: root.chooser ? qsTr("Bring in context") : qsTr("Command palette")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(root.chooser ? 13 : 12.5)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, root.chooser ? 0.9 : 0.88)
                }
                Text {
                    objectName: "suggestionHeaderSubtitle"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: root.subtitle
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, root.chooser ? 0.42 : 0.4)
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
            // The panel grows around the list as it opens: a row placed while the list was still
            // short would stay cut at the top; keep the highlighted row whole as the list grows.
            onHeightChanged: {
                if (currentIndex >= 0 && currentIndex < count && !moving)
                    positionViewAtIndex(currentIndex, ListView.Contain)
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
                leftPadding: 20
                rightPadding: 20
                onClicked: root.viewState.applySuggestion(index)
                Accessible.name: modelData.title
                Accessible.description: modelData.subtitle
                hoverEnabled: true
                PanelToolTip {
                    target: row
                    shown: row.hovered && (row.modelData.tooltip || "").length > 0
                    text: row.modelData.tooltip || ""
                }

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

                // The chooser tints a row with its source's accent while the source can be used;
                // the palette tints its tile with the logo's brand colour, when it has one.
                readonly property color tint: root.chooser && modelData.available ? modelData.tint : "white"
                readonly property var brand: !root.chooser && root.controls && (modelData.logo || "").length > 0
                    ? root.controls.brandColor(modelData.logo) : undefined
                readonly property bool branded: brand !== undefined

                background: Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: row.headingHeight
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: root.chooser ? 11 : 10
                    color: !row.isHighlighted ? "transparent"
                        : root.chooser ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.1) : Qt.rgba(1, 1, 1, 0.09)
                    border.color: root.chooser ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.17) : Qt.rgba(1, 1, 1, 0.11)
                    border.width: row.isHighlighted ? 0.5 : 0
                }
                contentItem: RowLayout {
                    spacing: root.chooser ? 11 : 10
                    Rectangle {
                        objectName: "suggestionTile"
                        readonly property real side: root.chooser ? 34 : 30
                        Layout.preferredWidth: side
                        Layout.preferredHeight: side
                        radius: root.chooser ? 10 : 9
                        color: root.chooser
                            ? (row.modelData.available ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.14) : Qt.rgba(1, 1, 1, 0.055))
                            : row.branded ? Qt.rgba(row.brand.r, row.brand.g, row.brand.b, row.isHighlighted ? 0.24 : 0.13)
                            : Qt.rgba(1, 1, 1, row.isHighlighted ? 0.14 : 0.055)
                        border.color: root.chooser
                            ? (row.modelData.available ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.24) : Qt.rgba(1, 1, 1, 0.09))
                            : row.branded ? Qt.rgba(row.brand.r, row.brand.g, row.brand.b, row.isHighlighted ? 0.38 : 0.2)
                            : "transparent"
                        border.width: 0.5
                        // An unavailable source is drawn grey and faded; it can still be picked.
                        opacity: row.modelData.available ? 1 : 0.55
                        // The row's logo when the build carries its image, else its symbol.
                        Image {
                            objectName: "suggestionLogo"
                            readonly property real side: root.chooser ? 18 : 16
                            anchors.centerIn: parent
                            visible: row.modelData.logoSource.length > 0
                            source: row.modelData.available || !root.controls ? row.modelData.logoSource
                                : root.controls.greyLogo(row.modelData.logoSource)
                            sourceSize: Qt.size(side * 2, side * 2)
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            width: side
                            height: side
                        }
                        Symbol {
                            objectName: "suggestionSymbol"
                            anchors.centerIn: parent
                            visible: row.modelData.logoSource.length === 0
                            name: row.modelData.symbol
                            size: 12
                            color: root.chooser ? Qt.rgba(1, 1, 1, row.modelData.available ? 0.82 : 0.46)
                                : Qt.rgba(1, 1, 1, row.isHighlighted ? 0.94 : 0.52)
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
                            font.pointSize: Theme.textSize(root.chooser ? 13 : 12.5)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.98 : (root.chooser ? 0.84 : 0.82))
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
                            color: root.chooser ? Qt.rgba(1, 1, 1, row.isHighlighted ? 0.58 : 0.4)
                                : Qt.rgba(1, 1, 1, row.isHighlighted ? 0.56 : 0.38)
                        }
                    }
                    Row {
                        objectName: "paletteBadge"
                        Layout.leftMargin: 8
                        visible: !root.chooser
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !!row.modelData.current
                            name: "checkmark"
                            size: 9
                            color: Qt.rgba(1, 1, 1, 0.66)
                        }
                        Text {
                            objectName: "paletteBadgeText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.current ? qsTr("CURRENT") : row.modelData.badge
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(8.5)
                            font.weight: Font.Bold
                            font.letterSpacing: 0.35
                            color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.42 : 0.24)
                        }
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

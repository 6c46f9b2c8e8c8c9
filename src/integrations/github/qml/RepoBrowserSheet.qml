import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The repository browser: the checkouts on this computer and the GitHub repositories of the account
// in one list, filtered by one search field. `model` is a RepoBrowserSheetModel.
Item {
    id: root

    property var model
    readonly property var sheet: model ? model.sheet : ({})
    readonly property string phase: sheet.phase || "loading"

    implicitWidth: 460
    implicitHeight: Math.max(360, bodyTop + (waiting.active ? waiting.implicitHeight : browsing.implicitHeight))

    // The header, a rule, then the part the phase shows below them, placed by hand as a column
    // layout placed them; the loading and not connected parts keep their layout, built only while
    // they show.
    readonly property int bodyTop: header.height + 1

    ApprovalCardHeader {
        id: header
        width: root.width
        markKind: "asset"
        markName: "GitHubLogo"
        title: "GitHub"
        subtitle: root.sheet.subtitle || ""
        closeLabel: "Close repositories"
        onClose: root.model.dismiss()
    }
    Rectangle {
        y: header.height
        width: root.width
        height: 1
        color: "#16ffffff"
    }

    Loader {
        id: waiting
        active: root.phase !== "browsing"
        visible: active
        y: root.bodyTop
        width: root.width
        height: root.height - root.bodyTop
        sourceComponent: ColumnLayout {
            spacing: 0

            // Loading. Each phase's part is built only while it shows.
            Loader {
                objectName: "browserLoading"
                active: root.phase === "loading"
                visible: active
                Layout.alignment: Qt.AlignCenter
                Layout.fillHeight: true
                sourceComponent: RowLayout {
                    spacing: 12
                    ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
                    Text { text: "Reading your repositories from GitHub…"; Accessible.role: Accessible.StaticText; Accessible.name: text; font.family: "Inter"; font.pointSize: 9; font.weight: Font.Medium; color: "#8fffffff" }
                }
            }

            // Not connected.
            Loader {
                objectName: "browserNeedsToken"
                active: root.phase === "needsToken"
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24
                sourceComponent: ColumnLayout {
                    spacing: 16
                    Rectangle {
                        implicitWidth: 36
                        implicitHeight: 36
                        radius: 10
                        color: "#11ffffff"
                        Symbol { anchors.centerIn: parent; name: "link"; size: 15; color: "#a3ffffff" }
                    }
                    ColumnLayout {
                        spacing: 5
                        Layout.fillWidth: true
                        Text { text: "GitHub isn't connected yet"; Accessible.role: Accessible.StaticText; Accessible.name: text; font.family: "Inter"; font.pointSize: 12; font.weight: Font.DemiBold; color: "#ebffffff" }
                        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "Connect GitHub in Settings › Integrations and Quorvel can list, search, and clone your repositories here."; font.family: "Inter"; font.pointSize: 9; font.weight: Font.Medium; color: "#8fffffff" }
                    }
                    Row {
                        spacing: 10
                        ApprovalButton { text: "Open Settings"; role: "primary"; onClicked: root.model.openSettings() }
                        ApprovalButton { text: "Cancel"; role: "secondary"; onClicked: root.model.dismiss() }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }

    // Browsing: the search row, the notice, a rule, then the list or what stands for it,
    // placed by hand as a column layout would place them (whole pixels, the row's parts
    // centred on its line).
    Item {
        id: browsing
        objectName: "browserBrowsing"
        visible: root.phase === "browsing"
        y: root.bodyTop
        width: root.width
        height: root.height - root.bodyTop
        readonly property int rowHeight: Math.max(Math.ceil(search.implicitHeight), searchGlyph.height,
            searching.active ? 16 : 0)
        readonly property int noticeHeight: notice.active ? Math.ceil(notice.implicitHeight) + 8 : 0
        readonly property int listTop: rowHeight + noticeHeight + 1
        implicitHeight: listTop + (empty.active ? Math.ceil(empty.implicitHeight) : 0)

        Symbol {
            id: searchGlyph
            x: 16
            y: Math.round((browsing.rowHeight - height) / 2)
            width: 14
            height: 14
            name: "magnifyingglass"
            size: 11
            color: "#57ffffff"
        }
        Basic.TextField {
            id: search
            objectName: "browserSearch"
            x: 38
            y: Math.round((browsing.rowHeight - height) / 2)
            width: browsing.width - 54 - (searching.active ? 24 : 0)
            height: Math.ceil(implicitHeight)
            background: null
            placeholderText: "Search repositories…"
            placeholderTextColor: "#57ffffff"
            font.family: "Inter"
            font.pointSize: 9.75
            font.weight: Font.Medium
            color: "#ebffffff"
            text: root.sheet.query || ""
            onTextEdited: root.model.queryChange(text)
            Component.onCompleted: if (root.phase === "browsing") forceActiveFocus()
        }
        Loader {
            id: searching
            active: root.sheet.searching || false
            visible: active
            x: browsing.width - 32
            y: Math.round((browsing.rowHeight - 16) / 2)
            width: 16
            height: 16
            sourceComponent: ActivityParticleOrbit {
                implicitWidth: 16
                implicitHeight: 16
                PanelToolTip.text: "Searching all of GitHub…"
            }
        }
        // The notice, built only while there is one.
        Loader {
            id: notice
            objectName: "browserNotice"
            active: (root.sheet.notice || "").length > 0
            visible: active
            x: 16
            y: browsing.rowHeight
            width: browsing.width - 32
            height: Math.ceil(implicitHeight)
            sourceComponent: RowLayout {
                spacing: 7
                Rectangle { implicitWidth: 4; implicitHeight: 4; radius: 2; color: "#57ffffff" }
                Text { objectName: "browserNoticeText"; Layout.fillWidth: true; wrapMode: Text.Wrap; text: root.sheet.notice || ""; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#8fffffff" }
            }
        }
        Rectangle {
            y: browsing.listTop - 1
            width: browsing.width
            height: 1
            color: "#16ffffff"
        }

        ListView {
            id: list
            objectName: "browserList"
            visible: root.sheet.showsList || false
            y: browsing.listTop
            width: browsing.width
            height: browsing.height - browsing.listTop
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Only the rows in sight are built, so a long list opens as quickly as a short one;
            // rows further down are built as they scroll in.
            cacheBuffer: 0
            model: root.model ? root.model.entries : null

            // The row under `position` (in the list's coordinates), if any.
            function rowAt(position) {
                const slot = itemAt(position.x + contentX, position.y + contentY)
                return slot ? slot.item : null
            }
            // The pointer for every checkout row at once: the right click opens the list's
            // menu for the row, the pointer or a tap reaching a stand-in (a row's Use, the
            // part header's rescan) builds its button (and a tap clicks it).
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (eventPoint) => {
                    const row = list.rowAt(eventPoint.position)
                    if (row && row.objectName === "localRow") {
                        rowMenu.path = row.entry.path
                        rowMenu.active = true
                        rowMenu.item.popup()
                    }
                }
            }
            TapHandler {
                onTapped: (eventPoint) => {
                    const row = list.rowAt(eventPoint.position)
                    if (row && row.tapAt)
                        row.tapAt(list.mapToItem(row, eventPoint.position))
                }
            }
            HoverHandler {
                onPointChanged: {
                    const row = list.rowAt(point.position)
                    if (row && row.hoverAt)
                        row.hoverAt(list.mapToItem(row, point.position))
                }
            }
            // One loader a row, building the part its entry's kind shows straight into it, at the
            // loader's width; the parts' components are made once for the list, each given only
            // what it reads.
            delegate: Loader {
                required property var modelData
                width: ListView.view.width
                sourceComponent: {
                    switch (modelData.kind) {
                    case "localHeader": return localHeader
                    case "hint": return localHint
                    case "section": return localSection
                    case "local": return localCheckout
                    case "divider": return githubDivider
                    case "githubHeader": return githubHeader
                    case "githubText": return githubNote
                    }
                    return githubRepository
                }
            }
            Component {
                id: localHeader
                LocalReposHeader { model: root.model; sheet: root.sheet }
            }
            Component {
                id: localHint
                LocalReposHint { entry: parent ? parent.modelData : ({}) }
            }
            Component {
                id: localSection
                LocalReposSection { entry: parent ? parent.modelData : ({}) }
            }
            Component {
                id: localCheckout
                LocalReposList { model: root.model; entry: parent ? parent.modelData : ({}) }
            }
            Component {
                id: githubDivider
                RepoBrowserDivider {}
            }
            Component {
                id: githubHeader
                RepoBrowserGitHubHeader { sheet: root.sheet }
            }
            Component {
                id: githubNote
                RepoBrowserGitHubNote { entry: parent ? parent.modelData : ({}) }
            }
            Component {
                id: githubRepository
                RepoBrowserRow { model: root.model; sheet: root.sheet; entry: parent ? parent.modelData : ({}) }
            }
        }

        // What stands in for an empty list, built only then, centred in the room the list
        // would take (a layout of texts alone cannot grow, so the room went to the header).
        Loader {
            id: empty
            objectName: "browserEmpty"
            active: !(root.sheet.showsList || false)
            visible: active
            y: browsing.listTop
            width: browsing.width
            height: browsing.height - browsing.listTop
            sourceComponent: Item {
                implicitWidth: emptyColumn.implicitWidth
                implicitHeight: emptyColumn.implicitHeight
                ColumnLayout {
                    id: emptyColumn
                    anchors.centerIn: parent
                    spacing: 6
                    Text { objectName: "browserEmptyTitle"; Layout.alignment: Qt.AlignHCenter; text: root.sheet.emptyTitle || ""; font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#8fffffff" }
                    Text { visible: (root.sheet.emptyDetail || "").length > 0; Layout.alignment: Qt.AlignHCenter; text: root.sheet.emptyDetail || ""; font.family: "Inter"; font.pointSize: 8.625; font.weight: Font.Medium; color: "#57ffffff" }
                }
            }
        }
    }

    // The checkout rows' menu, one for the list, built on the first right click on a row.
    Loader {
        id: rowMenu
        property string path
        active: false
        sourceComponent: Basic.Menu {
            objectName: "localRowMenu"
            Basic.MenuItem { text: "Open"; onTriggered: root.model.open(rowMenu.path) }
            Basic.MenuItem { text: "Show in File Manager"; onTriggered: root.model.reveal(rowMenu.path) }
            Basic.MenuSeparator {}
            Basic.MenuItem { objectName: "copyPathItem"; text: "Copy Path"; onTriggered: root.model.copyPath(rowMenu.path) }
        }
    }

    // Escape is the header's close control: a second Escape shortcut here would make both ambiguous,
    // and neither would fire.
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The detail column: the heading over the scrolling cards of the section or the search results.
Item {
    id: root

    required property SettingsView model
    property var cardItems: ({})

    // A card asked for while cards above it are still being made: scrolled to once they are.
    // The card and those above it are made asynchronously: waited for up to five seconds.
    property string pendingCard
    property int madeChecks: 0
    function scrollWhenMade() {
        const target = root.cardItems[root.pendingCard];
        let waiting = !target || !target.content;
        for (const key in root.cardItems) {
            if (root.cardItems[key].loading)
                waiting = true;
        }
        if (waiting && root.madeChecks < 310) {
            root.madeChecks += 1;
            madeCheck.start();
            return;
        }
        // Cards above may still change their height once made (their own parts arrive after them):
        // follow the card until its place has held for a few frames, unless the user scrolls.
        const place = target ? target.mapToItem(column, 0, 0).y : 0;
        if (target && place !== root.pendingPlace) {
            if (root.pendingPlace < 0) {
                root.followedCard = target;
                root.followUntil = Date.now() + 10000;
            }
            root.pendingPlace = place;
            root.steadyChecks = 0;
            root.scrollTo(target, true);
        } else {
            root.steadyChecks += 1;
        }
        if (target && root.steadyChecks < 8 && root.madeChecks < 310 && !flick.dragging && !flick.flicking) {
            root.madeChecks += 1;
            madeCheck.start();
            return;
        }
        madeCheck.stop();
    }
    // The card scrolled to keeps its place while cards above it change their height later (a
    // connected service's rows arriving from the network), for ten seconds or until the user drags
    // the page.
    property Item followedCard: null
    property double followUntil: 0
    function follow() {
        if (!root.followedCard)
            return;
        if (Date.now() > root.followUntil || flick.dragging || flick.flicking)
            root.followedCard = null;
        else
            root.scrollTo(root.followedCard, false);
    }
    // Once the column has placed its cards and grown the page to them.
    Connections {
        target: root.followedCard
        function onYChanged() { Qt.callLater(root.follow); }
    }
    // A drag or flick of the user's ends it (a movement alone may be the page's own return to its
    // bounds as cards are made).
    Connections {
        target: flick
        function onDraggingChanged() { if (flick.dragging) root.followedCard = null; }
        function onFlickingChanged() { if (flick.flicking) root.followedCard = null; }
    }
    property real pendingPlace: -1
    property int steadyChecks: 0
    Timer {
        id: madeCheck
        interval: 16
        repeat: true
        onTriggered: root.scrollWhenMade()
    }

    function scrollTo(item, animated) {
        if (!item)
            return;
        const y = Math.max(0, Math.min(item.mapToItem(column, 0, 0).y + 28,
                                       flick.contentHeight - flick.height));
        if (animated) {
            scroll.to = y;
            scroll.restart();
        } else {
            scroll.stop();
            flick.contentY = y;
        }
    }

    Connections {
        target: root.model
        function onScrollToTopRequested() { root.followedCard = null; scroll.stop(); flick.contentY = 0; }
        function onScrollToCardRequested(card) {
            root.followedCard = null;
            root.pendingCard = card;
            root.madeChecks = 0;
            root.pendingPlace = -1;
            root.steadyChecks = 0;
            root.scrollWhenMade();
        }
        function onScrollToAnchorRequested(anchor) {
            const card = root.cardItems["integrations"];
            if (card && card.anchorItem)
                root.scrollTo(card.anchorItem(anchor), true);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.maximumWidth: 760
            Layout.fillWidth: true
            Layout.leftMargin: 36
            Layout.rightMargin: 36
            Layout.topMargin: 26
            Layout.bottomMargin: 20
            spacing: 5
            Text {
                objectName: "paneTitle"
                text: root.model.paneTitle
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(26)
                font.weight: Font.DemiBold
                font.letterSpacing: -0.5
                color: Theme.textPrimary
            }
            Text {
                objectName: "paneSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.model.paneSubtitle
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.hairline
        }

        Flickable {
            id: flick
            objectName: "settingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 68
            onContentHeightChanged: if (root.followedCard) Qt.callLater(root.follow)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            NumberAnimation {
                id: scroll
                target: flick
                property: "contentY"
                duration: 300
                easing.type: Easing.OutCubic
            }

            // A positioner, not a layout: its cards come and go with the page, and a layout of this
            // toolkit resized before its next frame still places the cards it held (deleted ones too).
            Column {
                id: column
                x: 36
                y: 28
                width: Math.min(760, flick.width - 72)
                spacing: 20

                // Search results.
                Repeater {
                    model: root.model.isSearching ? root.model.searchResults : []
                    delegate: SettingsSearchResultRow {
                        required property var modelData
                        width: column.width
                        entry: modelData
                        onClicked: root.model.openSearchResult(modelData.card)
                    }
                }
                GlassAppear {
                    width: column.width
                    visible: root.model.isSearching && root.model.searchResults.length === 0
                    ColumnLayout {
                        width: column.width
                        spacing: 6
                        Text {
                            Layout.topMargin: 24
                            text: root.model.noResultsTitle
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(13)
                            font.weight: Font.Medium
                            color: Theme.textSecondary
                        }
                        Text {
                            Layout.bottomMargin: 24
                            text: qsTr("Try a service or setting name, such as GitHub or shortcut.")
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11.5)
                            color: Theme.textTertiary
                        }
                    }
                }

                // The section's cards.
                Repeater {
                    id: cards
                    model: root.model.isSearching ? [] : root.model.pageCards
                    // Once every card of the page exists, each is queued to be made, the last
                    // first: the background makes the card queued last first, so the top card
                    // is made first and the others follow it down the page.
                    onItemAdded: (index, item) => {
                        item.above = index > 0 ? cards.itemAt(index - 1) : null;
                        const below = cards.itemAt(index + 1);
                        if (below)
                            below.above = item;
                        for (let i = cards.count - 1; i >= 0; --i) {
                            if (!cards.itemAt(i))
                                return;
                        }
                        for (let i = cards.count - 1; i >= 0; --i)
                            cards.itemAt(i).queued = true;
                    }
                    delegate: SettingsCardFrame {
                        required property var modelData
                        width: column.width
                        model: root.model
                        card: modelData.card
                        index: modelData.index
                        icon: modelData.icon
                        title: modelData.title
                        subtitle: modelData.subtitle
                        Component.onCompleted: root.cardItems[card] = this
                        Component.onDestruction: if (root.cardItems[card] === this) delete root.cardItems[card]
                    }
                }
            }
        }
    }
}

import QtQuick
import Quorvel

// The vault's cards over the panel's card: the note review, a folder removal and a new vault.
Rectangle {
    id: root

    required property VaultCards cards
    // The panel's body section: which of the three cards shows.
    required property string section

    radius: 26
    color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.96)

    NoteReviewSheet {
        anchors.fill: parent
        visible: root.section === "note"
        cards: root.cards
    }
    FolderDeleteSheet {
        anchors.fill: parent
        visible: root.section === "folderDelete"
        cards: root.cards
    }
    VaultCreateSheet {
        anchors.fill: parent
        visible: root.section === "vaultCreate"
        cards: root.cards
    }
}

import QtQuick
import Quorvel

// The vault's cards over the panel's card: the note review, a folder removal and a new vault.
PanelCardCover {
    id: root

    required property VaultCards cards
    // The panel's body section: which of the three cards shows.
    required property string section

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

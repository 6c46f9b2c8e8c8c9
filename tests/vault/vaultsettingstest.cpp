// The vault card of the settings: its detail texts and the "Save notes to" menu, and the card's
// choices over a real vault folder.
#include "settings/cards/VaultSettingsLogic.h"
#include "settings/ui/VaultSettingsCard.h"
#include "vault/notes/NoteDestinationLogic.h"

#include "NoteFixtures.h"

#include "base/settings/SettingsKeys.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
namespace D = NoteDestinationLogic;
namespace L = VaultSettingsLogic;

// The first three tests pass the state of the vault and of Notion as plain arguments. Only the
// last one builds a card, and it checks the strings that end up in the settings.
class VaultSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describesTheIndex_data()
    {
        QTest::addColumn<int>("indexed");
        QTest::addColumn<int>("embedded");
        QTest::addColumn<bool>("hasEmbedding");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << true << u"No notes indexed yet."_s;
        QTest::newRow("one") << 1 << 0 << true << u"1 note indexed."_s;
        QTest::newRow("three without vectors") << 3 << 0 << true << u"3 notes indexed."_s;
        // Differs from the row above only in the last flag. Zero vectors are mentioned only when
        // the computer cannot make them, not when they are just not there yet.
        QTest::newRow("no embedding") << 3 << 0 << false
                                      << u"3 notes indexed. Keyword search only — this computer has no on-device English embedding."_s;
        QTest::newRow("two vectors") << 3 << 2 << true
                                     << u"3 notes indexed, 2 searchable by meaning as well as by keyword."_s;
    }
    void describesTheIndex()
    {
        QFETCH(int, indexed);
        QFETCH(int, embedded);
        QFETCH(bool, hasEmbedding);
        QFETCH(QString, text);
        QCOMPARE(L::indexStatus(std::nullopt, indexed, embedded, hasEmbedding), text);
        // A problem replaces the whole status, whatever the counts are; every row checks this
        // again.
        QCOMPARE(L::indexStatus(u"Can't read Vault."_s, indexed, embedded, hasEmbedding), u"Can't read Vault."_s);
    }

    void describesInstructions()
    {
        // The second argument is the note the user picked. Empty means none was picked, which adds
        // "found automatically"; the count is the length of the loaded text, 3 for "abc".
        QCOMPARE(L::instructionsDetail(std::pair(u"Quorvel.md"_s, u"abc"_s), QString()),
            u"Using Quorvel.md (found automatically) — 3 characters of your instructions go to the model with every question."_s);
        QCOMPARE(L::instructionsDetail(std::pair(u"Map.md"_s, u"ab"_s), u"Map.md"_s),
            u"Using Map.md — 2 characters of your instructions go to the model with every question."_s);
        // A note was picked but no text was loaded. The message names the picked note, so the user
        // can tell which choice failed.
        QCOMPARE(L::instructionsDetail(std::nullopt, u"Gone.md"_s),
            u"Gone.md is empty or missing. Pick another note, or clear this to fall back to Quorvel.md."_s);
        QVERIFY(L::instructionsDetail(std::nullopt, QString()).startsWith(u"Optional. Create Quorvel.md in your vault"_s));
        QCOMPARE(L::subtitle(std::nullopt), u"Answer from your own notes"_s);
        // The trailing slash must not count as an empty last part, or the subtitle would be blank.
        QCOMPARE(L::subtitle(u"/home/me/Vault/"_s), u"Vault"_s);
    }

    void listsDestinations()
    {
        // Puts the check mark into the title, so one list comparison covers the entries, their
        // order and which of them is checked.
        const auto titles = [](const QList<L::MenuItem> &items) {
            QStringList list;
            for (const auto &item : items)
                list.append((item.checked ? u"✓ "_s : QString()) + D::menuTitle(item.destination));
            return list;
        };
        // The last two flags say whether a vault and Notion are available. With neither there is
        // nowhere to save, so the menu is empty.
        QCOMPARE(titles(L::destinationItems(D::automatic(), {}, false, false)), QStringList());
        QCOMPARE(titles(L::destinationItems(D::automatic(), {}, true, false)),
            (QStringList { u"✓ File it for me"_s, u"Today's daily note"_s }));
        // Folder A is both the current choice and in the list, but appears once and checked. The
        // Notion page is left out because Notion is off, and the two fixed vault entries come
        // last.
        QCOMPARE(titles(L::destinationItems(D::folder(u"A"_s), { D::folder(u"A"_s), D::notionPage(u"i"_s, u"Inbox"_s),
                                                                  D::note(u"P/Plan.md"_s) },
                     true, false)),
            (QStringList { u"✓ New note in A"_s, u"P/Plan"_s, u"File it for me"_s, u"Today's daily note"_s }));
        // Without a vault the two fixed entries disappear as well, although automatic filing is
        // still the current choice.
        QCOMPARE(titles(L::destinationItems(D::automatic(), { D::notionPage(u"i"_s, u"Inbox"_s) }, false, true)),
            QStringList { u"New page in Inbox"_s });
        QCOMPARE(L::destinationDetail(D::note(u"P/Plan.md"_s), true, false), u"Appended to P/Plan."_s);
        QCOMPARE(L::destinationDetail(D::notionPage(u"i"_s, u"Inbox"_s), false, true),
            u"Created as a new Notion page under Inbox, titled from the note itself."_s);
        QCOMPARE(L::destinationDetail(D::folder(QString()), true, false),
            u"Created as a new note in your vault root, titled from the note itself."_s);
        // Automatic filing needs a vault, so with only Notion available the text asks for a page;
        // with neither it asks only for a vault.
        QCOMPARE(L::destinationDetail(D::automatic(), false, true),
            u"Nowhere yet \u2014 pick a Notion page, or connect an Obsidian vault."_s);
        QCOMPARE(L::destinationDetail(D::dailyNote(), false, false),
            u"Nowhere yet \u2014 connect an Obsidian vault to save notes."_s);
    }

    void choosesPlacesInTheVault()
    {
        NoteFixtures::TestVault vault;
        QVERIFY(vault.write(u"Projects/Plan.md"_s, "# Plan"));
        // Lies beside the vault folder in the same temporary directory, so it is a real file that
        // is outside the vault.
        QVERIFY(VaultFixtures::writeNote(vault.dir.filePath(u"Elsewhere"_s), u"n.md"_s, "x"));
        VaultSettingsCard card(*vault.vault, *vault.indexer);
        // An empty string means the choice was accepted; otherwise the text says why not. The
        // second argument tells a folder from a note.
        QCOMPARE(card.choosePickedDestination(QUrl::fromLocalFile(vault.root), true), QString());
        // The path is stored relative to the vault, so the root itself leaves nothing after the
        // colon.
        QCOMPARE(Settings::shared().value(SettingsKeys::obsidianNoteDestination), u"folder:"_s);
        QCOMPARE(card.destinationLabel(), u"New note in vault root"_s);
        QCOMPARE(card.choosePickedDestination(QUrl::fromLocalFile(vault.root + u"/Projects/Plan.md"_s), false), QString());
        QCOMPARE(Settings::shared().value(SettingsKeys::obsidianNoteDestination), u"note:Projects/Plan.md"_s);
        QCOMPARE(card.destinationLabel(), u"Projects/Plan"_s);
        QVERIFY(card.choosePickedDestination(QUrl::fromLocalFile(vault.dir.filePath(u"Elsewhere/n.md"_s)), false)
                    .startsWith(u"Notes have to be saved inside Vault"_s));
        // A refused choice must leave the earlier one in place.
        QCOMPARE(Settings::shared().value(SettingsKeys::obsidianNoteDestination), u"note:Projects/Plan.md"_s);
        QCOMPARE(card.chooseInstructionsNote(QUrl::fromLocalFile(vault.dir.filePath(u"Elsewhere/n.md"_s))),
            u"The instructions note has to live inside Vault."_s);
        // The refused note was not stored as the instructions note either.
        QCOMPARE(card.routerNotePath(), QString());
        card.disconnectVault();
        QVERIFY(!card.connected());
        // After disconnecting, the subtitle is the same one that subtitle(std::nullopt) gives.
        QCOMPARE(card.subtitle(), u"Answer from your own notes"_s);
    }
};

QTEST_GUILESS_MAIN(VaultSettingsTest)
#include "vaultsettingstest.moc"

// The settings search: the ranking of a query over the index, and the section and card names that
// requests arrive with.
#include "settings/SettingsCatalog.h"
#include "settings/SettingsCommandList.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Checks the settings search index and the section, card and command lists behind the settings
// pages, by plain calls with no window. Most slots are table-driven: a _data function lists rows
// and Qt Test runs the slot of the same name once for each. The ranking and scoring tables belong
// together, since the scores of single entries explain the order in which a whole query's results
// come back. The expected values are real titles and counts from the catalog, so editing the
// catalog can mean editing them too.
class SettingsSearchTest : public QObject {
    Q_OBJECT

    static QStringList titles(const QList<SettingsSearchEntry> &entries)
    {
        QStringList list;
        for (const SettingsSearchEntry &entry : entries)
            list.append(entry.title);
        return list;
    }

    // Titles are the lookup key, and the first match wins if two entries share one. The result
    // refers into the list that all() gives, so that list has to outlive the call.
    static const SettingsSearchEntry &entry(const QString &title)
    {
        for (const SettingsSearchEntry &e : SettingsSearchEntry::all()) {
            if (e.title == title)
                return e;
        }
        // A mistyped or renamed title aborts the whole test program here, so the function needs no
        // return after the loop.
        qFatal("no entry %s", qPrintable(title));
    }

private Q_SLOTS:
    void queriesRankByScoreThenTitle_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("title prefix before title word") << u"git"_s
                                                       << QStringList { u"GitHub"_s, u"Linear and GitHub on the to-do card"_s };
        // "screen" starts a later word of both titles, worth 70 each. "share" then adds 40 to the
        // first as a keyword word and 20 to the second as a detail word, so 110 ranks above 90.
        QTest::newRow("sums over tokens") << u"screen share"_s
                                          << QStringList { u"Hide from screen sharing"_s,
                                                 u"Send screenshots to premium models"_s };
        // By title alone "In-panel commands" would come second; its score of 10, from a section
        // word, puts it last.
        QTest::newRow("ties by title, section word last")
            << u"shortcut"_s
            << QStringList { u"Add page to Zuz Links hotkey"_s, u"New conversation hotkey"_s,
                   u"Resume conversation hotkey"_s, u"Slash commands"_s, u"Zuz Links"_s, u"In-panel commands"_s };
        QTest::newRow("every token must score") << u"Dock accent"_s << QStringList { u"Dock accent"_s };
        // "git" alone finds two entries, as in the first row, but the unmatched second token
        // empties the list.
        QTest::newRow("a token nothing holds drops all") << u"git zz"_s << QStringList {};
        QTest::newRow("nothing") << u"zz"_s << QStringList {};
        QTest::newRow("blank") << u"  \t "_s << QStringList {};
        QTest::newRow("empty") << QString() << QStringList {};
    }
    void queriesRankByScoreThenTitle()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(SettingsSearchEntry::results(query)), expected);
    }

    // Each token earns the points of one rule only, the best that holds, and an entry's score is
    // the sum over its tokens.
    void scoresFollowTheFirstRuleThatHolds_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score");
        QTest::newRow("title prefix") << u"GitHub"_s << u"git"_s << 100;
        QTest::newRow("title word") << u"Linear and GitHub on the to-do card"_s << u"git"_s << 70;
        QTest::newRow("keyword prefix") << u"Slash commands"_s << u"shortcut"_s << 50;
        QTest::newRow("keyword word") << u"Hide from screen sharing"_s << u"share"_s << 40;
        QTest::newRow("detail word") << u"Send screenshots to premium models"_s << u"share"_s << 20;
        QTest::newRow("section word") << u"In-panel commands"_s << u"shortcut"_s << 10;
        QTest::newRow("a repeated token counts twice") << u"Dock accent"_s << u"dock dock"_s << 200;
        // "dock" begins the title for 100 and "accent" begins a later word for 70.
        QTest::newRow("two tokens") << u"Dock accent"_s << u"dock accent"_s << 170;
        // The 100 that "dock" earns is discarded, not kept as a partial score.
        QTest::newRow("one token scores nothing") << u"Dock accent"_s << u"dock zz"_s << 0;
    }
    void scoresFollowTheFirstRuleThatHolds()
    {
        QFETCH(QString, title);
        QFETCH(QString, query);
        QFETCH(int, score);
        // score() is given tokens already lowercased and split, so the test does both itself.
        // Repeats are kept, which the "dock dock" row relies on.
        const QStringList tokens = query.toLower().split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(entry(title).score(tokens), score);
    }

    void indexUsesLinuxWordsAndValidCards()
    {
        // Adding or removing an index entry means changing this count.
        QCOMPARE(SettingsSearchEntry::all().size(), 53);
        QCOMPARE(entry(u"GitHub"_s).id(), u"integrations/GitHub"_s);
        for (const SettingsSearchEntry &e : SettingsSearchEntry::all()) {
            const QString text = e.title + u' ' + e.detail + u' ' + e.keywords.join(u' ');
            for (const QString &word : { u"this Mac"_s, u"macOS"_s, u"iCloud"_s, u"Apple"_s, u"Full Disk"_s,
                     u"Keychain"_s })
                QVERIFY2(!text.contains(word, Qt::CaseInsensitive), qPrintable(e.title + u": "_s + word));
        }
        // No word of this title starts with "maildir", so the match has to come from the entry's
        // other text.
        QCOMPARE(titles(SettingsSearchEntry::results(u"maildir"_s)), QStringList { u"Reading mail (mail on this computer)"_s });
    }

    void rawValuesMatchExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isSection");
        QTest::addColumn<bool>("isCard");
        QTest::newRow("section") << u"general"_s << true << false;
        QTest::newRow("both") << u"account"_s << true << true;
        QTest::newRow("card") << u"vault"_s << false << true;
        QTest::newRow("other case") << u"Memory"_s << false << false;
        QTest::newRow("capital section") << u"Account"_s << false << false;
        QTest::newRow("nothing") << u"integration-github"_s << false << false;
    }
    void rawValuesMatchExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, isSection);
        QFETCH(bool, isCard);
        QCOMPARE(SettingsSections::fromRawValue(text).has_value(), isSection);
        QCOMPARE(SettingsCards::fromRawValue(text).has_value(), isCard);
    }

    // Eight commands are listed with nothing connected. A vault adds recall and note, making 10;
    // Notion alone adds just note, making 9; with both, note is still listed once, so the count
    // stays 10.
    void commandsCardFollowsWhatIsConnected_data()
    {
        QTest::addColumn<bool>("vault");
        QTest::addColumn<bool>("notion");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("recall");
        QTest::addColumn<bool>("note");
        QTest::newRow("nothing") << false << false << 8 << false << false;
        QTest::newRow("vault") << true << false << 10 << true << true;
        QTest::newRow("notion only") << false << true << 9 << false << true;
        QTest::newRow("both") << true << true << 10 << true << true;
    }
    void commandsCardFollowsWhatIsConnected()
    {
        QFETCH(bool, vault);
        QFETCH(bool, notion);
        QFETCH(int, count);
        QFETCH(bool, recall);
        QFETCH(bool, note);
        // The two flags are matched by position, vault first; swapped, they would still compile.
        const QList<SlashCommand> listed = SettingsCommandList::listed({ vault, notion });
        QCOMPARE(listed.size(), count);
        QVERIFY(!listed.contains(SlashCommand::gmail));
        QCOMPARE(listed.contains(SlashCommand::recall), recall);
        QCOMPARE(listed.contains(SlashCommand::note), note);
        QCOMPARE(listed.first(), SlashCommand::createProject);
    }

    void pagesHoldTheirSectionsCards()
    {
        // Looks up each listed card's section and expects the page it came from. A card that no
        // page lists is not noticed here.
        for (SettingsSection section : SettingsSections::all()) {
            for (SettingsCard card : SettingsCards::page(section))
                QCOMPARE(SettingsCards::section(card), section);
        }
        QCOMPARE(SettingsCards::page(SettingsSection::desktop).first(), SettingsCard::edgeDocks);
        QCOMPARE(SettingsCards::page(SettingsSection::ai).size(), 7);
        QCOMPARE(SettingsCards::subtitle(SettingsCard::apiKeys), u"Stored securely in your desktop keyring"_s);
    }
};

QTEST_GUILESS_MAIN(SettingsSearchTest)
#include "settingssearchtest.moc"

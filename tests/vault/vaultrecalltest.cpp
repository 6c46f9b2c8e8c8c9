// test-timeout: 180
#include "vault/ObsidianIndexer.h"
#include "vault/VaultRecall.h"

#include "base/settings/Settings.h"

#include "VaultFixtures.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using VaultFixtures::writeNote;

namespace {

// Handed to VaultRecall as its clock, so no result depends on the time of the run.
const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

[[maybe_unused]] QStringList citedPaths(const QList<VaultCitation> &citations)
{
    QStringList paths;
    for (const VaultCitation &c : citations)
        paths.append(c.path);
    return paths;
}

} // namespace

// Each test writes notes into a temporary vault, calls index() to crawl them and then goes through
// recall(). Notes written after index() would not be found, and recall() needs the vault and index
// that index() creates.
class VaultRecallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test and every data row, so each row gets its own folder,
    // settings file, exclusion and spelling.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Settings::useIsolatedStorageForTests(m_dir->filePath(u"settings.json"_s));
        m_root = m_dir->filePath(u"Vault"_s);
        QVERIFY(QDir().mkpath(m_root));
        m_exclusion = RecallExclusion::none();
        m_spelling = VaultSpelling::least();
    }
    // The order matters: m_recall was built on *m_vault and on a callback that dereferences
    // m_index, so it goes first. The folder goes last because the index has its database file in
    // it.
    void cleanup()
    {
        m_recall.reset();
        m_index.reset();
        m_vault.reset();
        m_dir.reset();
    }

    void ungatedTurnInjectsCitedNotes_data()
    {
        QTest::addColumn<bool>("withTable");
        QTest::newRow("lexical only") << false;
        QTest::newRow("with word vectors") << true;
    }
    void ungatedTurnInjectsCitedNotes()
    {
        QFETCH(bool, withTable);
        // Optional so that the scope exists only in the row with vectors. It is set before
        // seedTopics() and lasts to the end of the test, so it covers both the crawl and the
        // queries.
        std::optional<VaultFixtures::EmbeddingScope> table;
        if (withTable)
            table.emplace(std::make_shared<VaultFixtures::ClusteredTable>());
        seedTopics();
        const VaultRecallOutcome outcome = QCoro::waitFor(recall().recallForTurn(u"tomato garden plans"_s, 12000, false, {}));
        QCOMPARE(outcome.kind, VaultRecallOutcome::Kind::injected);
        QVERIFY(outcome.block.contains(u"path=\"garden/tomatoes.md\""_s));
        QCOMPARE(citedPaths(outcome.citations).first(), u"garden/tomatoes.md"_s);
        // The compost note shares no word with the request: only its vector brings it in.
        const VaultRecallHits found = QCoro::waitFor(recall().recallFromVault(u"tomato garden plans"_s, false));
        QStringList paths;
        for (const VaultHit &h : found.hits)
            paths.append(h.chunk.path);
        // Equality with withTable checks both directions: the note has to appear with vectors and
        // has to be missing without them.
        QCOMPARE(paths.contains(u"garden/soil.md"_s), withTable);
        // The heading path comes from "# Plan" and "## Beds" in the seeded note, joined outermost
        // first.
        QCOMPARE(outcome.citations.first().heading, std::optional(u"Plan › Beds"_s));
    }

    void gateSkipsWeakMatchesAndExclusionsComeFirst()
    {
        seedTopics();
        // Of these six words only "invoice" and "guitar" occur in the seeded notes, below the
        // three that six terms require. The gate holds back both notes and reports how many there
        // were.
        const auto weak = QCoro::waitFor(recall().recallForTurn(u"invoice guitar yearly schedule overview summary"_s, 6000, true, {}));
        QCOMPARE(weak.kind, VaultRecallOutcome::Kind::skipped);
        QCOMPARE(weak.skippedNoteCount, 2);

        // With both matches excluded beforehand the gate has nothing to judge, so the outcome is
        // none and not skipped. Were the exclusion applied after the gate, this would still report
        // two skipped notes.
        const auto excluded = QCoro::waitFor(recall().recallForTurn(u"invoice guitar yearly schedule overview summary"_s, 6000, true,
            { u"money/invoice.md"_s, u"music/guitar.md"_s }));
        QCOMPARE(excluded.kind, VaultRecallOutcome::Kind::none);
    }

    void privateFoldersAreWithheldAfterLinkExpansion()
    {
        // Secret.md can be reached in two ways, by its own words and through this link, so
        // withholding only the direct matches would let it back in.
        QVERIFY(writeNote(m_root, u"work/plan.md"_s, "# Roadmap\nThe roadmap milestones, see [[Secret]]."));
        QVERIFY(writeNote(m_root, u"private/Secret.md"_s, "hidden roadmap milestones"));
        QVERIFY(writeNote(m_root, u"private/other.md"_s, "more roadmap"));
        index();
        // Set after the crawl, so the private notes are in the index and have to be withheld when
        // recall runs.
        m_exclusion = RecallExclusion { { u"private"_s }, false };
        const VaultRecallHits found = QCoro::waitFor(recall().recallFromVault(u"roadmap milestones"_s, false));
        QStringList paths;
        for (const VaultHit &h : found.hits)
            paths.append(h.chunk.path);
        QCOMPARE(paths, QStringList { u"work/plan.md"_s });
        QCOMPARE(found.withheldNotes, 2);
        const VaultNoteRead read = QCoro::waitFor(recall().readVaultNote(u"Secret"_s, false));
        QVERIFY(read.chunks.isEmpty());
        // The answer repeats the name as asked. Returning private/Secret.md here would reveal that
        // the note exists and where.
        QCOMPARE(read.path, u"Secret"_s);
        // The true argument lifts the exclusion, which shows that the empty result above came from
        // it and not from a failed lookup.
        const VaultNoteRead unrestricted = QCoro::waitFor(recall().readVaultNote(u"Secret"_s, true));
        QCOMPARE(unrestricted.path, u"private/Secret.md"_s);
        QCOMPARE(unrestricted.chunks.size(), 1);
    }

    void misspellingsAreCorrectedOnlyWhenFew_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("two misspelled") << u"tomatoe gardn"_s << true;
        // Holds the same two misspellings as the first row plus five more. The stub below would
        // still return a correction for it, so the missing one shows that the number of unknown
        // words decides.
        QTest::newRow("seven misspelled") << u"tomatoe gardn abcde bcdef cdefg defgh efghi"_s << false;
        QTest::newRow("all accepted") << u"wonderful"_s << false;
    }
    void misspellingsAreCorrectedOnlyWhenFew()
    {
        QFETCH(QString, query);
        QFETCH(bool, corrected);
        seedTopics();
        // Returning true means the word is accepted; every other word counts as misspelled.
        m_spelling.spellCheckWord = [](const QString &word) { return word == u"wonderful"_s; };
        m_spelling.correct = [](const QString &q, const QSet<QString> &known, const QSet<QString> &)
            -> std::optional<VaultSpellingCorrection> {
            // "tomato" is known only if the words of the indexed notes are passed in, in lower
            // case, so the corrected row also checks that vocabulary.
            if (!known.contains(u"tomato"_s))
                return std::nullopt;
            QString fixed = q;
            fixed.replace(u"tomatoe"_s, u"tomato"_s).replace(u"gardn"_s, u"garden"_s);
            return VaultSpellingCorrection { q, fixed, { { u"tomatoe"_s, u"tomato"_s }, { u"gardn"_s, u"garden"_s } } };
        };
        const VaultRecallOutcome outcome = QCoro::waitFor(recall().recallForTurn(query, 6000, false, {}));
        QCOMPARE(outcome.correction.has_value(), corrected);
        if (corrected) {
            QCOMPARE(outcome.correction->corrected, u"tomato garden"_s);
            QCOMPARE(outcome.kind, VaultRecallOutcome::Kind::injected);
        }
    }

    void readingNotesByPathAndTitle_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("chunks");
        QTest::newRow("parent path") << u"../x.md"_s << u"../x.md"_s << 0;
        // This file exists in the vault under the same path without the slash, yet the leading
        // slash alone makes the lookup refuse it. Refused and unknown names come back unchanged
        // with no chunks.
        QTest::newRow("absolute") << u"/garden/tomatoes.md"_s << u"/garden/tomatoes.md"_s << 0;
        QTest::newRow("home") << u"~/x.md"_s << u"~/x.md"_s << 0;
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("path") << u"garden/tomatoes.md"_s << u"garden/tomatoes.md"_s << 1;
        // The note's first heading is "Plan", so it is found by its file name, regardless of case.
        QTest::newRow("title") << u"Tomatoes"_s << u"garden/tomatoes.md"_s << 1;
        QTest::newRow("unknown") << u"Nowhere"_s << u"Nowhere"_s << 0;
    }
    void readingNotesByPathAndTitle()
    {
        QFETCH(QString, asked);
        QFETCH(QString, path);
        QFETCH(int, chunks);
        seedTopics();
        const VaultNoteRead read = QCoro::waitFor(recall().readVaultNote(asked, false));
        QCOMPARE(read.path, path);
        QCOMPARE(read.chunks.size(), chunks);
    }

    void searchVaultFiltersByTagWhenAnyCarriesIt()
    {
        seedTopics();
        const QList<VaultHit> tagged = QCoro::waitFor(recall().searchVault(u"invoice guitar"_s, u"music"_s));
        QCOMPARE(tagged.size(), 1);
        QCOMPARE(tagged.first().chunk.path, u"music/guitar.md"_s);
        // No hit carries this tag, so the filter is dropped and both matches come back instead of
        // an empty list.
        const QList<VaultHit> untagged = QCoro::waitFor(recall().searchVault(u"invoice guitar"_s, u"nothing"_s));
        QCOMPARE(untagged.size(), 2);
    }

    void overviewAndDisconnectedVault()
    {
        seedTopics();
        const VaultMap map = QCoro::waitFor(recall().vaultOverview());
        // Five topic notes and six fillers make 11; filler is the largest folder and is listed
        // first.
        QCOMPARE(map.stats.noteCount, 11);
        QCOMPARE(map.stats.folders.first(), (VaultStats::Entry { u"filler"_s, 6 }));
        m_vault->disconnect();
        // The index still holds all the notes, so it is the disconnected vault that empties the
        // overview and stops recall.
        QCOMPARE(QCoro::waitFor(recall().vaultOverview()), VaultMap {});
        QCOMPARE(QCoro::waitFor(recall().recallForTurn(u"tomato garden"_s, 6000, false, {})).kind,
            VaultRecallOutcome::Kind::none);
    }

private:
    // Each topic has words of its own, so a query such as "invoice guitar" matches exactly two
    // notes. Several tests depend on these words, tags and counts.
    void seedTopics()
    {
        QVERIFY(writeNote(m_root, u"garden/tomatoes.md"_s,
            "---\ntags: [garden]\n---\n# Plan\n## Beds\nTomato beds get the sunny corner of the garden this year."));
        QVERIFY(writeNote(m_root, u"garden/soil.md"_s, "Compost seedling harvest"));
        QVERIFY(writeNote(m_root, u"money/invoice.md"_s, "Invoice ledger for the budget"));
        QVERIFY(writeNote(m_root, u"music/guitar.md"_s, "---\ntags: [music]\n---\nGuitar chord melody practice"));
        QVERIFY(writeNote(m_root, u"travel.md"_s, "Flight airport passport luggage"));
        // Filler notes so the vectors have a spread to stand out from.
        for (int i = 0; i < 6; ++i)
            QVERIFY(writeNote(m_root, u"filler/f%1.md"_s.arg(i), i % 2 ? "sleep dream pillow" : "recipe oven flour"));
        index();
    }
    // Call this after the notes are written. The database lies beside the vault folder, not inside
    // it, so the crawl does not come across it.
    void index()
    {
        m_index = std::make_unique<ObsidianIndex>(m_dir->filePath(u"index.sqlite3"_s));
        m_vault = std::make_unique<ObsidianVault>();
        m_vault->connectTo(m_root);
        QVERIFY(ObsidianIndexer::crawl(*m_index, m_root, false, true, {}).listed);
    }
    // Built on first use because *m_vault exists only after index() has run.
    VaultRecall &recall()
    {
        if (!m_recall) {
            // The index and the exclusion are read through callbacks, so a test can change
            // m_exclusion after this object is built.
            m_recall = std::make_unique<VaultRecall>(*m_vault, [this]() -> ObsidianIndex & { return *m_index; },
                m_spelling, [this] { return m_exclusion; }, [] { return now; });
        }
        // Spelling is handed over as a value, unlike the exclusion, so it is set again on every
        // call to pick up a test's changes.
        m_recall->setSpelling(m_spelling);
        return *m_recall;
    }

    // Members are destroyed in reverse order, so this folder outlasts the index, vault and recall
    // even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<ObsidianIndex> m_index;
    std::unique_ptr<ObsidianVault> m_vault;
    std::unique_ptr<VaultRecall> m_recall;
    RecallExclusion m_exclusion;
    VaultSpelling m_spelling;
};

QTEST_GUILESS_MAIN(VaultRecallTest)
#include "vaultrecalltest.moc"

// The folder vote of automatic filing and the tags it suggests.
#include "vault/notes/VaultAutoFiler.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Feeds hand-made search hits to the static functions of VaultAutoFiler and compares what comes
// back. Hits of one note are first merged into a voter, voters then decide a folder, and the same
// voters supply the tag counts from which suggestions are drawn. The table test covers the folder
// decision and its rationale text; the two plain tests cover merging and tags. Nothing touches the
// disk, so a path here is just text and no vault has to exist.
Q_DECLARE_METATYPE(QList<VaultHit>)

namespace {

// The title is the last path segment up to its first dot, so "Projects/a.md" gives "a". The other
// fields of the chunk keep their defaults.
VaultHit hit(const QString &path, double score, QStringList tags = {})
{
    VaultHit h;
    h.chunk.path = path;
    h.chunk.title = path.section(u'/', -1).section(u'.', 0, 0);
    h.chunk.tags = std::move(tags);
    h.score = score;
    return h;
}

// Serves both as the fallback handed to choose() and as the expected result when no folder wins.
const NoteDestination daily { NoteDestination::Kind::dailyNote, {}, {} };

} // namespace

class VaultAutoFilerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void votesForAFolder_data()
    {
        QTest::addColumn<QList<VaultHit>>("hits");
        QTest::addColumn<int>("indexed");
        QTest::addColumn<QString>("winner"); // null: the fallback
        QTest::addColumn<QString>("rationale");
        QTest::newRow("no hits") << QList<VaultHit>() << 30 << QString() << QString();
        QTest::newRow("no weight") << QList<VaultHit> { hit(u"P/a.md"_s, 0), hit(u"P/b.md"_s, -1) } << 30 << QString()
                                   << QString();
        QTest::newRow("small vault, one voter") << QList<VaultHit> { hit(u"Projects/a.md"_s, 0.3) } << 30
                                                << u"Projects"_s << u"1 similar note in Projects"_s;
        // A score of 5 shows that weight alone can't carry a large vault: a single voter is too
        // few there, while the row above wins with 0.3 at 30 indexed notes.
        QTest::newRow("large vault, one voter never wins") << QList<VaultHit> { hit(u"Projects/a.md"_s, 5) } << 500
                                                           << QString() << QString();
        QTest::newRow("empty index is large") << QList<VaultHit> { hit(u"Projects/a.md"_s, 5) } << 0 << QString()
                                              << QString();
        QTest::newRow("large vault, two voters")
            << QList<VaultHit> { hit(u"Projects/a.md"_s, 0.6), hit(u"Projects/b.md"_s, 0.3), hit(u"Inbox/c.md"_s, 0.2) }
            << 500 << u"Projects"_s << u"2 similar notes in Projects"_s;
        // P holds 0.5 of a total of 1.0, exactly half, and loses. In the two-voter row above,
        // Projects holds 0.9 of 1.1, about 82 percent, and wins.
        QTest::newRow("half is not enough")
            << QList<VaultHit> { hit(u"P/a.md"_s, 0.25), hit(u"P/b.md"_s, 0.25), hit(u"Q/c.md"_s, 0.25),
                   hit(u"Q/d.md"_s, 0.25) }
            << 500 << QString() << QString();
        QTest::newRow("small tie goes to the first name")
            << QList<VaultHit> { hit(u"Zeta/a.md"_s, 0.5), hit(u"Alpha/b.md"_s, 0.5) } << 10 << u"Alpha"_s
            << u"1 similar note in Alpha"_s;
        QTest::newRow("daily folder never wins")
            << QList<VaultHit> { hit(u"Journal/Daily/a.md"_s, 1), hit(u"Journal/Daily/2025/b.md"_s, 1) } << 10
            << QString() << QString();
        QTest::newRow("root wins") << QList<VaultHit> { hit(u"a.md"_s, 1) } << 10 << u""_s
                                   << u"1 similar note in your vault root"_s;
        QTest::newRow("one note's best hit counts once")
            << QList<VaultHit> { hit(u"P/a.md"_s, 0.2), hit(u"P/a.md"_s, 0.7), hit(u"Q/b.md"_s, 0.6) } << 10
            << u"P"_s << u"1 similar note in P"_s;
    }
    void votesForAFolder()
    {
        QFETCH(QList<VaultHit>, hits);
        QFETCH(int, indexed);
        QFETCH(QString, winner);
        QFETCH(QString, rationale);
        // The excluded folder is written with stray spaces and slashes, so the daily row passes
        // only if choose() normalises it before comparing.
        const auto choice = VaultAutoFiler::choose(hits, {}, daily, { u" /Journal/Daily/ "_s }, indexed);
        // Must be isNull(), not isEmpty(): the vault root is a winner whose path is empty but not
        // null.
        if (winner.isNull()) {
            QCOMPARE(choice.destination, daily);
            QVERIFY(choice.supportingTitles.isEmpty());
        } else {
            QCOMPARE(choice.destination, (NoteDestination { NoteDestination::Kind::folder, winner, {} }));
        }
        QCOMPARE(VaultAutoFiler::rationale(choice.destination, choice.supportingTitles).value_or(QString()), rationale);
    }

    void mergesHitsOfOneNote()
    {
        // The merged voter takes the score and the tags of its best hit, 0.7 with b and z. The tag
        // c of the 0.4 hit is not added.
        const auto voters = VaultAutoFiler::voters({ hit(u"P/a.md"_s, 0.2, { u"z"_s }),
            hit(u"P/a.md"_s, 0.7, { u"b"_s, u"z"_s }), hit(u"P/a.md"_s, 0.4, { u"c"_s }) });
        QCOMPARE(voters.size(), 1);
        QCOMPARE(voters.first().weight, 0.7);
        QCOMPARE(voters.first().tags, (QStringList { u"b"_s, u"z"_s }));
        QList<VaultHit> many;
        // Scores rise from 0 to 19, so the strongest note comes last in the input and has to come
        // first among the twelve kept.
        for (int i = 0; i < 20; ++i)
            many.append(hit(u"F/n%1.md"_s.arg(i), i));
        const auto kept = VaultAutoFiler::voters(many);
        QCOMPARE(kept.size(), 12);
        QCOMPARE(kept.first().weight, 19.0);
    }

    void suggestsTheVaultsTags()
    {
        // The counts are project/alpha 2, shared 2, other 1 and old/alpha 1. "Alpha" therefore
        // becomes project/alpha rather than old/alpha, and shared joins it, while other, carried
        // by one voter, does not.
        const auto counts = VaultAutoFiler::tagCounts(VaultAutoFiler::voters({ hit(u"a.md"_s, 1, { u"project/alpha"_s, u"shared"_s }),
            hit(u"b.md"_s, 1, { u"project/alpha"_s, u"shared"_s, u"other"_s }), hit(u"c.md"_s, 1, { u"old/alpha"_s }) }));
        QCOMPARE(VaultAutoFiler::suggestedTags({ u"Alpha"_s }, counts),
            (QStringList { u"project/alpha"_s, u"shared"_s }));
        // None of these tags is in the counts, yet they are kept as given, cut to the first five.
        const QStringList seven { u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s, u"t5"_s, u"t6"_s, u"t7"_s };
        QCOMPARE(VaultAutoFiler::suggestedTags(seven, counts), seven.first(5));
        // A voter in an excluded folder still counts for the tags.
        const auto choice = VaultAutoFiler::choose({ hit(u"Daily/a.md"_s, 1, { u"x"_s }), hit(u"Daily/b.md"_s, 1, { u"x"_s }) },
            {}, daily, { u"Daily"_s }, 10);
        QCOMPARE(choice.tags, QStringList { u"x"_s });
        QCOMPARE(choice.destination, daily);
    }
};

QTEST_GUILESS_MAIN(VaultAutoFilerTest)
#include "vaultautofilertest.moc"

// The organized note's text line by line, its value forms, and the duplicate and conflict matching
// of a new item against existing notes.
#include "organizer/OrganizedNoteLogic.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace OrganizedNoteLogic;

namespace {

template <typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

NoteContent workedExample()
{
    MemoryRecordLogic::Record record;
    record.version = 1;
    record.key = u"ana_prefers_morning_standups"_s;
    record.subject = u"Ana"_s;
    record.predicate = MemoryRecordLogic::Predicate::prefers;
    record.object = u"morning standups at 9:00"_s;
    record.aliases = { u"Ana's standup time"_s };
    record.evidence = { { u"c-41"_s, 3, u"Ana said: keep standup at 9:00 sharp"_s } };
    record.relationships = { { u"team_planning_block"_s, MemoryRecordLogic::LinkKind::supports,
        { u"c-41"_s, 4, u"The planning block starts at 9:30"_s } } };
    record.updatedAt = MemoryTime::fromDateTime(utc(2026, 3, 2, 12, 0, 0));
    record.extractor = u"sample-extractor"_s;
    NoteContent content;
    content.title = u"Ana prefers morning standups"_s;
    content.summary = u"Ana wants the daily standup at 9:00, before the planning block."_s;
    content.category = MemoryCategory::preference;
    content.workspaceName = u"Work"_s;
    content.tags = { u"Team rituals"_s, u"#standup"_s };
    content.links = { u"Team planning block"_s };
    content.memoryKey = record.key;
    content.sourceApp = u"Notes"_s;
    content.occurredAt = utc(2026, 3, 2, 8, 40, 0);
    content.record = record;
    content.relationshipTargets = { { u"team_planning_block"_s, u"Team planning block"_s } };
    return content;
}

ExistingNote note(const QString &path, const QString &title, const QString &summary,
    std::optional<QString> key = std::nullopt)
{
    return { path, title, summary, std::move(key), std::nullopt };
}

/// A summary of `shared` words common to both and `own` words of its own.
QString words(const QString &prefix, int from, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(from + i));
    return list.join(u' ');
}

} // namespace

class OrganizedNoteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExampleLines()
    {
        const NoteContent content = workedExample();
        const QString text = noteMarkdown(content, utc(2026, 3, 4, 10, 5, 9));
        QVERIFY(text.endsWith(u"Filed by Quorvel into Work\n"_s));
        const QStringList expected { u"---"_s, u"title: Ana prefers morning standups"_s, u"category: preference"_s,
            u"workspace: Work"_s, u"created: 2026-03-04T10:05:09Z"_s, u"occurred: 2026-03-02T08:40:00Z"_s,
            u"source-app: Notes"_s, u"quorvel-key: ana_prefers_morning_standups"_s,
            u"tags: [team-rituals, standup, preference]"_s, u"source: quorvel"_s, u"record-version: 1"_s,
            u"subject: Ana"_s, u"predicate: prefers"_s, u"object: \"morning standups at 9:00\""_s,
            u"aliases: [Ana's standup time]"_s, u"---"_s, QString(), u"# Ana prefers morning standups"_s, QString(),
            u"Ana wants the daily standup at 9:00, before the planning block."_s, QString(), u"## Context"_s,
            u"- Captured from Notes"_s, u"- Dated 2026-03-02 in the source"_s, QString(), u"## Related"_s,
            u"Related: [[Team planning block]]"_s, QString(), MemoryRecordLogic::organizedRecordBlock(*content.record),
            QString(), u"Search terms: Ana's standup time"_s, QString(), u"## Relationships"_s,
            u"- Supports: [[Team planning block]]"_s, u"  - Evidence: The planning block starts at 9:30"_s, QString(),
            u"## Evidence"_s, u"- Ana said: keep standup at 9:00 sharp"_s, u"  - Conversation `c-41`, message 4"_s,
            QString(), u"Record `ana_prefers_morning_standups` \u00B7 Extracted 2026-03-02 \u00B7 sample-extractor"_s,
            QString(), u"## History"_s, u"- 2026-03-04 \u2014 Filed by Quorvel into Work"_s, QString() };
        QCOMPARE(text.split(u'\n'), expected);
    }

    void takeawayAndEdges()
    {
        NoteContent content;
        content.title = u"\n  \n"_s;
        content.workspaceName = u"-Inbox"_s;
        content.category = MemoryCategory::decision;
        content.filingReason = QString();
        content.sourceEvidence = QList<MemoryRecordLogic::Evidence> { { u"c"_s, 0, u"use *bold* _x_ \\ #1"_s } };
        // A local time two hours ahead of UTC shows the UTC day.
        content.occurredAt = QDateTime(QDate(2026, 3, 3), QTime(0, 30), QTimeZone(7200));
        const QStringList lines = noteMarkdown(content, utc(2026, 3, 4, 10, 0, 0)).split(u'\n');
        QCOMPARE(lines.at(1), u"title: \"\""_s);
        QCOMPARE(lines.at(3), u"workspace: \"-Inbox\""_s);
        QCOMPARE(lines.at(5), u"occurred: 2026-03-02T22:30:00Z"_s);
        QCOMPARE(lines.filter(QRegularExpression(u"^quorvel-key"_s)).size(), 0);
        QVERIFY(std::none_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(u"# "_s); }));
        QVERIFY(lines.contains(u"- use \\*bold\\* \\_x\\_ \\\\ \\#1"_s));
        QVERIFY(lines.contains(u"  - Conversation `c`, message 1"_s));
        QVERIFY(lines.contains(u"- 2026-03-04 \u2014 "_s));
    }

    // A value with a line break can never open a second front-matter key.
    void frontMatterValuesStayOnOneLine()
    {
        NoteContent content;
        content.title = u"T"_s;
        content.workspaceName = u"Work\ncategory: person"_s;
        content.sourceApp = u"Mail\r\nquorvel-key: other"_s;
        const QStringList lines = noteMarkdown(content, utc(2026, 1, 1, 0, 0, 0)).split(u'\n');
        const QStringList front = lines.mid(1, lines.indexOf(u"---"_s, 1) - 1);
        QCOMPARE(front.at(2), u"workspace: \"Work category: person\""_s);
        QCOMPARE(front.at(4), u"source-app: \"Mail quorvel-key: other\""_s);
        QCOMPARE(front.filter(QRegularExpression(u"^quorvel-key"_s)).size(), 0);
        QCOMPARE(front.filter(QRegularExpression(u"^category: "_s)).size(), 1);
    }

    void valueForms_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("yaml quote inside") << u"yaml"_s << u"say \"hi\""_s << u"\"say \\\"hi\\\"\""_s;
        QTest::newRow("yaml apostrophe stays bare") << u"yaml"_s << u"Ana's, Bo"_s << u"Ana's, Bo"_s;
        QTest::newRow("yaml hash") << u"yaml"_s << u"a#b"_s << u"\"a#b\""_s;
        QTest::newRow("yaml bang") << u"yaml"_s << u" !x"_s << u"\"!x\""_s;
        QTest::newRow("single line") << u"single"_s << u"  a  b \n\n c\u2028d "_s << u"a  b c d"_s;
        QTest::newRow("tags") << u"tags"_s << u"#Team  Rituals|team rituals|##x"_s << u"team-rituals|x"_s;
        QTest::newRow("links from keys") << u"links"_s << u" acme_deal_2026 |Plan|known_key|  "_s
                                         << u"acme deal 2026|Plan|Known Title"_s;
        QTest::newRow("related of blanks") << u"related"_s << u" | "_s << QString();
    }
    void valueForms()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QString output;
        if (function == u"yaml")
            output = yamlValue(input);
        else if (function == u"single")
            output = singleLine(input);
        else if (function == u"tags")
            output = normalizedTags(input.split(u'|')).join(u'|');
        else if (function == u"links")
            output = resolvedLinks(input.split(u'|'), { { u"known_key"_s, u"Known Title"_s } }).join(u'|');
        else if (function == u"related")
            output = relatedLine(input.split(u'|'));
        QCOMPARE(output, fetched<QString>("output"));
    }

    void relationshipsLeftOut()
    {
        MemoryRecordLogic::Record record = *workedExample().record;
        QVERIFY(!recordSection(record, {}).contains(u"## Relationships"_s));
        QVERIFY(!recordSection(record, { { u"team_planning_block"_s, u"A [b]"_s } }).contains(u"## Relationships"_s));
        record.evidence.clear();
        QVERIFY(recordSection(record, {}).contains(u"## Evidence"_s));
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("basis");
        QTest::newRow("same memory beats more words") << words(u"w"_s, 0, 10) << u"k"_s << u"Notes/key.md"_s
                                                      << u"Quorvel wrote it from the same memory"_s;
        QTest::newRow("same title words") << u"zz yy"_s << QString() << u"Notes/plan.md"_s << u"same title"_s;
        QTest::newRow("exactly 0.62") << words(u"w"_s, 0, 31) + u' ' + words(u"n"_s, 0, 19) << QString()
                                      << u"Notes/b.md"_s << u"62% of the same words"_s;
        QTest::newRow("equal scores by path") << words(u"w"_s, 0, 10) << QString() << u"Notes/a.md"_s
                                              << u"100% of the same words"_s;
        QTest::newRow("nothing alike") << u"completely different text"_s << QString() << QString() << QString();
    }
    void duplicates()
    {
        const QList<ExistingNote> existing { note(u"Notes/b.md"_s, u"B"_s, words(u"w"_s, 0, 31) + u' ' + words(u"o"_s, 0, 0)),
            note(u"Notes/a.md"_s, u"A"_s, words(u"w"_s, 0, 10)), note(u"Notes/key.md"_s, u"K"_s, u"other"_s, u"k"_s),
            note(u"Notes/plan.md"_s, u"The Plan!"_s, u"x"_s) };
        QFETCH(QString, summary);
        QFETCH(QString, key);
        const QString title = QTest::currentDataTag() == QByteArray("same title words") ? u"plan"_s : u"Fresh"_s;
        QList<ExistingNote> list = existing;
        if (QTest::currentDataTag() == QByteArray("equal scores by path"))
            list = { note(u"Notes/b.md"_s, u"B"_s, words(u"w"_s, 0, 10)), note(u"Notes/a.md"_s, u"A"_s, words(u"w"_s, 0, 10)) };
        // Notes with their words split ahead match as notes without.
        for (const QList<ExistingNote> &notes : { list, withWords(list) }) {
            const std::optional<DuplicateMatch> match = findDuplicate(title, summary, key, notes);
            QCOMPARE(match ? match->path : QString(), fetched<QString>("path"));
            QCOMPARE(match ? match->basis : QString(), fetched<QString>("basis"));
        }
    }

    void similarityAndWords()
    {
        QCOMPARE(contentWords(u"The e-mail, don't Café naïve"_s), (QStringList { u"mail"_s, u"don"_s, u"café"_s, u"naïve"_s }));
        QCOMPARE(wordSimilarity(QString(), u"anything here"_s), 0.0);
        QCOMPARE(wordSimilarity(words(u"w"_s, 0, 7) + u' ' + words(u"a"_s, 0, 6), words(u"w"_s, 0, 7) + u' ' + words(u"b"_s, 0, 7)),
            0.35);
    }

    void conflicts_data()
    {
        QTest::addColumn<QString>("newSummary");
        QTest::addColumn<QString>("oldSummary");
        QTest::addColumn<QString>("basis");
        QTest::newRow("changed value") << u"Ana lives in Berlin"_s << u"Ana lives in Paris"_s
                                       << u"\"ana lives\" \u2014 was paris, now berlin"_s;
        QTest::newRow("change phrase") << u"Ana factually lives in Paris suburbs"_s << u"Ana lives in Paris"_s
                                       << u"the new note says \"actually\""_s;
        QTest::newRow("near copy is no conflict") << u"Ana no longer lives in Paris city"_s
                                                  << u"Ana no longer lives in Paris city"_s << QString();
        QTest::newRow("four words differ") << u"Ana lives with cats dogs birds fish"_s
                                           << u"Ana lives with mice rats bugs ants"_s << QString();
    }
    void conflicts()
    {
        const QList<ExistingNote> notes { note(u"Notes/Other.md"_s, u"Other"_s, u"cats and dogs"_s),
            note(u"People/Ana.md"_s, u"Ana"_s, fetched<QString>("oldSummary")) };
        for (const QList<ExistingNote> &list : { notes, withWords(notes) }) {
            const std::optional<ConflictMatch> match
                = findConflict(u"Where Ana lives"_s, fetched<QString>("newSummary"), QString(), list);
            QCOMPARE(match ? match->basis : QString(), fetched<QString>("basis"));
        }
        QVERIFY(!findConflict(u"x"_s, u"actually"_s, QString(), {}));
    }
};

QTEST_GUILESS_MAIN(OrganizedNoteTest)
#include "organizednotetest.moc"

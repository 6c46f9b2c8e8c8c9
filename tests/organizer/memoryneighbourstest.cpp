// The organizer's memory neighbours over terms built once: the same neighbours as matching every
// memory's text again for each item (ties broken by recency, then key), whether the terms were
// built in the call or kept from an earlier one; and the bounded vault recall query of a batch.
#include "organizer/MemoryOrganizer.h"

#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "vault/VaultRecallLogic.h"

#include <QtTest/QTest>

#include <random>

using namespace Qt::StringLiterals;
using WorkspaceRouterLogic::ExtractedItem;

namespace {

/// A few hundred memories over a small vocabulary, so that many share words and scores tie.
MemoryOrganizer::NeighbourInputs memories()
{
    const QStringList words { u"garden"_s, u"gardens"_s, u"beds"_s, u"raised"_s, u"acme"_s, u"postgres"_s,
        u"launch"_s, u"budget"_s, u"vendor"_s, u"meeting"_s, u"tomatoes"_s, u"compost"_s, u"café"_s, u"Ana"_s,
        u"berlin"_s, u"paris"_s, u"deadline"_s, u"review"_s };
    std::mt19937 random(5);
    const auto sentence = [&](int length) {
        QStringList list;
        for (int i = 0; i < length; ++i)
            list.append(words.at(int(random() % words.size())));
        return list.join(u' ');
    };
    MemoryOrganizer::NeighbourInputs inputs;
    for (int i = 0; i < 300; ++i) {
        const QString key = u"memory_"_s + QString::number(i);
        inputs.memories.insert(key, sentence(2 + int(random() % 6)));
        if (i % 3 == 0) {
            MemoryRecordLogic::Record record;
            record.key = key;
            record.title = sentence(2);
            record.summary = sentence(4);
            record.object = sentence(1);
            inputs.records.insert(key, record);
        }
        if (i % 4 == 1)
            inputs.links.insert(key, { u"memory_"_s + QString::number((i * 7) % 300) });
        // Some undated, some written at the same moment.
        if (i % 5 != 0)
            inputs.touched.insert(key, MemoryTime { double(i / 3) });
    }
    return inputs;
}

/// The neighbours as found before: every memory's text matched again for each item.
QList<MemoryGraphLogic::Neighbour> matchedPerItem(
    const MemoryOrganizer::NeighbourInputs &inputs, const QList<ExtractedItem> &items)
{
    QSet<QString> own;
    for (const ExtractedItem &item : items) {
        if (!item.key.isEmpty())
            own.insert(item.key);
    }
    QStringList seeds;
    for (const ExtractedItem &item : items) {
        for (const QString &link : item.links) {
            if (!seeds.contains(link))
                seeds.append(link);
        }
    }
    const QStringList recency = CloudKitManager::byRecency(inputs.memories, inputs.touched);
    for (const ExtractedItem &item : items) {
        for (const QString &key : MemoryRecordLogic::candidateKeys(
                 WorkspaceRouterLogic::searchText(item), inputs.memories, inputs.records, recency, 4)) {
            if (!seeds.contains(key))
                seeds.append(key);
        }
    }
    seeds.removeIf([&own](const QString &key) { return own.contains(key); });
    const QStringList keys = inputs.memories.keys();
    QList<MemoryGraphLogic::Neighbour> result;
    for (const MemoryGraphLogic::Neighbour &n : MemoryGraphLogic::neighbours(seeds,
             MemoryRecordLogic::effectiveLinks(inputs.links, inputs.records, QSet<QString>(keys.begin(), keys.end())),
             2, 12)) {
        if (!own.contains(n.key))
            result.append(n);
    }
    return result;
}

ExtractedItem item(const QString &title, const QString &summary, const QString &key = {}, const QStringList &links = {})
{
    ExtractedItem made;
    made.title = title;
    made.summary = summary;
    made.key = key;
    made.links = links;
    return made;
}

} // namespace

class MemoryNeighboursTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsMatchingEachItemAgain_data()
    {
        QTest::addColumn<QList<ExtractedItem>>("items");
        QTest::newRow("one item") << QList<ExtractedItem> { item(u"Garden beds"_s, u"raised beds for tomatoes"_s) };
        QTest::newRow("stems and case") << QList<ExtractedItem> { item(u"GARDENS"_s, u"Compost, café"_s) };
        QTest::newRow("one shared word") << QList<ExtractedItem> { item(u"Berlin"_s, QString()) };
        QTest::newRow("no known word") << QList<ExtractedItem> { item(u"Quartz"_s, u"nothing stored"_s) };
        QTest::newRow("own key and links") << QList<ExtractedItem> {
            item(u"Acme launch"_s, u"postgres budget"_s, u"memory_4"_s, { u"memory_9"_s, u"memory_10"_s }) };
        QList<ExtractedItem> batch;
        std::mt19937 random(9);
        const QStringList words { u"garden"_s, u"acme"_s, u"vendor"_s, u"paris"_s, u"review"_s, u"deadline"_s,
            u"meeting"_s, u"beds"_s, u"unknown"_s };
        for (int i = 0; i < 24; ++i) {
            QStringList line;
            for (int w = 0; w < 5; ++w)
                line.append(words.at(int(random() % words.size())));
            batch.append(item(line.join(u' '), line.mid(2).join(u' '), i % 6 == 0 ? u"memory_"_s + QString::number(i) : QString()));
        }
        QTest::newRow("a batch") << batch;
    }

    void sameAsMatchingEachItemAgain()
    {
        QFETCH(QList<ExtractedItem>, items);
        const MemoryOrganizer::NeighbourInputs inputs = memories();
        const QList<MemoryGraphLogic::Neighbour> expected = matchedPerItem(inputs, items);

        const MemoryOrganizer::FoundNeighbours built = MemoryOrganizer::neighbourKeys(inputs, items);
        QVERIFY(built.terms);
        QCOMPARE(built.neighbours, expected);

        MemoryOrganizer::NeighbourInputs kept = inputs;
        kept.terms = built.terms;
        const MemoryOrganizer::FoundNeighbours again = MemoryOrganizer::neighbourKeys(kept, items);
        QCOMPARE(again.terms, built.terms);
        QCOMPARE(again.neighbours, expected);
    }

    void candidateKeysOverKeptTermsAreTheSame()
    {
        const MemoryOrganizer::NeighbourInputs inputs = memories();
        const QStringList recency = CloudKitManager::byRecency(inputs.memories, inputs.touched);
        const MemoryRecordLogic::MemoryTerms terms = MemoryRecordLogic::memoryTerms(inputs.memories, inputs.records);
        const QHash<QString, qsizetype> ranks = MemoryRecordLogic::recencyRanks(recency);
        for (const QString &text : { u"garden beds"_s, u"Acme postgres launch budget vendor"_s, u"café paris"_s,
                 u"berlin"_s, u""_s, u"zzz"_s }) {
            for (const qsizetype limit : { qsizetype(1), qsizetype(4), qsizetype(20), qsizetype(500) }) {
                QCOMPARE(MemoryRecordLogic::candidateKeys(text, terms, ranks, limit),
                    MemoryRecordLogic::candidateKeys(text, inputs.memories, inputs.records, recency, limit));
            }
        }
    }

    void aBatchRecallQueryIsBounded()
    {
        // A small batch asks with its texts as they are.
        const QStringList few { u"Garden beds"_s, u"Acme launch budget"_s };
        QCOMPARE(MemoryOrganizer::batchRecallQuery(few), u"Garden beds\nAcme launch budget"_s);

        // 128 items of 40 distinct words each: every item's first word, then the second words, to the bound.
        QStringList texts;
        for (int i = 0; i < 128; ++i) {
            QStringList words;
            for (int w = 0; w < 40; ++w)
                words.append(u"item%1word%2"_s.arg(i).arg(w));
            texts.append(words.join(u' '));
        }
        const QString query = MemoryOrganizer::batchRecallQuery(texts);
        const QStringList terms = VaultRecallLogic::queryTerms(query);
        QCOMPARE(terms.size(), MemoryOrganizer::recallTermLimit);
        QCOMPARE(terms.first(), u"item0word0"_s);
        QCOMPARE(terms.last(), u"item63word0"_s);
        const std::optional<QString> expression = VaultRecallLogic::searchExpression(query);
        QVERIFY(expression);
        QCOMPARE(expression->count(u" OR "_s), MemoryOrganizer::recallTermLimit - 1);

        // Words the items share are taken once; short items give way to longer ones.
        QStringList shared { u"garden"_s, u"garden beds"_s };
        for (int i = 0; i < 80; ++i)
            shared.append(u"garden beds w%1a w%1b"_s.arg(i));
        const QStringList sharedTerms = VaultRecallLogic::queryTerms(MemoryOrganizer::batchRecallQuery(shared));
        QCOMPARE(sharedTerms.size(), MemoryOrganizer::recallTermLimit);
        QCOMPARE(sharedTerms.mid(0, 2), (QStringList { u"garden"_s, u"beds"_s }));
        QCOMPARE(QSet<QString>(sharedTerms.begin(), sharedTerms.end()).size(), sharedTerms.size());
    }
};

QTEST_MAIN(MemoryNeighboursTest)
#include "memoryneighbourstest.moc"

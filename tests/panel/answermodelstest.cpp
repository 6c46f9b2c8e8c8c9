// The answer area's list models: an answer's segments and their roles, streamed text fed in small
// steps ending where a finished parse does, links only for the allowed schemes, the fade of
// streamed text counted in UTF-16 units, and the turn list following the view model.
#include "DocumentContent.h"
#include "MarkdownTestDescribe.h"
#include "support/SeededPieces.h"

#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/StreamingResponseBuffer.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseRenderer.h"
#include "panel/ui/AnswerBlocksModel.h"
#include "panel/ui/AnswerScrollModel.h"
#include "panel/ui/AnswerView.h"
#include "panel/ui/ProseDocument.h"
#include "panel/ui/TurnListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QVariant roleAt(const QAbstractItemModel &model, int row, int role)
{
    return model.data(model.index(row, 0), role);
}

/// Each row as "kind:plain text", the way the views show it.
QStringList rowsOf(const AnswerBlocksModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        rows.append(roleAt(model, r, AnswerBlocksModel::KindRole).toString() + u':'
            + roleAt(model, r, AnswerBlocksModel::PlainTextRole).toString());
    }
    return rows;
}

/// The styled prose of each row (empty for framed rows): its runs and paragraphs, not only its text.
QList<AttributedText> proseRowsOf(const AnswerBlocksModel &model)
{
    QList<AttributedText> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows.append(roleAt(model, r, AnswerBlocksModel::ProseRole).value<AttributedText>());
    return rows;
}

/// Each framed row's cells, for tables (rows of cells joined).
QStringList tableRowsOf(const AnswerBlocksModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant &row : roleAt(model, r, AnswerBlocksModel::TableRowsRole).toList()) {
            for (const QVariant &cell : row.toList())
                cells.append(cell.value<AttributedText>().text());
            cells.append(u"/"_s);
        }
        rows.append(cells.join(u'|'));
    }
    return rows;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<AttributedText>())
        return a.value<AttributedText>() == b.value<AttributedText>();
    if (a.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameValue);
    }
    return a == b;
}

/// What a view holds of a model: every role of every row, read when the row comes and again only for
/// the roles a change announces (all of them when it names none).
class RoleMirror {
public:
    explicit RoleMirror(const QAbstractItemModel &model)
        : m_model(model)
        , m_roles(model.roleNames().keys())
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context, [this](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r)
                m_rows.insert(r, read(r, m_roles));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex &, int first, int last) { m_rows.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] {
            m_rows.clear();
            for (int r = 0; r < m_model.rowCount(); ++r)
                m_rows.append(read(r, m_roles));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    const QMap<int, QVariant> fresh = read(r, roles.isEmpty() ? m_roles : roles);
                    for (auto it = fresh.begin(); it != fresh.end(); ++it)
                        m_rows[r][it.key()] = it.value();
                }
            });
    }

    /// The roles whose held value differs from the model's now, as "row:role".
    [[nodiscard]] QStringList stale() const
    {
        QStringList out;
        if (m_rows.size() != m_model.rowCount())
            out.append(u"rows"_s);
        for (int r = 0; r < std::min<int>(int(m_rows.size()), m_model.rowCount()); ++r) {
            const QMap<int, QVariant> now = read(r, m_roles);
            for (const int role : m_roles) {
                if (!sameValue(m_rows.at(r).value(role), now.value(role)))
                    out.append(QString::number(r) + u':' + QString::fromUtf8(m_model.roleNames().value(role)));
            }
        }
        return out;
    }

private:
    [[nodiscard]] QMap<int, QVariant> read(int row, const QList<int> &roles) const
    {
        QMap<int, QVariant> values;
        for (const int role : roles)
            values.insert(role, m_model.data(m_model.index(row, 0), role));
        return values;
    }

    const QAbstractItemModel &m_model;
    QList<int> m_roles;
    QObject m_context;
    QList<QMap<int, QVariant>> m_rows;
};

QStringList segmentsOf(const QList<ProseSegment> &segments)
{
    QStringList out;
    for (const ProseSegment &s : segments)
        out.append(describe(s.blocks));
    return out;
}

const QString finishedAnswer = u"# Plan\n\nFirst **read** the `docs`:\n\n- one\n- two\n\n```py\nprint(1)\n```\n\n"
                               "| a | b | c |\n|---|---|---|\n| 1 | 2 |\n\nDone."_s;


} // namespace

class AnswerModelsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void init()
    {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
    }

    void finishedAnswerRows()
    {
        AnswerBlocksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy displayChanges(&model, &AnswerBlocksModel::textChanged);
        model.setText(finishedAnswer);
        QCOMPARE(displayChanges.size(), 1);
        QCOMPARE(rowsOf(model),
            QStringList({ u"prose:Plan\nFirst read the docs:\n\u2022\tone\n\u2022\ttwo"_s, u"code:print(1)"_s,
                u"table:"_s, u"prose:Done."_s }));
        QCOMPARE(roleAt(model, 1, AnswerBlocksModel::LanguageLabelRole).toString(), u"python"_s);
        QVERIFY(roleAt(model, 1, AnswerBlocksModel::LanguageMonospacedRole).toBool());
        QCOMPARE(roleAt(model, 1, AnswerBlocksModel::CopyTextRole).toString(), u"print(1)"_s);
        QVERIFY(!roleAt(model, 1, AnswerBlocksModel::InsertIsMarkdownRole).toBool());
        QCOMPARE(roleAt(model, 2, AnswerBlocksModel::TableColumnCountRole).toInt(), 3);
        // A short row is padded with an empty cell.
        const QVariantList rows = roleAt(model, 2, AnswerBlocksModel::TableRowsRole).toList();
        QCOMPARE(rows.size(), 1);
        const QVariantList cells = rows.first().toList();
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(1).value<AttributedText>().text(), u"2"_s);
        QCOMPARE(cells.at(2).value<AttributedText>().text(), QString());
        QCOMPARE(model.displayText(), finishedAnswer);

        // Another answer replaces the rows; an empty text leaves none.
        model.setText(u"```email\nHi **Ana**\n```"_s);
        QCOMPARE(rowsOf(model), QStringList({ u"copyable:Hi Ana"_s }));
        QCOMPARE(roleAt(model, 0, AnswerBlocksModel::CopyableLabelRole).toString(), u"EMAIL"_s);
        QCOMPARE(roleAt(model, 0, AnswerBlocksModel::CopyTextRole).toString(), u"Hi **Ana**"_s);
        QVERIFY(roleAt(model, 0, AnswerBlocksModel::InsertIsMarkdownRole).toBool());
        model.setText(QString());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(displayChanges.size(), 3);

        // Made by QML: the text set before the component completes is announced once it is read.
        AnswerBlocksModel declared;
        QSignalSpy declaredChanges(&declared, &AnswerBlocksModel::textChanged);
        declared.classBegin();
        declared.setText(finishedAnswer);
        declared.setSource(nullptr);
        const qsizetype setBeforeCompletion = declaredChanges.size();
        declared.componentComplete();
        QCOMPARE(declaredChanges.size(), setBeforeCompletion + 1);
        QCOMPARE(declared.displayText(), finishedAnswer);
        QCOMPARE(declared.rowCount(), 4);
    }

    // A table's columns are aligned as its delimiter row says; a framed block in quotes knows how many.
    void framedBlocksInQuotesAndAlignedColumns()
    {
        AnswerBlocksModel model;
        model.setText(u"| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |\n\n> > ```sh\n> > make\n> > ```"_s);
        QCOMPARE(rowsOf(model), QStringList({ u"table:"_s, u"code:make"_s }));
        QCOMPARE(roleAt(model, 0, AnswerBlocksModel::TableAlignmentsRole).toStringList(),
            QStringList({ u"left"_s, u"center"_s, u"right"_s, QString() }));
        QCOMPARE(roleAt(model, 0, AnswerBlocksModel::BlockQuoteLevelRole).toInt(), 0);
        QCOMPARE(roleAt(model, 1, AnswerBlocksModel::BlockQuoteLevelRole).toInt(), 2);
    }

    void userTurnRowsPerBlock()
    {
        AnswerBlocksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUser(true);
        // A user's text is shown as typed: no display cleaning of wikilinks.
        model.setText(u"# Ask\n\nWhat is [[Note]]?\n\n```\nx\n```"_s);
        QCOMPARE(rowsOf(model),
            QStringList({ u"heading:Ask"_s, u"gap:"_s, u"paragraph:What is [[Note]]?"_s, u"gap:"_s, u"code:x"_s }));
        QCOMPARE(roleAt(model, 0, AnswerBlocksModel::HeadingLevelRole).toInt(), 1);
    }

    void streamedStepsMatchFreshParses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed answer") << finishedAnswer;
        QTest::newRow("emoji, combining marks and CRLF")
            << u"Caf\u00e9 e\u0301 \U0001F680 ok\r\n\r\n- \U0001F44D\U0001F3FD item\r\n\r\n```\r\ncode \U0001F680\r\n```\r\nend"_s;
        QTest::newRow("links finished late")
            << u"See https://example.com/a and [docs](https://docs.test/x).\n\nMore."_s;
        // The display cleaning drops half-written markers at the end, so the shown text is not always
        // an extension of the one before.
        QTest::newRow("citations and wikilinks")
            << u"Intro \uE200cite\uE202turn0\uE201 text.\n\nSee [[Note#Part|the note]] and [[Other]].\n\n"
               "```\n[[kept]]\n```\nEnd. [[Trailing]]\n\nLast [[x"_s;
    }

    void streamedStepsMatchFreshParses()
    {
        QFETCH(QString, text);
        // What a parse from scratch makes of each prefix, and of the finished text.
        QList<QStringList> expected;
        QList<QStringList> expectedRows;
        for (qsizetype n = 4; n < text.size() + 4; n += 4) {
            MarkdownBlockCaches::reset();
            ProseRendererCaches::reset();
            AnswerBlocksModel fresh;
            fresh.setStreaming(true);
            fresh.setText(text.left(n));
            expected.append(segmentsOf(fresh.segments()));
            expectedRows.append(rowsOf(fresh));
        }
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        AnswerBlocksModel finished;
        finished.setText(text);
        const QStringList finishedRows = rowsOf(finished);
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();

        AnswerBlocksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setStreaming(true);
        qsizetype step = 0;
        for (qsizetype n = 4; n < text.size() + 4; n += 4, ++step) {
            model.setText(text.left(n));
            QCOMPARE(segmentsOf(model.segments()), expected.at(step));
            QCOMPARE(rowsOf(model), expectedRows.at(step));
        }
        // The steps went through the model's block stream, and rows were never thrown away.
        QCOMPARE(model.streamedText(), model.displayText());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 0);

        model.setStreaming(false);
        QCOMPARE(rowsOf(model), finishedRows);

        // Followed from the reveal's buffer, piece by piece, the rows are the same at every step.
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        StreamingResponseBuffer buffer;
        AnswerBlocksModel followed;
        QAbstractItemModelTester followedTester(&followed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        followed.setStreaming(true);
        followed.setSource(&buffer);
        step = 0;
        for (qsizetype n = 4; n < text.size() + 4; n += 4, ++step) {
            buffer.append(text.mid(n - 4, 4));
            QCOMPARE(segmentsOf(followed.segments()), expected.at(step));
            QCOMPARE(rowsOf(followed), expectedRows.at(step));
        }
        QCOMPARE(followed.text(), text);
        QCOMPARE(followed.displayText(), model.displayText());
        QCOMPARE(followed.streamedText(), followed.displayText());
        followed.setStreaming(false);
        QCOMPARE(rowsOf(followed), finishedRows);
    }

    void streamReadsOnlyAppendedText()
    {
        AnswerBlocksModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStreaming(true);
        for (qsizetype n = 1; n <= finishedAnswer.size(); ++n)
            model.setText(finishedAnswer.left(n));
        QCOMPARE(model.streamedText(), finishedAnswer);
        QCOMPARE(model.streamRestarts(), 0);

        // A text that does not continue the one shown (a retried answer) is read again from the start.
        const QString retry = u"# Other\n\nAnother answer."_s;
        model.setText(retry);
        QCOMPARE(model.streamRestarts(), 1);
        QCOMPARE(model.streamedText(), retry);
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        AnswerBlocksModel fresh;
        fresh.setStreaming(true);
        fresh.setText(retry);
        QCOMPARE(rowsOf(model), rowsOf(fresh));
        QCOMPARE(segmentsOf(model.segments()), segmentsOf(fresh.segments()));

        // Followed from a buffer: appended pieces read on, a replaced text is read again from the start,
        // and letting go of the buffer empties the model.
        StreamingResponseBuffer buffer;
        buffer.append(finishedAnswer.left(3));
        AnswerBlocksModel followed;
        QAbstractItemModelTester followedTester(&followed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy hasText(&followed, &AnswerBlocksModel::hasTextChanged);
        followed.setStreaming(true);
        followed.setSource(&buffer);
        for (qsizetype n = 3; n < finishedAnswer.size(); ++n)
            buffer.append(finishedAnswer.mid(n, 1));
        QCOMPARE(followed.streamedText(), finishedAnswer);
        QCOMPARE(followed.streamRestarts(), 0);
        buffer.replace(retry);
        QCOMPARE(followed.streamRestarts(), 1);
        QCOMPARE(rowsOf(followed), rowsOf(fresh));
        QCOMPARE(hasText.size(), 1);
        followed.setSource(nullptr);
        QVERIFY(!followed.hasText());
        QCOMPARE(followed.rowCount(), 0);
    }

    // Models following one buffer each read every piece once; one that lets go of the buffer or is
    // destroyed is no longer called, and one outliving its buffer keeps what it read.
    void followersComeAndGo()
    {
        auto buffer = std::make_unique<StreamingResponseBuffer>();
        auto gone = std::make_unique<AnswerBlocksModel>();
        AnswerBlocksModel kept;
        AnswerBlocksModel leaving;
        for (AnswerBlocksModel *model : { gone.get(), &kept, &leaving }) {
            model->setStreaming(true);
            model->setSource(buffer.get());
        }
        kept.setSource(buffer.get()); // the same source again: still read once
        buffer->append(u"Hello"_s);
        QCOMPARE(gone->streamedText(), u"Hello"_s);
        QCOMPARE(kept.streamedText(), u"Hello"_s);
        QCOMPARE(kept.streamRestarts(), 0);
        leaving.setSource(nullptr);
        gone.reset();
        buffer->append(u" there"_s);
        QCOMPARE(kept.streamedText(), u"Hello there"_s);
        QVERIFY(!leaving.hasText());
        buffer.reset();
        QCOMPARE(kept.source(), nullptr);
        QCOMPARE(kept.text(), u"Hello there"_s);
    }

    // Handed over from the reveal's buffer in pieces of random sizes, an answer shows at every step
    // what one hand-over of the text so far shows: the same segments, rows, styled prose and table
    // cells, and once finished the rows of the finished text. A view that reads again only the roles
    // each change names holds what the model gives.
    void randomPiecesMatchOneHandOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostPiece");
        QStringList words;
        const QStringList vocabulary = { u"plain"_s, u"**strong**"_s, u"*slanted*"_s, u"`code`"_s,
            u"[link](https://example.com/a)"_s, u"https://example.com/b"_s, u"caf\u00e9"_s, u"\U0001F680"_s,
            u"e\u0301"_s, u"a_b"_s, u"<x>"_s, u"\\*"_s, u"~~gone~~"_s, u"**open"_s, u"end."_s };
        SeededPieces pick(7u);
        for (int i = 0; i < 260; ++i)
            words.append(vocabulary.at(qsizetype(pick.next(quint32(vocabulary.size())))));
        const QString longParagraph = words.join(u' ');
        QTest::newRow("mixed answer, pieces up to 3") << finishedAnswer << 3;
        QTest::newRow("mixed answer, pieces up to 19") << finishedAnswer << 19;
        QTest::newRow("one long paragraph") << longParagraph << 7;
        QTest::newRow("long paragraph lines in a list and a quote")
            << (u"- "_s + longParagraph.left(600) + u"\n  "_s + longParagraph.mid(600, 400) + u"\n\n> "_s
                   + longParagraph.mid(1000, 500) + u"\n> more"_s)
            << 11;
        QTest::newRow("long code block")
            << (u"Before:\n\n```cpp\n"_s + QString(u"int value = compute(item, 1); // **not markup** |\n"_s).repeated(30)
                   + u"```\nAfter `done`."_s)
            << 13;
        QTest::newRow("table rows growing")
            << u"| Name | Value |\n|---|:---:|\n| row **one** | 1 |\n| two | a \\| b |\n| three | x | extra | cells |\n| four\n\nAfter."_s
            << 5;
        QTest::newRow("headings, numbered items and breaks")
            << u"# Title grows here\n\n1. first item text\n2. second item **bold** text\n   - nested bullet words\n\n---\n\n## Next\nSetext\n===\nText"_s
            << 4;
        QTest::newRow("emoji, combining marks and CRLF")
            << u"Caf\u00e9 e\u0301 \U0001F680 ok\r\n\r\n- \U0001F44D\U0001F3FD item\r\n\r\n```\r\ncode \U0001F680\r\n```\r\nend"_s << 6;
        QTest::newRow("citations and wikilinks")
            << u"Intro \uE200cite\uE202turn0\uE201 text.\n\nSee [[Note#Part|the note]] and [[Other]].\n\nLast [[x"_s << 5;
        // Delimiter runs that open, close, cross and stay open, between and inside words, with escapes,
        // code spans and links: the growing block's reading changes at almost every step.
        const QStringList emphasisPieces = { u"*"_s, u"**"_s, u"_"_s, u"__"_s, u"***"_s, u"a"_s, u"bc "_s, u" "_s,
            u"`"_s, u"["_s, u"](u)"_s, u"\\"_s, u"~~"_s, u"x_y"_s, u"."_s, u"\u00e9"_s };
        SeededPieces emphasis(20261221u);
        QTest::newRow("emphasis-heavy paragraph") << emphasis.text(emphasisPieces, 400) << 4;
        QTest::newRow("emphasis-heavy list items")
            << (u"- "_s + emphasis.text(emphasisPieces, 120) + u"\n- "_s + emphasis.text(emphasisPieces, 120)) << 3;
        // Markup closing right before plain words, so that a reading settles from the plain characters
        // after its last markup: the settled part must read as the whole text does.
        const QStringList closingPieces = { u"**bold**"_s, u" "_s, u"x "_s, u"word "_s, u"`a b` "_s, u"**a b** "_s,
            u"*a b*"_s, u"_x_"_s, u"[a b](u) "_s, u"(p) "_s, u"\"q\" "_s, u"a*b "_s, u"**"_s, u"\U0001F680 "_s,
            u"e\u0301 "_s };
        SeededPieces closing(20261222u);
        QTest::newRow("markup closing before plain words") << closing.text(closingPieces, 300) << 5;
        // Table rows taking bars in any step (cells begun, closed, blank, past the header's columns), and
        // list items of several depths between them.
        const QStringList tablePieces = { u"|"_s, u" | "_s, u"cell"_s, u" **b** "_s, u"`c`"_s, u"  "_s, u"x"_s,
            u"\n"_s, u"\n| r | s |"_s, u"\n- item "_s, u"\n  - deeper "_s, u"\n1. one "_s, u"||"_s };
        SeededPieces tables(20261223u);
        QString tableText;
        for (int t = 0; t < 6; ++t)
            tableText += u"| A | B | C |\n|---|---|---|\n"_s + tables.text(tablePieces, 40) + u"\n\n"_s;
        QTest::newRow("tables and lists with bars in any step") << tableText << 6;
    }

    void randomPiecesMatchOneHandOver()
    {
        QFETCH(QString, text);
        QFETCH(int, mostPiece);
        QList<qsizetype> cuts;
        SeededPieces random(20261219u + quint32(mostPiece));
        for (qsizetype from = 0; from < text.size(); from = cuts.last())
            cuts.append(random.stepEnd(text, from, quint32(mostPiece)));

        // One hand-over of each prefix, each read by a fresh model from empty caches.
        QList<QStringList> expectedSegments;
        QList<QStringList> expectedRows;
        QList<QList<AttributedText>> expectedProse;
        QList<QStringList> expectedTables;
        for (const qsizetype cut : cuts) {
            MarkdownBlockCaches::reset();
            ProseRendererCaches::reset();
            AnswerBlocksModel fresh;
            fresh.setStreaming(true);
            fresh.setText(text.left(cut));
            expectedSegments.append(segmentsOf(fresh.segments()));
            expectedRows.append(rowsOf(fresh));
            expectedProse.append(proseRowsOf(fresh));
            expectedTables.append(tableRowsOf(fresh));
        }
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        AnswerBlocksModel finished;
        finished.setText(text);
        const QStringList finishedRows = rowsOf(finished);
        const QList<AttributedText> finishedProse = proseRowsOf(finished);
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();

        StreamingResponseBuffer buffer;
        AnswerBlocksModel followed;
        QAbstractItemModelTester tester(&followed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&followed, &QAbstractItemModel::modelReset);
        followed.setStreaming(true);
        followed.setSource(&buffer);
        const RoleMirror view(followed);
        qsizetype from = 0;
        for (qsizetype step = 0; step < cuts.size(); ++step) {
            buffer.append(text.mid(from, cuts.at(step) - from));
            from = cuts.at(step);
            const QByteArray where = "after " + QByteArray::number(from) + " of " + QByteArray::number(text.size());
            QVERIFY2(segmentsOf(followed.segments()) == expectedSegments.at(step), where);
            QCOMPARE(rowsOf(followed), expectedRows.at(step));
            QVERIFY2(proseRowsOf(followed) == expectedProse.at(step), where);
            QCOMPARE(tableRowsOf(followed), expectedTables.at(step));
            QCOMPARE(view.stale(), QStringList());
        }
        QCOMPARE(followed.text(), text);
        QCOMPARE(resets.size(), 0);
        followed.setStreaming(false);
        QCOMPARE(rowsOf(followed), finishedRows);
        QVERIFY(proseRowsOf(followed) == finishedProse);
        QCOMPARE(view.stale(), QStringList());
    }

    void linkSchemes_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"[a](https://x.test/p)"_s << u"https://x.test/p"_s << true;
        QTest::newRow("http") << u"[a](http://x.test)"_s << u"http://x.test"_s << true;
        QTest::newRow("mailto") << u"[a](mailto:ana@x.test)"_s << u"mailto:ana@x.test"_s << true;
        QTest::newRow("vault") << u"[a](obsidian://open?file=N)"_s << u"obsidian://open?file=N"_s << true;
        // A vault link that writes (quoted text can carry one) is shown as text: notes are written
        // through the note card.
        QTest::newRow("vault write")
            << u"[a](obsidian://new?vault=V&name=N&content=C)"_s << u"obsidian://new?vault=V&name=N&content=C"_s << false;
        QTest::newRow("vault daily") << u"[a](obsidian://daily?vault=V)"_s << u"obsidian://daily?vault=V"_s << false;
        QTest::newRow("javascript") << u"[a](javascript:void)"_s << u"javascript:void"_s << false;
        QTest::newRow("file") << u"[a](file:///etc/passwd)"_s << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom scheme") << u"[a](slack://open)"_s << u"slack://open"_s << false;
        QTest::newRow("no scheme") << u"[a](notes/x.md)"_s << u"notes/x.md"_s << false;
    }

    void linkSchemes()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(AnswerView::isOpenableLink(link), opens);
        if (!opens)
            QVERIFY(!AnswerView::openLink(link));

        AnswerBlocksModel model;
        model.setText(u"Read "_s + markdown);
        const auto prose = roleAt(model, 0, AnswerBlocksModel::ProseRole).value<AttributedText>();
        // A link that may not be opened is shown as its text, with no link on it.
        QCOMPARE(prose.text(), u"Read a"_s);
        QCOMPARE(prose.attributesAt(5).link, opens ? link : QString());
        QCOMPARE(prose.attributesAt(5).underline, opens);

        QTextDocument document;
        prose.writeToDocument(&document);
        QTextCursor cursor(&document);
        cursor.setPosition(6);
        QCOMPARE(cursor.charFormat().anchorHref(), opens ? link : QString());
    }

    // A prose document fed every step of a stream in pieces of random sizes holds at each step what
    // one write of that step's prose gives: the same characters, character and line formats. Most
    // steps keep the document's first line (a mark on it survives) rather than writing it again.
    void proseDocumentFollowsRandomPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostPiece");
        QTest::addColumn<bool>("animated");
        const QString lists = u"Intro with **strong** and [a link](https://example.com/x) text.\n\n- one item\n  "
                              "continued *here*\n- two `code`\n   1. nested numbered\n\n> quoted line\n> more "
                              "quoted\n\n## Heading\n\nLast paragraph \U0001F680 caf\u00e9 e\u0301 ~~gone~~ **open"_s;
        QTest::newRow("mixed answer, pieces up to 3") << finishedAnswer << 3 << true;
        QTest::newRow("lists, quotes and headings, pieces up to 5") << lists << 5 << true;
        QTest::newRow("lists, quotes and headings, pieces up to 17, no fades") << lists << 17 << false;
        QTest::newRow("citations and wikilinks")
            << u"Intro \uE200cite\uE202turn0\uE201 text.\n\nSee [[Note#Part|the note]] and [[Other]].\n\nLast [[x"_s
            << 4 << true;
    }

    void proseDocumentFollowsRandomPieces()
    {
        QFETCH(QString, text);
        QFETCH(int, mostPiece);
        QFETCH(bool, animated);
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        StreamingResponseBuffer buffer;
        AnswerBlocksModel model;
        model.setStreaming(true);
        model.setSource(&buffer);
        struct Row {
            QTextDocument document;
            ProseDocument prose;
            AttributedText shown;
        };
        std::vector<std::unique_ptr<Row>> rows;
        SeededPieces random(20261220u + quint32(mostPiece));
        int kept = 0;
        int steps = 0;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype cut = random.stepEnd(text, from, quint32(mostPiece));
            buffer.append(text.mid(from, cut - from));
            from = cut;
            for (int r = 0; r < model.rowCount(); ++r) {
                if (size_t(r) == rows.size()) {
                    rows.push_back(std::make_unique<Row>());
                    rows.back()->prose.setTargetDocument(&rows.back()->document);
                    rows.back()->prose.setAnimated(animated);
                }
                Row &row = *rows.at(size_t(r));
                const AttributedText prose = roleAt(model, r, AnswerBlocksModel::ProseRole).value<AttributedText>();
                const bool changed = prose != row.shown;
                row.prose.setContent(QVariant::fromValue(prose));
                if (changed && !row.shown.isEmpty()) {
                    ++steps;
                    kept += row.document.begin().userState() == 1;
                }
                row.document.begin().setUserState(1);
                row.shown = prose;
                QTextDocument once;
                prose.writeToDocument(&once);
                const QByteArray where = "row " + QByteArray::number(r) + " after " + QByteArray::number(from);
                QVERIFY2(contentOf(row.document) == contentOf(once), where);
            }
        }
        const QByteArray counts = QByteArray::number(kept) + " of " + QByteArray::number(steps);
        QVERIFY2(kept * 2 > steps, counts);
    }

    // Hand-made changes the renderer makes more rarely: images kept or grown, paragraphs that begin,
    // split or change before the changed line, text edited or removed on earlier lines. The updated
    // document equals one write of the new text.
    void documentUpdateMatchesOneWrite_data()
    {
        QTest::addColumn<AttributedText>("shown");
        QTest::addColumn<AttributedText>("next");
        const TextAttributes plain { TextFont::system(17), QColor(Qt::white), std::nullopt, {}, false };
        TextAttributes bold = plain;
        bold.font.weight = 700;
        TextAttributes image = plain;
        image.inlineImage = u"image://mention/ann"_s;
        image.inlineImageSize = QSizeF(40, 18);
        ParagraphStyle spaced;
        spaced.paragraphSpacingBefore = 6;
        spaced.headIndent = 12;
        ParagraphStyle other;
        other.lineSpacing = 4;
        auto text = [](std::initializer_list<std::pair<QString, TextAttributes>> runs) {
            AttributedText t;
            for (const auto &[piece, attributes] : runs)
                t.append(piece, attributes);
            return t;
        };
        auto styled = [](AttributedText t, qsizetype start, const ParagraphStyle &style) {
            t.setTrailingParagraph(start, style);
            return t;
        };
        QTest::newRow("image kept, text after it changes")
            << text({ { u"Hi "_s, plain }, { u"@ann"_s, image }, { u" wor \u258B"_s, plain } })
            << text({ { u"Hi "_s, plain }, { u"@ann"_s, image }, { u" world\nnext \u258B"_s, plain } });
        QTest::newRow("image at the end grows")
            << text({ { u"Hi "_s, plain }, { u"@an"_s, image } })
            << text({ { u"Hi "_s, plain }, { u"@ann"_s, image }, { u"!"_s, bold } });
        QTest::newRow("text changes inside an image")
            << text({ { u"Hi\n"_s, plain }, { u"@ann"_s, image }, { u" x"_s, plain } })
            << text({ { u"Hi\n"_s, plain }, { u"@anna"_s, image }, { u" x"_s, plain } });
        QTest::newRow("the characters under an image change")
            << text({ { u"Hi\n"_s, plain }, { u"@ann"_s, image }, { u" x"_s, plain } })
            << text({ { u"Hi\n"_s, plain }, { u"@abc"_s, image }, { u" x"_s, plain } });
        QTest::newRow("the last paragraph splits at the changed line")
            << styled(text({ { u"one\ntwo"_s, plain } }), 0, spaced)
            << styled(styled(text({ { u"one\ntwo!"_s, plain } }), 0, spaced), 4, spaced);
        QTest::newRow("a paragraph begins on the changed line")
            << text({ { u"one\ntw"_s, plain } })
            << styled(text({ { u"one\ntwo"_s, plain } }), 4, other);
        QTest::newRow("the first line's paragraph changes")
            << styled(text({ { u"one\ntwo"_s, plain } }), 0, spaced)
            << styled(text({ { u"one\ntwo more"_s, plain } }), 0, other);
        QTest::newRow("an earlier line is edited")
            << text({ { u"one "_s, plain }, { u"two"_s, bold }, { u"\nthree"_s, plain } })
            << text({ { u"one "_s, plain }, { u"tw"_s, bold }, { u"o\nthree"_s, plain } });
        QTest::newRow("lines removed")
            << text({ { u"a\nb\n"_s, plain }, { u"c \u258B"_s, bold } }) << text({ { u"a\nb"_s, plain } });
        QTest::newRow("the run at the end changes its attributes")
            << text({ { u"line\nwor"_s, plain } }) << text({ { u"line\n"_s, plain }, { u"word"_s, bold } });
    }

    void documentUpdateMatchesOneWrite()
    {
        QFETCH(AttributedText, shown);
        QFETCH(AttributedText, next);
        QTextDocument document;
        shown.writeToDocument(&document);
        if (!next.updateDocument(&document, shown))
            next.writeToDocument(&document);
        QTextDocument once;
        next.writeToDocument(&once);
        QCOMPARE(document.toPlainText(), once.toPlainText());
        QVERIFY(contentOf(document) == contentOf(once));
    }

    void fadesCountUtf16Units_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("fadeStart");
        QTest::addColumn<int>("fadeLength");

        QTest::newRow("emoji appended") << u"Go"_s << u"Go \U0001F680"_s << 2 << 3;
        QTest::newRow("combining mark appended") << u"Cafe"_s << u"Cafe\u0301!"_s << 4 << 2;
        QTest::newRow("append after a second line") << u"A\nb"_s << u"A\nb\U0001F44D\U0001F3FD"_s << 3 << 4;
        QTest::newRow("long append, no fade") << u"x"_s << u"x"_s + QString(97, u'y') << -1 << 0;
        QTest::newRow("edit in the middle, no fade") << u"abc"_s << u"aXc"_s << -1 << 0;
    }

    void fadesCountUtf16Units()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, fadeStart);
        QFETCH(int, fadeLength);

        QTextDocument document;
        TextAttributes attributes { TextFont::system(17), QColor::fromRgbF(1, 1, 1, 0.8f), std::nullopt, {}, false };
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setContent(QVariant::fromValue(AttributedText(before, attributes)));
        prose.setAnimated(true);
        prose.setContent(QVariant::fromValue(AttributedText(after, attributes)));
        QCOMPARE(document.toPlainText(), after);

        // The faded ranges of every line, in document positions.
        auto fadedRanges = [&] {
            QList<std::pair<int, int>> ranges;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                for (const QTextLayout::FormatRange &r : block.layout()->formats())
                    ranges.append({ block.position() + r.start, r.length });
            }
            return ranges;
        };
        if (fadeStart < 0) {
            QVERIFY(!prose.fading());
            QVERIFY(fadedRanges().isEmpty());
            return;
        }
        QVERIFY(prose.fading());
        const auto ranges = fadedRanges();
        QVERIFY(!ranges.isEmpty());
        QCOMPARE(ranges.first().first, fadeStart);
        int total = 0;
        for (const auto &r : ranges)
            total += r.second;
        QCOMPARE(total, fadeLength);
        // Starts at 35 % of the colour's opacity, and is over after 0.16 s.
        QTextBlock block = document.findBlock(fadeStart);
        const QColor faded = block.layout()->formats().first().format.foreground().color();
        QVERIFY(qAbs(faded.alphaF() - 0.8 * 0.35) < 0.02);
        prose.tickFades(prose.now() + 0.2);
        QVERIFY(!prose.fading());
        QVERIFY(fadedRanges().isEmpty());
    }

    void scrollModelFollowsTheBottom()
    {
        AnswerScrollModel scroll;
        QSignalSpy toBottom(&scroll, &AnswerScrollModel::scrollToBottomRequested);
        scroll.geometryChanged(300, 200, 100, 0);
        QCOMPARE(toBottom.size(), 1); // following: growth keeps the bottom in view
        // A drag more than 80 points up stops following; the movement after the drag still counts.
        scroll.phaseChanged(true, true, false);
        QVERIFY(scroll.isUserScrolling());
        scroll.geometryChanged(300, 200, 10, 0);
        QVERIFY(!scroll.isFollowing());
        scroll.phaseChanged(false, true, false);
        QVERIFY(scroll.isUserScrolling());
        scroll.geometryChanged(600, 200, 10, 0);
        QCOMPARE(toBottom.size(), 1);
        // Back within 80 points: one scroll, following again.
        scroll.geometryChanged(600, 200, 330, 0);
        QVERIFY(scroll.isFollowing());
        QCOMPARE(toBottom.size(), 2);
        scroll.phaseChanged(false, false, false);
        QVERIFY(!scroll.isUserScrolling());
        // A movement started by code is no user scroll.
        scroll.phaseChanged(false, true, false);
        QVERIFY(!scroll.isUserScrolling());

        // A new request of the user resumes following, and scrolls on the next event-loop turn.
        scroll.phaseChanged(true, true, false);
        scroll.geometryChanged(600, 200, 0, 0);
        QVERIFY(!scroll.isFollowing());
        scroll.turnCountChanged(false);
        QCoreApplication::processEvents();
        QCOMPARE(toBottom.size(), 2);
        scroll.turnCountChanged(true);
        QVERIFY(scroll.isFollowing());
        QCOMPARE(toBottom.size(), 2);
        QTRY_COMPARE(toBottom.size(), 3);
    }

    void scrollModelHeight()
    {
        AnswerScrollModel scroll;
        QSignalSpy changed(&scroll, &AnswerScrollModel::measuredHeightChanged);
        QCOMPARE(scroll.responseHeight(), 64.0);
        scroll.heightMeasured(49); // below the floor either way: nothing to report
        scroll.heightMeasured(200);
        QCOMPARE(scroll.measuredHeight(), 0.0); // stored on the next event-loop turn
        QTRY_COMPARE(scroll.measuredHeight(), 200.0);
        QCOMPARE(changed.size(), 1);
        scroll.heightMeasured(200.6);
        scroll.heightMeasured(900);
        QTRY_COMPARE(scroll.responseHeight(), 420.0);
        // Growth past the ceiling reports nothing more.
        scroll.heightMeasured(1200);
        QCoreApplication::processEvents();
        QCOMPARE(scroll.measuredHeight(), 900.0);
        QCOMPARE(changed.size(), 2);
    }

    void turnListFollowsTheViewModel()
    {
        SpotlightViewModel viewModel;
        TurnListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Hi"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"**Hello**"_s) });
        model.setViewModel(&viewModel);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(roleAt(model, 0, TurnListModel::IsUserRole).toBool());
        QCOMPARE(roleAt(model, 1, TurnListModel::ContentRole).toString(), u"**Hello**"_s);
        QVERIFY(!roleAt(model, 0, TurnListModel::IsLastTurnRole).toBool());
        QVERIFY(roleAt(model, 1, TurnListModel::IsLastTurnRole).toBool());
        QVERIFY(!roleAt(model, 1, TurnListModel::ThinkingSecondsRole).isValid());

        // Switching the source away and back.
        model.setViewModel(nullptr);
        QCOMPARE(model.rowCount(), 0);
        model.setViewModel(&viewModel);
        QCOMPARE(model.rowCount(), 2);

        // A restored conversation replaces the rows.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"New"_s) });
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(roleAt(model, 0, TurnListModel::ContentRole).toString(), u"New"_s);
    }
};

QTEST_MAIN(AnswerModelsTest)
#include "answermodelstest.moc"

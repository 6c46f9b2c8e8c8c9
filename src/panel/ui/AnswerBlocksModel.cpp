#include "panel/ui/AnswerBlocksModel.h"

#include "panel/ui/MentionTokenImage.h"

#include "panel/markdown/AssistantDisplayText.h"
#include "panel/markdown/BlockViewLogic.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseRenderer.h"

#include <QtCore/QMetaProperty>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QString kindName(TextBlock::Kind::Case kind)
{
    using C = TextBlock::Kind::Case;
    switch (kind) {
    case C::heading:
        return u"heading"_s;
    case C::paragraph:
        return u"paragraph"_s;
    case C::bullet:
        return u"bullet"_s;
    case C::numbered:
        return u"numbered"_s;
    case C::quote:
        return u"quote"_s;
    case C::code:
        return u"code"_s;
    case C::copyable:
        return u"copyable"_s;
    case C::table:
        return u"table"_s;
    case C::rule:
        return u"rule"_s;
    case C::gap:
        break;
    }
    return u"gap"_s;
}

/// The styled text of a user turn's text block, in the block view's sizes and opacities.
AttributedText userBlockText(const TextBlock::Kind &kind)
{
    using C = TextBlock::Kind::Case;
    switch (kind.kind) {
    case C::heading:
        return inlineMarkdown(kind.text, TextFont::system(kind.level == 1 ? 18 : 16, 600), white(0.94));
    case C::paragraph:
    case C::bullet:
    case C::numbered:
        return inlineMarkdown(kind.text, TextFont::system(16), white(0.9));
    case C::quote:
        return inlineMarkdown(kind.text, TextFont::system(15), white(0.68));
    case C::copyable:
        return inlineMarkdown(kind.text, TextFont::system(15), white(0.88));
    default:
        return {};
    }
}

QVariantList tableCells(const QStringList &row, qsizetype columns, const TextFont &font, const QColor &color)
{
    QVariantList cells;
    cells.reserve(columns);
    for (qsizetype c = 0; c < columns; ++c)
        cells.append(QVariant::fromValue(inlineMarkdown(BlockViewLogic::tableCell(row, c), font, color)));
    return cells;
}

/// Whether `text` begins with `prefix`, unit for unit (memcmp: the long compare of every streaming step).
bool startsWithUnits(QStringView text, QStringView prefix)
{
    return prefix.size() <= text.size()
        && (prefix.isEmpty() || std::memcmp(text.data(), prefix.data(), size_t(prefix.size()) * sizeof(QChar)) == 0);
}

/// Whether the display cleaning leaves `text` as it is (it touches only citation markers and "[[").
bool isPlainForDisplay(QStringView text)
{
    // One pass: a streaming step asks this of every piece.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\uE200' || (c == u'[' && i + 1 < text.size() && text[i + 1] == u'['))
            return false;
    }
    return true;
}

/// Whether two segments draw the same. The leading blocks both take from the same range of the
/// parser's settled store are the same without a look (a growing segment compares only its open end).
bool sameSegment(const ProseSegment &a, const ProseSegment &b)
{
    if (a.kind != b.kind || a.blocks.size() != b.blocks.size())
        return false;
    for (qsizetype i = a.blocks.sharedStorePrefix(b.blocks); i < a.blocks.size(); ++i) {
        if (!(a.blocks.at(i) == b.blocks.at(i)))
            return false;
    }
    return true;
}

/// Whether two segments at one row can differ only in what their text makes: the same kind of row and
/// a first block of the same kind, level, depth, numeral, language, label and table header (the roles
/// read from them are the same).
bool sameFrame(const ProseSegment &a, const ProseSegment &b)
{
    if (a.id != b.id || a.kind != b.kind || a.blocks.isEmpty() || b.blocks.isEmpty())
        return false;
    const TextBlock::Kind &x = a.block().kind;
    const TextBlock::Kind &y = b.block().kind;
    return x.kind == y.kind && x.level == y.level && x.depth == y.depth && x.quoteLevel == y.quoteLevel
        && x.index() == y.index() && x.language() == y.language() && x.label() == y.label()
        && x.table().headers == y.table().headers && x.table().alignments == y.table().alignments;
}

/// The roles made from a row's text, the only ones that change while its frame stays (see sameFrame).
const QList<int> &answerTextRoles()
{
    static const QList<int> roles = { AnswerBlocksModel::ProseRole, AnswerBlocksModel::BodyRole,
        AnswerBlocksModel::BlockTextRole, AnswerBlocksModel::PlainTextRole, AnswerBlocksModel::CopyTextRole,
        AnswerBlocksModel::InsertTextRole, AnswerBlocksModel::TableRowsRole };
    return roles;
}

/// Of those, the ones a row of this kind gives anything but an empty value for (see data()).
const QList<int> &textRolesOf(const ProseSegment &segment)
{
    // (Each list made where it is returned: a step looks at the one it gives, not at all five.)
    using A = AnswerBlocksModel;
    if (segment.kind == ProseSegment::Kind::prose) {
        static const QList<int> prose = { A::ProseRole, A::PlainTextRole };
        return prose;
    }
    switch (segment.block().kind.kind) {
    case TextBlock::Kind::Case::code: {
        static const QList<int> code = { A::BlockTextRole, A::PlainTextRole, A::CopyTextRole, A::InsertTextRole };
        return code;
    }
    case TextBlock::Kind::Case::copyable: {
        static const QList<int> copyable
            = { A::BodyRole, A::BlockTextRole, A::PlainTextRole, A::CopyTextRole, A::InsertTextRole };
        return copyable;
    }
    case TextBlock::Kind::Case::table: {
        static const QList<int> table = { A::TableRowsRole };
        return table;
    }
    default: {
        static const QList<int> text = { A::BodyRole, A::BlockTextRole, A::PlainTextRole };
        return text;
    }
    }
}

} // namespace

AnswerBlocksModel::AnswerBlocksModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

AnswerBlocksModel::~AnswerBlocksModel()
{
    if (auto *buffer = qobject_cast<StreamingResponseBuffer *>(m_source.data()))
        buffer->removeReader(this);
}

void AnswerBlocksModel::classBegin()
{
    m_complete = false;
}

void AnswerBlocksModel::componentComplete()
{
    m_complete = true;
    if (rebuild())
        Q_EMIT textChanged();
}

int AnswerBlocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_segments.size());
}

QHash<int, QByteArray> AnswerBlocksModel::roleNames() const
{
    return {
        { SegmentIdRole, "segmentId" },
        { KindRole, "segmentKind" },
        { ProseRole, "prose" },
        { BodyRole, "body" },
        { BlockTextRole, "blockText" },
        { PlainTextRole, "plainText" },
        { HeadingLevelRole, "headingLevel" },
        { ItemIndexRole, "itemIndex" },
        { LanguageLabelRole, "languageLabel" },
        { LanguageMonospacedRole, "languageMonospaced" },
        { CopyableLabelRole, "copyableLabel" },
        { CopyTextRole, "copyText" },
        { InsertTextRole, "insertText" },
        { InsertIsMarkdownRole, "insertIsMarkdown" },
        { TableColumnCountRole, "tableColumnCount" },
        { TableHeadersRole, "tableHeaders" },
        { TableRowsRole, "tableRows" },
        { BlockDepthRole, "blockDepth" },
        { BlockQuoteLevelRole, "blockQuoteLevel" },
        { TableAlignmentsRole, "tableAlignments" },
    };
}

const AttributedText &AnswerBlocksModel::proseOf(qsizetype row) const
{
    auto &slot = m_prose[row];
    if (!slot)
        slot = proseAttributedText(m_segments.at(row).blocks, m_isStreaming);
    return *slot;
}

QVariant AnswerBlocksModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid));
    const qsizetype row = index.row();
    const ProseSegment &segment = m_segments.at(row);
    const bool isProse = segment.kind == ProseSegment::Kind::prose;
    // (First: what a streaming answer's view reads again at every step.)
    if (role == ProseRole)
        return isProse ? QVariant::fromValue(proseOf(row)) : QVariant::fromValue(AttributedText());
    const TextBlock::Kind &kind = segment.block().kind;
    // (Made for the three roles that read them only: a prose draw asks every row for its prose.)
    const auto actions = [&] { return isProse ? std::nullopt : BlockViewLogic::blockActions(kind); };
    switch (role) {
    case SegmentIdRole:
        return segment.id;
    case KindRole:
        return isProse ? u"prose"_s : kindName(kind.kind);
    case BodyRole:
        if (!isProse && m_isUser) {
            AttributedText body = userBlockText(kind);
            MentionTokenImage::placeChips(body);
            return QVariant::fromValue(body);
        }
        return QVariant::fromValue(isProse ? AttributedText() : userBlockText(kind));
    case BlockTextRole:
        return isProse ? QString() : kind.text;
    case PlainTextRole:
        if (isProse)
            return proseOf(row).text();
        return kind.kind == TextBlock::Kind::Case::code ? kind.text : userBlockText(kind).text();
    case BlockDepthRole:
        return isProse ? 0 : kind.depth;
    case BlockQuoteLevelRole:
        return isProse ? 0 : kind.quoteLevel;
    case TableAlignmentsRole: {
        QStringList alignments;
        if (isProse)
            return alignments;
        const qsizetype columns = BlockViewLogic::tableColumnCount(kind.table());
        for (qsizetype i = 0; i < columns; ++i) {
            const TableAlignment a = i < kind.table().alignments.size() ? kind.table().alignments.at(i) : TableAlignment::none;
            alignments.append(a == TableAlignment::center ? u"center"_s
                    : a == TableAlignment::right          ? u"right"_s
                    : a == TableAlignment::left           ? u"left"_s
                                                          : QString());
        }
        return alignments;
    }
    case HeadingLevelRole:
        return kind.level;
    case ItemIndexRole:
        return kind.index();
    case LanguageLabelRole:
        return BlockViewLogic::codeLanguageLabel(kind.language()).text;
    case LanguageMonospacedRole:
        return BlockViewLogic::codeLanguageLabel(kind.language()).monospaced;
    case CopyableLabelRole:
        return BlockViewLogic::copyableHeaderLabel(kind.label());
    case CopyTextRole:
        if (const auto a = actions())
            return a->copyText;
        return QString();
    case InsertTextRole:
        if (const auto a = actions())
            return a->insertText;
        return QString();
    case InsertIsMarkdownRole: {
        const auto a = actions();
        return a && a->insertIsMarkdown;
    }
    case TableColumnCountRole:
        return isProse ? 0 : int(BlockViewLogic::tableColumnCount(kind.table()));
    case TableHeadersRole:
        return isProse ? QVariantList()
                       : tableCells(kind.table().headers, BlockViewLogic::tableColumnCount(kind.table()),
                           TextFont::system(12, 600), white(0.76));
    case TableRowsRole: {
        QVariantList rows;
        if (isProse)
            return rows;
        const qsizetype columns = BlockViewLogic::tableColumnCount(kind.table());
        const QList<QStringList> &source = kind.table().rows;
        TableRowsMemo &memo = m_tableRows;
        if (memo.columns != columns)
            memo = TableRowsMemo { columns, {}, {} };
        rows.reserve(source.size());
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (i < memo.cells.size() && memo.cells.at(i) == source.at(i))
                rows.append(memo.rows.at(i));
            else
                rows.append(QVariant(tableCells(source.at(i), columns, TextFont::system(12.5), white(0.84))));
        }
        memo.cells = source;
        memo.rows = rows;
        return rows;
    }
    default:
        return {};
    }
}

void AnswerBlocksModel::setText(const QString &text)
{
    if (text == rawText())
        return;
    replaceText(text);
}

void AnswerBlocksModel::holdText()
{
    if (m_textInStream) {
        m_text = m_stream.text();
        m_textInStream = false;
    }
}

void AnswerBlocksModel::replaceText(QString text)
{
    holdText();
    const bool had = hasText();
    if (m_textRebuilt) {
        m_rebuiltText = std::move(m_text);
        m_textRebuilt = false;
    }
    m_text = std::move(text);
    rebuild();
    Q_EMIT textChanged();
    if (had != hasText())
        Q_EMIT hasTextChanged();
}

void AnswerBlocksModel::appendText(QStringView piece)
{
    if (piece.isEmpty())
        return;
    // Reads on from where the block stream is when the last rebuild streamed this very text, shown as
    // it is, and the piece (with the character before it, for a "[[" split between steps) keeps it so.
    const QString &raw = rawText();
    const qsizetype before = raw.size();
    const bool readsOn = m_complete && m_textRebuilt && m_isStreaming && !m_isUser && m_rawIsPlain
        && m_renderedStreaming && m_stream.text().size() == before
        && (before == 0 || raw.back() != u'[' || !piece.startsWith(u'[')) && isPlainForDisplay(piece);
    if (!readsOn) [[unlikely]] {
        replaceWithAppended(piece);
        return;
    }
    // The stream read this very text: it holds it from here on, and the piece appended to it below is
    // the raw text's growth (no second copy to append to).
    if (!m_textInStream) [[unlikely]] {
        m_text = QString();
        m_textInStream = true;
    }
    const bool continues = !m_segments.isEmpty() && !m_grouping.segments().isEmpty();
    // The piece only lengthens one block: the row holding it is the one that changes, in its text
    // alone. Every copy of that row's blocks is let go of first (here, in the grouping and in the
    // renderer's memo), so the block's text grows in place instead of being copied.
    const qsizetype grows
        = continues && m_segments.size() == m_grouping.segments().size() ? m_stream.lengthensBlock(piece) : -1;
    const qsizetype row = grows >= 0 ? m_grouping.segmentOfBlock(grows) : -1;
    if (row >= 0) [[likely]] {
        // (The usual step: kept short, the other one is a call of its own.)
        const qsizetype count = m_segments.size();
        ProseSegment *segments = m_segments.data();
        releaseGrowingProseRun(segments[row].blocks);
        m_prose.data()[row].reset();
        for (qsizetype j = row; j < count; ++j)
            segments[j].blocks.releaseTail();
        m_grouping.release(row);
        const ProseSegment *next = m_grouping.lengthened(m_stream.lengthen(piece)).constData();
        Q_ASSERT(m_stream.lengthenedBlock() == grows);
        for (qsizetype j = row; j < count; ++j)
            segments[j].blocks.adoptTail(next[j].blocks);
        const QModelIndex changed = createIndex(int(row), 0);
        Q_EMIT dataChanged(changed, changed, textRolesOf(segments[row]));
    } else {
        readOnRegrouped(piece, continues);
    }
    Q_EMIT textChanged();
    if (before == 0) [[unlikely]]
        Q_EMIT hasTextChanged();
}

void AnswerBlocksModel::readOnRegrouped(QStringView piece, bool continues)
{
    endGrowingProseRunTrust();
    const QList<ProseSegment> &next = m_grouping.update(m_stream.append(piece));
    applySegments(next, continues ? std::min(m_grouping.keptCount(), m_segments.size()) : 0);
}

void AnswerBlocksModel::replaceWithAppended(QStringView piece)
{
    replaceText(rawText() + piece);
}

void AnswerBlocksModel::setSource(QObject *source)
{
    if (source == m_source)
        return;
    if (auto *buffer = qobject_cast<StreamingResponseBuffer *>(m_source.data()))
        buffer->removeReader(this);
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (auto *buffer = qobject_cast<StreamingResponseBuffer *>(source)) {
        buffer->addReader(this);
    } else if (source) {
        const QMetaObject *meta = source->metaObject();
        const int property = meta->indexOfProperty("text");
        if (property >= 0 && meta->property(property).hasNotifySignal()) {
            connect(source, meta->property(property).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("readSource()")));
        }
    }
    Q_EMIT sourceChanged();
    readSource();
}

void AnswerBlocksModel::readSource()
{
    auto *buffer = qobject_cast<StreamingResponseBuffer *>(m_source.data());
    m_bufferRead = buffer ? buffer->textView().size() : -1;
    setText(m_source ? m_source->property("text").toString() : QString());
}

void AnswerBlocksModel::bufferChanged()
{
    // A reader of a StreamingResponseBuffer source only (see setSource).
    const auto *buffer = static_cast<const StreamingResponseBuffer *>(m_source.data());
    const qsizetype from = buffer->lastAppendStart();
    if (from < 0 || from != m_bufferRead) {
        readSource();
        return;
    }
    const QStringView text = buffer->textView();
    m_bufferRead = text.size();
    appendText(text.sliced(from));
}

void AnswerBlocksModel::setStreaming(bool streaming)
{
    if (streaming == m_isStreaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
    if (rebuild())
        Q_EMIT textChanged();
}

void AnswerBlocksModel::setUser(bool user)
{
    if (user == m_isUser)
        return;
    m_isUser = user;
    Q_EMIT isUserChanged();
    if (rebuild())
        Q_EMIT textChanged();
}

QList<ProseSegment> AnswerBlocksModel::makeSegments(const TextBlockList &blocks) const
{
    if (!m_isUser)
        return proseSegments(blocks);
    // A user turn shows every block on its own row.
    QList<ProseSegment> rows;
    rows.reserve(blocks.size());
    // Text kinds included: a user's bubble draws them with the block view, not as a prose run.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        rows.append(ProseSegment { int(i), ProseSegment::Kind::block, blocks.mid(i, 1) });
    return rows;
}

bool AnswerBlocksModel::updateDisplayText(const QString &previousRaw)
{
    if (m_isUser) {
        m_displayIsRaw = true;
        m_displayText.clear();
        return false;
    }
    // A text that grew from a plain one needs only its new part (and the character before it, for a
    // "[[" split between steps) looked at: while it stays plain, it shows as it is.
    const qsizetype n = previousRaw.size();
    const bool wasPlain = m_rawIsPlain;
    const bool extends = wasPlain && startsWithUnits(m_text, previousRaw);
    m_rawIsPlain = extends ? isPlainForDisplay(QStringView(m_text).sliced(std::max<qsizetype>(0, n - 1)))
                           : isPlainForDisplay(m_text);
    m_displayIsRaw = m_rawIsPlain;
    m_displayText = m_rawIsPlain ? QString() : AssistantDisplayText::cleaned(m_text);
    return extends && m_rawIsPlain;
}

TextBlockList AnswerBlocksModel::streamedBlocks(const QString &previousDisplay, bool extendsPrevious)
{
    const QString &shown = shownText();
    const QString &fed = m_stream.text();
    const qsizetype n = fed.size();
    // The stream read the previous display text, which the new one continues: nothing to compare.
    const bool continues = extendsPrevious && n == previousDisplay.size() && n > 0;
    if (!continues && (n == 0 || !startsWithUnits(shown, fed))) {
        if (n > 0)
            ++m_streamRestarts;
        m_stream.clear();
        return m_stream.append(shown);
    }
    if (n == shown.size())
        return m_stream.append({});
    return m_stream.append(QStringView(shown).sliced(n));
}

bool AnswerBlocksModel::rebuild()
{
    if (!m_complete)
        return false;
    holdText();
    endGrowingProseRunTrust();
    const QString previousRaw = m_textRebuilt ? m_text : std::exchange(m_rebuiltText, QString());
    // What the last rebuild showed: its raw text, unless the cleaning changed it.
    const QString previousDisplay = m_displayIsRaw ? previousRaw : m_displayText;
    m_textRebuilt = true;
    const bool extendsPrevious = updateDisplayText(previousRaw);
    const QString &shown = shownText();
    const bool displayChanged = previousDisplay != shown; // sizes first: cheap while it grows

    QList<ProseSegment> next;
    qsizetype firstChanged = 0;
    const bool streamsAnswer = m_isStreaming && !m_isUser && !shown.isEmpty();
    if (!streamsAnswer)
        m_stream.clear();
    if (shown.isEmpty()) {
        m_grouping.clear();
    } else if (m_isUser) {
        m_grouping.clear();
        next = makeSegments(markdownBlocks(shown, m_isStreaming));
    } else {
        // The leading segments the grouping kept are the rows shown already.
        const bool continues = !m_segments.isEmpty() && !m_grouping.segments().isEmpty();
        next = m_grouping.update(
            streamsAnswer ? streamedBlocks(previousDisplay, extendsPrevious) : markdownBlocks(shown, false));
        firstChanged = continues ? std::min(m_grouping.keptCount(), m_segments.size()) : 0;
    }
    applySegments(next, firstChanged);
    return displayChanged;
}

void AnswerBlocksModel::applySegments(const QList<ProseSegment> &next, qsizetype firstChanged)
{
    const qsizetype common = std::min(m_segments.size(), next.size());
    while (firstChanged < common && sameSegment(m_segments.at(firstChanged), next.at(firstChanged)))
        ++firstChanged;

    const qsizetype oldCount = m_segments.size();
    if (next.size() < oldCount) {
        beginRemoveRows({}, int(next.size()), int(oldCount - 1));
        m_segments.resize(next.size());
        m_prose.resize(next.size());
        endRemoveRows();
    }
    // A change of mode restyles every prose run (finished runs get their detected links).
    const bool modeChanged = m_renderedStreaming != m_isStreaming;
    m_renderedStreaming = m_isStreaming;
    qsizetype from = -1;
    qsizetype to = -1;
    // While the changed rows keep their frames (a growing answer), only their text roles are announced,
    // so that a view reads again what the text makes and nothing else.
    bool textOnly = !modeChanged;
    // The text roles of the changed rows: those of their kind when they are all of one.
    const QList<int> *textRoles = nullptr;
    for (qsizetype i = modeChanged ? 0 : firstChanged; i < common; ++i) {
        // The first segment past the equal ones is known to differ.
        if (modeChanged || i == firstChanged || !sameSegment(m_segments.at(i), next.at(i))) {
            textOnly = textOnly && sameFrame(m_segments.at(i), next.at(i));
            m_segments[i] = next.at(i);
            m_prose[i].reset();
            from = from < 0 ? i : from;
            to = i;
            const QList<int> &roles = textRolesOf(m_segments.at(i));
            textRoles = !textRoles || textRoles == &roles ? &roles : &answerTextRoles();
        }
    }
    if (from >= 0) {
        static const QList<int> allRoles;
        Q_EMIT dataChanged(createIndex(int(from), 0), createIndex(int(to), 0), textOnly ? *textRoles : allRoles);
    }
    if (next.size() > oldCount) {
        beginInsertRows({}, int(oldCount), int(next.size() - 1));
        for (qsizetype i = oldCount; i < next.size(); ++i)
            m_segments.append(next.at(i));
        m_prose.resize(next.size());
        endInsertRows();
    }
}

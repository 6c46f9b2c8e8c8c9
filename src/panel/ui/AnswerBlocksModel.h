// The rows of one turn's text for QML: an answer's segments (prose runs and framed blocks) or a user
// turn's blocks, each with what its view draws.
#pragma once

#include "conversation/StreamingResponseBuffer.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseSegment.h"
#include "platform/text/AttributedText.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// @brief One row per segment of an assistant answer (or per block of a user turn).
///
/// Set `text` (or `source`) and `isStreaming`; while an answer streams, the part of its display text
/// that extends what was shown before goes to the model's own block stream (the text is read again from
/// the start only when it is not an extension), and only the rows that changed are announced (with only
/// the roles their kind fills while their kind and frame stay), so a growing answer redraws its last
/// row. Fed from a StreamingResponseBuffer, the model receives only each appended piece, so a step costs
/// what the piece adds, not what the answer holds; a piece that only lengthens the last block has that
/// block's text grow in place (the model, its grouping and the renderer let go of it first).
class AnswerBlocksModel : public QAbstractListModel, public QQmlParserStatus, private StreamingResponseBuffer::Reader {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The turn's raw text: an answer in Markdown (cleaned for display here), or the user's request.
    /// `textChanged` also announces `displayText`, which changes with it.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The answer is still arriving: parsed incrementally, no detected links.
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setStreaming NOTIFY isStreamingChanged)
    /// A user turn: one row per block, drawn in the bubble.
    Q_PROPERTY(bool isUser READ isUser WRITE setUser NOTIFY isUserChanged)
    /// The text the answer shows and hands to Copy and Insert (the request as typed for a user turn).
    Q_PROPERTY(QString displayText READ displayText NOTIFY textChanged)
    /// What `text` follows while set: a StreamingResponseBuffer (each appended piece handed over alone)
    /// or any object with a notifying `text` property (read whole at each change). Null: `text` as set.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    /// `text` is not empty.
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)

public:
    enum Role {
        SegmentIdRole = Qt::UserRole + 1,
        KindRole, ///< "prose" (answer runs), a block kind ("heading" ... "gap", "code", "copyable", "table")
        ProseRole, ///< prose: the run's AttributedText
        BodyRole, ///< user text kinds and copyable bodies: their AttributedText
        BlockTextRole, ///< the block's text as written (code, copyable body, user text)
        PlainTextRole, ///< the text the row shows, without styles
        HeadingLevelRole,
        ItemIndexRole, ///< numbered: the numeral as written
        LanguageLabelRole, ///< code: "Code" or the language's shown name
        LanguageMonospacedRole,
        CopyableLabelRole, ///< copyable: the header label, in capitals
        CopyTextRole,
        InsertTextRole,
        InsertIsMarkdownRole,
        TableColumnCountRole,
        TableHeadersRole, ///< a list of AttributedText, one per column
        TableRowsRole, ///< a list of rows, each a list of AttributedText of exactly the column count
        BlockDepthRole, ///< framed blocks: how many list items hold the block (the view indents by it)
        BlockQuoteLevelRole, ///< framed blocks: how many quotes hold the block (the view draws a bar for each)
        TableAlignmentsRole, ///< table: per column "left", "center", "right" or "" (as the delimiter row says)
    };
    Q_ENUM(Role)

    explicit AnswerBlocksModel(QObject *parent = nullptr);
    ~AnswerBlocksModel() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    void classBegin() override;
    void componentComplete() override;

    [[nodiscard]] QString text() const { return rawText(); }
    void setText(const QString &text);
    [[nodiscard]] bool isStreaming() const { return m_isStreaming; }
    void setStreaming(bool streaming);
    [[nodiscard]] bool isUser() const { return m_isUser; }
    void setUser(bool user);
    [[nodiscard]] QString displayText() const { return shownText(); }
    [[nodiscard]] QObject *source() const { return m_source; }
    void setSource(QObject *source);
    [[nodiscard]] bool hasText() const { return !rawText().isEmpty(); }
    /// Adds `piece` to the end of `text`: what setText(text() + piece) does, reading only the piece
    /// while the answer streams and its display text is its raw text.
    void appendText(QStringView piece);

    /// The segments shown now (for tests).
    [[nodiscard]] const QList<ProseSegment> &segments() const { return m_segments; }
    /// The display text the block stream has read (for tests; empty when not streaming an answer).
    [[nodiscard]] const QString &streamedText() const { return m_stream.text(); }
    /// How many times the stream was started again from the beginning of the text (for tests).
    [[nodiscard]] int streamRestarts() const { return m_streamRestarts; }

Q_SIGNALS:
    /// `text` or `displayText` changed (once a step, after the rows).
    void textChanged();
    void isStreamingChanged();
    void isUserChanged();
    void sourceChanged();
    void hasTextChanged();

private:
    Q_SLOT void readSource();
    /// Follows the buffer source's change (as its reader): reads on from what was read when the change
    /// appended to it.
    void bufferChanged() override;
    /// Makes `text` the new raw text (the one of the last rebuild kept for the comparison).
    void replaceText(QString text);
    /// appendText's step that the block stream reads on from with the blocks regrouped (`continues`:
    /// rows are shown already); a call of its own, away from the usual step's code.
    [[gnu::noinline]] void readOnRegrouped(QStringView piece, bool continues);
    /// appendText's step that cannot read on: the raw text with `piece` appended is set anew.
    [[gnu::noinline, gnu::cold]] void replaceWithAppended(QStringView piece);
    /// Shows the current text; true when the display text changed.
    bool rebuild();
    /// Shows `next`, announcing the rows from `firstChanged` on that differ from the shown ones.
    void applySegments(const QList<ProseSegment> &next, qsizetype firstChanged);
    /// The raw text: held by the block stream while the model reads on (see m_textInStream).
    [[nodiscard]] const QString &rawText() const { return m_textInStream ? m_stream.text() : m_text; }
    /// Takes the raw text back from the block stream before anything but reading on.
    void holdText();
    /// The display text: the raw text itself while the cleaning leaves it as it is.
    [[nodiscard]] const QString &shownText() const { return m_displayIsRaw ? rawText() : m_displayText; }
    /// The display text of the current raw text; `previousRaw` is the raw text of the last rebuild.
    /// True when the new display text is known to continue the previous one (both plain, appended to).
    bool updateDisplayText(const QString &previousRaw);
    /// The blocks of the display text while an answer streams, through the block stream.
    [[nodiscard]] TextBlockList streamedBlocks(const QString &previousDisplay, bool extendsPrevious);
    [[nodiscard]] QList<ProseSegment> makeSegments(const TextBlockList &blocks) const;
    [[nodiscard]] const AttributedText &proseOf(qsizetype row) const;

    QString m_text;
    /// The raw text is the block stream's text, which reads on from it piece by piece (both the same
    /// while the answer shows as it is written): `m_text` is empty then, so the text is held once.
    bool m_textInStream = false;
    bool m_isStreaming = false;
    bool m_isUser = false;
    bool m_complete = true;
    bool m_renderedStreaming = false;
    /// The cleaned display text when it differs from the raw text (kept apart only then, so that a
    /// growing raw text is never shared and each piece appends in place).
    QString m_displayText;
    bool m_displayIsRaw = true;
    /// The last rebuild read `m_text` as it is; otherwise it read `m_rebuiltText`.
    bool m_textRebuilt = true;
    QString m_rebuiltText;
    /// The raw text of the last rebuild holds nothing the display cleaning would change (no citation
    /// marker, no "[["): then the display text is the raw text itself.
    bool m_rawIsPlain = true;
    QPointer<QObject> m_source;
    /// How much of a buffer source's text the model has read, or -1.
    qsizetype m_bufferRead = -1;
    /// The streaming answer's display text, read step by step.
    MarkdownBlockStream m_stream;
    int m_streamRestarts = 0;
    QList<ProseSegment> m_segments;
    /// Groups an answer's blocks, reusing the settled segments of the previous text.
    ProseSegmentList m_grouping;
    /// The prose runs' styled text, made on first use per row and dropped when the row changes.
    mutable QList<std::optional<AttributedText>> m_prose;
    /// The table rows drawn last, with the cells they were drawn from and their column count: a table
    /// that grows draws again only the rows that changed.
    struct TableRowsMemo {
        qsizetype columns = -1;
        QList<QStringList> cells;
        QVariantList rows;
    };
    mutable TableRowsMemo m_tableRows;
};

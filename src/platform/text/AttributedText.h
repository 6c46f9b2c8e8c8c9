// Styled text for the answer's prose: one string with character runs (font, colours, link, underline)
// and paragraph runs (spacing, indents, tab stops). Positions are UTF-16 units, as in QTextDocument,
// which is what a QML TextEdit shows: `writeToDocument` fills one, so the user can select across a
// whole prose run and links stay clickable.
#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QSizeF>
#include <QSharedData>
#include <QString>

#include <array>
#include <atomic>
#include <optional>

class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

/// @brief A font by design, size, weight and slant; "system" is the proportional UI face.
struct TextFont {
    enum class Design { system, monospaced };
    Design design = Design::system;
    qreal pointSize = 17;
    int weight = 400; ///< QFont::Weight values: 400 regular, 500 medium, 600 semibold, 700 bold
    bool italic = false;

    static TextFont system(qreal size, int weight = 400) { return { Design::system, size, weight, false }; }
    static TextFont monospaced(qreal size, int weight = 400) { return { Design::monospaced, size, weight, false }; }
    /// A stable name of the face, e.g. "Inter-SemiBold" or "JetBrainsMono-MediumItalic".
    [[nodiscard]] QString postScriptName() const;
    [[nodiscard]] QString family() const;

    friend bool operator==(const TextFont &, const TextFont &) = default;
};

/// @brief The character attributes of one run.
struct TextAttributes {
    TextFont font;
    QColor foreground;
    std::optional<QColor> background;
    QString link; ///< empty: no link
    bool underline = false;
    /// Non-empty: the run is drawn as this image (an image address) of `inlineImageSize`, centred on
    /// the line, in place of its characters, which stay the run's text.
    QString inlineImage;
    QSizeF inlineImageSize;
    bool strikethrough = false;

    /// Every member compared; the flags, the font and the strings' sizes first, empty strings without
    /// comparing their characters and equal sizes without the fuzzy compare (a run's attributes are
    /// compared at every append).
    friend bool operator==(const TextAttributes &a, const TextAttributes &b)
    {
        return a.underline == b.underline && a.strikethrough == b.strikethrough && a.font == b.font
            && a.link.size() == b.link.size() && a.inlineImage.size() == b.inlineImage.size()
            && a.foreground == b.foreground && a.background == b.background
            && ((a.inlineImageSize.width() == b.inlineImageSize.width()
                    && a.inlineImageSize.height() == b.inlineImageSize.height())
                || a.inlineImageSize == b.inlineImageSize)
            && (a.link.isEmpty() || a.link == b.link)
            && (a.inlineImage.isEmpty() || a.inlineImage == b.inlineImage);
    }
};

/// @brief Paragraph layout, in points.
struct ParagraphStyle {
    qreal lineSpacing = 0;
    qreal paragraphSpacing = 0;
    qreal paragraphSpacingBefore = 0;
    qreal headIndent = 0;
    qreal firstLineHeadIndent = 0;
    QList<qreal> tabStops; ///< aligned to the start of the text that follows them
    /// Where thin vertical bars stand beside the paragraph, as tall as it (a quote's), from the edge its
    /// text starts at; see AttributedText::paragraphBars.
    QList<qreal> bars;
    /// The paragraph's direction. Right to left, the indents, tab stops and bars count from the right
    /// edge; automatic leaves it to the document (and everything counts from the left).
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

/// @brief An attributed string: text, character runs covering it without gaps, paragraph runs.
/// Implicitly shared as one pointer: a copy (or a QVariant holding one) costs a reference count.
class AttributedText {
public:
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        TextAttributes attributes;
        friend bool operator==(const Run &, const Run &) = default;
    };
    struct ParagraphRun {
        qsizetype start = 0;
        qsizetype length = 0;
        ParagraphStyle style;
        friend bool operator==(const ParagraphRun &, const ParagraphRun &) = default;
    };

    AttributedText() = default;
    AttributedText(const QString &text, const TextAttributes &attributes);

    [[nodiscard]] const QString &text() const { return read().text; }
    [[nodiscard]] qsizetype size() const { return read().text.size(); }
    [[nodiscard]] bool isEmpty() const { return read().text.isEmpty(); }
    [[nodiscard]] const QList<Run> &runs() const { return read().runs; }
    [[nodiscard]] const QList<ParagraphRun> &paragraphs() const { return read().paragraphs; }
    /// The attributes of the character at `pos` (which must be inside the text).
    [[nodiscard]] const TextAttributes &attributesAt(qsizetype pos) const;
    /// The paragraph style at `pos`, if one was set there.
    [[nodiscard]] std::optional<ParagraphStyle> paragraphStyleAt(qsizetype pos) const;

    void append(QStringView text, const TextAttributes &attributes);
    void append(const AttributedText &other);
    /// Appends the characters of `piece` (not its paragraph styles) and a line feed in `lineFeed`, with
    /// `style` over both.
    void appendParagraph(const AttributedText &piece, const TextAttributes &lineFeed, const ParagraphStyle &style);
    /// Sets the paragraph style over the whole text.
    void setParagraphStyle(const ParagraphStyle &style);
    /// Changes the attributes of [start, start+length) with `edit`, splitting runs at the edges.
    template <typename Edit> void editAttributes(qsizetype start, qsizetype length, Edit edit)
    {
        splitAt(start);
        splitAt(start + length);
        Data &d = write(start);
        for (Run &r : d.runs) {
            if (r.start >= start && r.start + r.length <= start + length) {
                edit(r.attributes);
                d.mayHoldImages = d.mayHoldImages || !r.attributes.inlineImage.isEmpty();
            }
        }
        mergeRuns();
    }
    /// Ends the text's last paragraph at its end: the paragraph runs from `start` on are replaced by one
    /// run of `style` over [start, size) (none when that is empty). A paragraph drawn piece by piece
    /// then equals one appended whole and cut before its line feed.
    void setTrailingParagraph(qsizetype start, const ParagraphStyle &style);
    /// Removes the last character (and its run's share of it).
    void chopLast();
    /// Puts `text` in front of the last `tailSize` characters when they and the character before them
    /// are in one run of `attributes`: what cutting them off (see truncate), appending `text` and
    /// appending them again does. False, leaving the text alone, when they are not.
    bool insertBeforeEnd(qsizetype tailSize, QStringView text, const TextAttributes &attributes);
    /// Puts `text` in front of the last `tailSize` characters, into the last run, which must hold them
    /// and the character before them (a caller that put them there knows so, and skips the compare of
    /// insertBeforeEnd); a paragraph run that ends at the end takes `text` in too.
    void insertIntoLastRun(qsizetype tailSize, QStringView text);
    /// Keeps the first `size` characters: the runs and paragraph runs are cut there (in place when the
    /// text is not shared), so what stays equals the text as it was when it had that size.
    void truncate(qsizetype size);

    /// The state of the text: two texts of one state hold the same text (0: an empty one never edited).
    /// Asking for it keeps the state findable by `unchangedSince` after the next edits.
    [[nodiscard]] quint64 revision() const;
    /// How far this text still equals its earlier state `revision` as its recent edits tell: its
    /// characters before that position, their attributes and the paragraph styles over them are that
    /// state's. None when the text did not come from that state by its last few edits (then compare).
    [[nodiscard]] std::optional<qsizetype> unchangedSince(quint64 revision) const;
    /// Whether this text equals `other`, when both are known to agree before `from`: only the rest is
    /// compared.
    [[nodiscard]] bool equalsFrom(const AttributedText &other, qsizetype from) const;
    /// Makes this text equal to `other`, which agrees with it before `from`: only the rest is copied,
    /// and this text keeps data of its own (it never shares `other`'s).
    void assignFrom(const AttributedText &other, qsizetype from);
    /// Readies this text for edits in place while others may still hold it (a view keeps the state it
    /// was shown last until it is shown the next): rather than copying all of it, `spare`, an earlier
    /// state of this text that nobody else holds any more, is brought to this state by copying what
    /// changed since and takes its place, and this text's shared data becomes the spare. A text edited
    /// in place at every step while its holders keep the step before then costs what changed over two
    /// steps, not its length. Nothing to do when nobody else holds this text.
    void prepareInPlaceEdit(AttributedText &spare);

    /// Fills `document` with the text, one text block per line, with its character and block formats.
    void writeToDocument(QTextDocument *document) const;
    /// Brings `document`, which holds `shown` (written by `writeToDocument`), to this text by writing it
    /// again only from where the two differ, so it ends as `writeToDocument` would leave it. A growing
    /// text then costs what it added and its changed tail. `same`: the two are known to agree before
    /// that position (see `unchangedSince`), which is not compared again. False, leaving the document
    /// alone, when they differ from the first line on or a paragraph format before the changed line
    /// differs.
    bool updateDocument(QTextDocument *document, const AttributedText &shown, qsizetype same = 0) const;
    /// The same through `cursor`, on the document that holds `shown` (a caller that keeps one cursor
    /// for its document spares making one at every step); the cursor is left anywhere.
    bool updateDocument(QTextCursor &cursor, const AttributedText &shown, qsizetype same = 0) const;
    /// The step a streamed text mostly takes, at the cost of one insert: when this text is `shown` with
    /// characters put in front of its last characters, inside its last run (no line feed among them or
    /// after them, no image anywhere, the paragraph runs as `insertIntoLastRun` leaves them), puts them
    /// into the document of `cursor`, which holds `shown`, and into `shown` (a text of the caller's
    /// own), so both equal this text. False, touching neither, for any other change. `same` as for
    /// `updateDocument`.
    bool insertIntoDocument(QTextCursor &cursor, AttributedText &shown, qsizetype same) const;

    /// The bars (ParagraphStyle::bars) of a text block written by `writeToDocument`.
    [[nodiscard]] static QList<qreal> paragraphBars(const QTextBlockFormat &format);

    friend bool operator==(const AttributedText &a, const AttributedText &b);

private:
    /// One edit: the state it made and the first position it changed.
    struct Edit {
        quint64 revision = 0;
        qsizetype from = 0;
    };
    static constexpr int keptEdits = 8;
    struct Data : QSharedData {
        Data() = default;
        Data(const Data &other);
        Data &operator=(const Data &) = delete;

        QString text;
        QList<Run> runs;
        QList<ParagraphRun> paragraphs;
        bool mayHoldImages = false; ///< a run with an inline image was added at some time
        quint64 revision = 0;
        /// The last edits, oldest first, and the state before the first of them: a reader that saw
        /// one of those states learns what changed since without comparing.
        quint64 baseRevision = 0;
        std::array<Edit, keptEdits> edits {};
        int editCount = 0;
        /// The current state was asked for: the next edit is kept apart from the last one.
        mutable std::atomic<bool> seen { false };
        friend bool operator==(const Data &a, const Data &b)
        {
            return a.text == b.text && a.runs == b.runs && a.paragraphs == b.paragraphs;
        }
    };
    /// The text's data (an empty one while none was made).
    [[nodiscard]] const Data &read() const;
    /// Whether anything else holds this text's data or any of its parts (an edit would copy them).
    [[nodiscard]] bool isShared() const;
    /// The text's data, made or detached from its other holders for a change that leaves everything
    /// before `from` as it is.
    Data &write(qsizetype from);

    void splitAt(qsizetype pos);
    /// The block format of the line starting at `lineStart`.
    [[nodiscard]] QTextBlockFormat lineFormat(qsizetype lineStart) const;
    /// Writes the runs from `firstRun` on, from text position `from` to `to`, at `cursor`.
    void writeRuns(QTextCursor &cursor, qsizetype firstRun, qsizetype from, qsizetype to) const;
    void mergeRuns();

    QExplicitlySharedDataPointer<Data> m_d; // null: empty
};

Q_DECLARE_TYPEINFO(AttributedText, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(AttributedText)

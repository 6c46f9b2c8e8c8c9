// Inline Markdown of one block's text: strong, emphasised and struck text, inline code, links, images
// (their alternative text, linked to their address), autolinks, backslash escapes and hard line breaks,
// entity and numeric character references, read without any block syntax (line feeds stay). Our own reader, so that it never
// sees the line structure the block parser already took apart.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// @brief One styled piece of inline text.
struct InlineSpan {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    QString link; ///< the destination as written; empty: no link
    bool strikethrough = false;

    friend bool operator==(const InlineSpan &, const InlineSpan &) = default;
};

/// Whether `c` may start something in the inline reader (an escape, code, emphasis, a link or an
/// autolink); text without any of these reads as one plain span.
constexpr bool startsInlineMarkup(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'~':
    case u'[':
    case u']':
    case u'<':
    case u'&':
        return true;
    default:
        return false;
    }
}

/// The text of an entity or numeric character reference at the start of `text` ("&amp;", "&#42;",
/// "&#x2603;"), and how many units it takes; nothing when `text` does not start with one.
std::optional<std::pair<QString, qsizetype>> characterReference(QStringView text);
/// The text named by an HTML entity name without its "&" and ";" ("copy" gives "\u00A9"); empty when it
/// names none.
QStringView namedCharacterReference(QStringView name);
/// `text` with its backslash escapes and character references decoded (a fence's info string).
QString decodeMarkdownText(QStringView text);

/// @brief Whether a run of emphasis or strike-through delimiters may open and may close.
struct DelimiterFlanks {
    bool canOpen = false;
    bool canClose = false;
};
/// The flanking rules for a run of `delimiter`, with `before` and `after` the characters around it
/// (white space or the text's end given as `beforeSpace` / `afterSpace`): a "_" run inside a word
/// neither opens nor closes.
[[nodiscard]] DelimiterFlanks delimiterFlanks(QChar delimiter, QChar before, bool beforeSpace, QChar after, bool afterSpace);

/// The spans of `text`, in order; nothing when the text cannot be read (it holds an unpaired surrogate).
std::optional<QList<InlineSpan>> parseInlineMarkdown(QStringView text);

/// One styled piece of a reading by InlineMarkdownReader: what InlineSpan holds, as views into the text
/// read and the reader's own storage (valid until the reader reads again).
struct InlineSpanView {
    QStringView text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    const QString *link = nullptr; ///< the destination as written; null: no link
    bool strikethrough = false;
};

/// @brief The inline reader with storage kept from reading to reading: its nodes, spans and joined
/// texts are cleared, not freed, so reading a few words again (a streamed block's unsettled end, at
/// every step) costs their characters, not the lists made and let go of. Reads as parseInlineMarkdown.
class InlineMarkdownReader {
public:
    InlineMarkdownReader();
    ~InlineMarkdownReader();
    InlineMarkdownReader(const InlineMarkdownReader &) = delete;
    InlineMarkdownReader &operator=(const InlineMarkdownReader &) = delete;

    /// Reads `text`, which must outlive the spans; false (and no spans) when it cannot be read.
    bool read(QStringView text);
    /// The spans of the last reading, in order.
    [[nodiscard]] const std::vector<InlineSpanView> &spans() const;
    /// Whether the last reading left nothing open that text appended after white space at its end could
    /// still close or complete: no bracket, no delimiter run that may open, no code span opener and no
    /// link destination or title that ran to the end. Such text then reads as the last reading followed
    /// by the reading of what was appended, whatever literal markup characters the reading kept.
    [[nodiscard]] bool leftNothingOpen() const;

private:
    struct Storage;
    std::unique_ptr<Storage> d;
};

/// Whether a link may be opened: http, https, mailto and the vault's "obsidian" links that only
/// show a note or a search ("open", "search"); a vault link that writes ("new", "daily", ...) is
/// not opened, since one click would write into the vault: notes are written through the note card.
bool isOpenableLink(const QString &destination);

/// Whether an "obsidian" link only shows (opens a note or a search) and writes nothing.
bool isShowingVaultLink(const QUrl &url);

/// Where a link shown in the to-do dock came from.
enum class LinkOrigin {
    thirdParty, ///< text written elsewhere: issue and comment bodies, descriptions
    noteSource, ///< a note's stored source link
};

/// Whether a link from `origin` may be opened: http, https and mailto; a note's source also with the
/// other schemes a note may keep (obsidian links that only show, slack, notion). Anything else is
/// shown as text only.
bool isOpenableDockLink(const QString &destination, LinkOrigin origin);

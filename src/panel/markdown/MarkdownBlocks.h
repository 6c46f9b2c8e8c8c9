// The Markdown block parser of the answer area: a flat, line-oriented dialect (headings, paragraphs,
// bullets, numbered items, quotes, fenced code, copyable fences, tables, gaps). Inline markup stays in
// the block text for the renderers. Main thread only: the caches are plain process-wide values.
#pragma once

#include "panel/markdown/TextBlockList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>

/// The two characters appended to a streaming text: a space and U+258B LEFT FIVE EIGHTHS BLOCK.
inline constexpr QStringView streamingCursor = u" \u258B";
/// Whether `text` ends with the streaming cursor.
inline bool endsWithStreamingCursor(QStringView text)
{
    const qsizetype n = text.size();
    return n >= 2 && text[n - 1] == streamingCursor[1] && text[n - 2] == streamingCursor[0];
}

/// The blocks of one turn. Streaming text is always parsed (reusing the blocks settled before: those
/// that end before the last blank line outside code, or before a line no later text can change);
/// finished text is served from a first-in-first-out memo of 256 texts.
TextBlockList markdownBlocks(const QString &text, bool isStreaming);

/// Parses without the finished-text memo (the streaming prefix cache is used in streaming mode).
/// Never empty: a text that yields no block comes back as one paragraph of the normalised text.
TextBlockList parseMarkdownBlocks(const QString &text, bool isStreaming);

struct MarkdownStreamState;

/// @brief One answer as it streams, parsed step by step. It owns the text, which only grows, so a step
/// resumes the line walk where the one before left off (at the last line start whose reading cannot
/// change, with the paragraph or fence open there) and never compares the settled text again. Each
/// result equals `parseMarkdownBlocks(text(), true)`.
class MarkdownBlockStream {
public:
    MarkdownBlockStream();
    ~MarkdownBlockStream();
    MarkdownBlockStream(const MarkdownBlockStream &) = delete;
    MarkdownBlockStream &operator=(const MarkdownBlockStream &) = delete;

    /// Appends `more` and gives the blocks of the whole text.
    TextBlockList append(QStringView more);
    [[nodiscard]] const QString &text() const { return m_text; }
    void clear();

private:
    QString m_text;
    bool m_sawCarriageReturn = false;
    std::unique_ptr<MarkdownStreamState> m_state;
};

/// @brief How a trimmed line outside code reads when it is no fence, table line or blank line: its
/// kind (heading, bullet, numbered, quote or paragraph), where its text starts, a heading's level.
struct ProseLineShape {
    TextBlock::Kind::Case kind = TextBlock::Kind::Case::paragraph;
    qsizetype textStart = 0;
    int level = 0;
    friend bool operator==(const ProseLineShape &, const ProseLineShape &) = default;
};
ProseLineShape proseLineShape(QStringView trimmed);
/// How many leading units of `text` are numerals (by the Unicode numeric property).
qsizetype numeralRunLength(QStringView text);

struct ParsedTable {
    MarkdownTable table;
    qsizetype nextLine = 0; ///< index of the first line after the table
};
/// A table starting at `line`: header row, separator row, at least one body row.
std::optional<ParsedTable> parseTable(qsizetype line, const QList<QStringView> &lines);
/// Appends the body rows from `from` on to `table` (whose headers are set); gives the first line after them.
qsizetype appendTableRows(MarkdownTable &table, qsizetype from, const QList<QStringView> &lines);
/// The trimmed cells of a row, without one outer "|" on each side.
QStringList parseTableRow(QStringView line);
/// At least two cells, each of three or more "-" or ":".
bool isTableSeparatorRow(QStringView line);
/// A `code` block, or a `copyable` one when the fence word is in the label table.
TextBlock::Kind makeCodeBlock(const QString &fenceWord, const QStringList &codeLines);
/// The same with the code lines joined already.
TextBlock::Kind makeCodeBlockFromText(const QString &fenceWord, QString text);
/// The label of a copyable fence word ("email" gives "Email"), or nothing.
std::optional<QString> copyableFenceLabel(const QString &fenceWord);
/// Whether the UTF-8 bytes of `prefix` are the first bytes of `text` (equal texts included).
bool hasUTF8Prefix(QStringView text, QStringView prefix);
/// Removes the Unicode space separators and tabs (not line breaks) at both ends.
QStringView trimWhitespace(QStringView text);

/// Observation and reset of the process-wide caches, for tests and benchmarks.
namespace MarkdownBlockCaches {
void reset();
[[nodiscard]] qsizetype finishedMemoCount();
/// The UTF-16 length of the cached streaming prefix (0 when there is none).
[[nodiscard]] qsizetype streamingPrefixLength();
} // namespace MarkdownBlockCaches

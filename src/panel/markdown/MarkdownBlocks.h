// The Markdown block parser of the answer area. Block structure as CommonMark reads it (quotes and list
// items nest, fenced and indented code, ATX and setext headings, thematic breaks) with GitHub's tables,
// flattened to typed blocks that carry their list depth. Inline markup stays in the block text for the
// renderers. Main thread only: the caches are plain process-wide values.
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

/// The blocks of one turn. Streaming text is always parsed (reading on from the state after the last
/// complete line parsed before, whose closed blocks are reused); finished text is served from a
/// first-in-first-out memo of 256 texts.
TextBlockList markdownBlocks(const QString &text, bool isStreaming);

/// Parses without the finished-text memo (the streaming prefix cache is used in streaming mode).
/// Never empty: a text that yields no block comes back as one paragraph of the normalised text.
TextBlockList parseMarkdownBlocks(const QString &text, bool isStreaming);

struct MarkdownStreamState;

/// @brief One answer as it streams, parsed step by step. It owns the text, which only grows, so a step
/// resumes the line walk where the one before left off (after the last complete line, with the blocks
/// open there) and never compares the settled text again. Once the last line holds a letter (or is code
/// in a fence, or a table row), characters appended to it that only lengthen one block's text are put
/// into the previous result without walking the line again. Each result equals
/// `parseMarkdownBlocks(text(), true)`.
class MarkdownBlockStream {
public:
    MarkdownBlockStream();
    ~MarkdownBlockStream();
    MarkdownBlockStream(const MarkdownBlockStream &) = delete;
    MarkdownBlockStream &operator=(const MarkdownBlockStream &) = delete;

    /// Appends `more` and gives the blocks of the whole text.
    TextBlockList append(QStringView more);
    [[nodiscard]] const QString &text() const { return m_text; }
    /// The block the last append only lengthened (its text grew at its end, or a table's last row did:
    /// its last cell, and the cells that bars in the piece began): the result was the one before with
    /// that block alone changed. -1 otherwise.
    [[nodiscard]] qsizetype lengthenedBlock() const { return m_lengthenedBlock; }
    /// The block that appending `more` would only lengthen, or -1. A caller that lets go of every copy
    /// of that block's text (and of the last result's blocks) before appending has it grow in place.
    [[nodiscard]] qsizetype lengthensBlock(QStringView more) const;
    /// `append(more)` for a piece that `lengthensBlock` has just named (it is not read again for the
    /// line breaks that would end the line). The result is the stream's own, valid until the next change.
    const TextBlockList &lengthen(QStringView more);
    void clear();

private:
    TextBlockList step(QStringView more);
    void appendToText(QStringView more);

    QString m_text;
    qsizetype m_lengthenedBlock = -1;
    std::unique_ptr<MarkdownStreamState> m_state;
};

/// How many leading units of `text` are numerals (by the Unicode numeric property).
qsizetype numeralRunLength(QStringView text);

/// The trimmed cells of a row, without one outer "|" on each side; a bar after a backslash splits no
/// cell and is a bar of its text.
QStringList parseTableRow(QStringView line);
/// The alignment of each column of a delimiter row.
QList<TableAlignment> tableAlignments(QStringView separatorRow);
/// A "|" and at least one cell, each of three or more "-" or ":" with at least one "-".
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
/// The UTF-16 length of the cached streaming prefix: the normalised text up to its last complete line
/// (0 when there is none).
[[nodiscard]] qsizetype streamingPrefixLength();
} // namespace MarkdownBlockCaches

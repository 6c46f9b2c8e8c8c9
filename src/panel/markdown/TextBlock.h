// The block model of a turn's text: a flat list of typed blocks made by the Markdown block parser; list
// nesting is kept as each block's depth.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// @brief How a table column's cells are aligned, as its delimiter row says (":---", ":---:", "---:").
enum class TableAlignment : quint8 { none, left, center, right };

/// @brief A Markdown table: header texts and body rows; every row has as many cells as there are headers.
struct MarkdownTable {
    QStringList headers;
    QList<QStringList> rows;
    /// One per header.
    QList<TableAlignment> alignments;

    friend bool operator==(const MarkdownTable &, const MarkdownTable &) = default;
};

/// @brief One block of a turn's text. `id` is the number of blocks the parser's working list held when
/// the block was appended: unique and ascending within one result, possibly with gaps.
struct TextBlock {
    /// @brief What the block is, with its payload. Only the fields of the case are meaningful. Kept small
    /// (moved and stored by the thousand while an answer is parsed): the members only some cases have
    /// live in one shared, immutable side record.
    struct Kind {
        enum class Case : quint8 { heading, paragraph, bullet, numbered, quote, code, copyable, table, gap, rule };

        Case kind = Case::gap;
        int level = 0; // heading: 1-6
        /// How many list items hold the block: 0 outside lists; a list item's own block counts the items
        /// around it, a paragraph or code block in a top-level item is at 1. The renderers indent by it.
        int depth = 0;
        /// How many quotes hold the block: 0 outside quotes. A `quote` block is a paragraph directly in
        /// its innermost quote (at least 1).
        int quoteLevel = 0;
        /// A GitHub task list item's box: none, or the item starts with "[ ]" or "[x]".
        enum class Task : quint8 { none, open, done };
        Task task = Task::none;
        /// A list item of a loose list (its items are spaced apart as paragraphs); marked in a finished
        /// text's blocks only.
        bool loose = false;
        QString text; // heading, paragraph, bullet, numbered, quote, code, copyable

        /// numbered: the numeral as written
        [[nodiscard]] const QString &index() const;
        /// code: lower-case fence word, absent when there was none
        [[nodiscard]] const std::optional<QString> &language() const;
        /// copyable: display label
        [[nodiscard]] const QString &label() const;
        [[nodiscard]] const MarkdownTable &table() const;
        /// table: its table, to be changed in place while this block alone holds it (a block stream's
        /// growing row); null otherwise.
        [[nodiscard]] MarkdownTable *tableHeldAlone();

        static Kind heading(int level, QString text);
        static Kind paragraph(QString text);
        static Kind bullet(QString text);
        static Kind numbered(QString index, QString text);
        static Kind quote(QString text);
        static Kind code(std::optional<QString> language, QString text);
        static Kind copyable(QString label, QString text);
        static Kind makeTable(MarkdownTable table);
        static Kind gap();
        /// A thematic break ("---", "***", "___").
        static Kind rule();

        [[nodiscard]] bool isGap() const { return kind == Case::gap; }
        /// Code, copyable and table blocks stand in a frame of their own; the rest is prose.
        [[nodiscard]] bool isFramed() const
        {
            return kind == Case::code || kind == Case::copyable || kind == Case::table;
        }

        friend bool operator==(const Kind &a, const Kind &b);

    private:
        struct Extra {
            QString index;
            std::optional<QString> language;
            QString label;
            MarkdownTable table;
            friend bool operator==(const Extra &, const Extra &) = default;
        };
        std::shared_ptr<const Extra> m_extra; // null: every rare member empty
    };

    int id = 0;
    Kind kind;

    friend bool operator==(const TextBlock &, const TextBlock &) = default;
};

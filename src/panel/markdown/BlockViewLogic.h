// What the framed blocks show and hand to their buttons: the code block's language label, the copyable
// block's header, table cells, and the text given to Copy and Insert.
#pragma once

#include "panel/markdown/TextBlock.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace BlockViewLogic {

/// @brief A code block's header label: "Code" in the proportional face, or the language's shown name
/// (lower case) in the monospaced face.
struct LanguageLabel {
    QString text;
    bool monospaced = false;
    friend bool operator==(const LanguageLabel &, const LanguageLabel &) = default;
};

/// The shown name of a fence language ("py" gives "python"); exact, case-sensitive match.
std::optional<QString> codeLanguageDisplayName(const QString &language);
LanguageLabel codeLanguageLabel(const std::optional<QString> &language);
/// A copyable block's header label, in capitals.
QString copyableHeaderLabel(const QString &label);
/// The cell of `row` at `column`: empty past the row's end.
QString tableCell(const QStringList &row, qsizetype column);
/// The number of columns drawn: the number of headers.
qsizetype tableColumnCount(const MarkdownTable &table);

/// @brief What a framed block hands to its Copy and Insert buttons.
struct BlockActions {
    QString copyText; ///< put on the clipboard unchanged (Markdown markers included)
    QString insertText;
    bool insertIsMarkdown = false; ///< the inserter turns Markdown into plain text first
    friend bool operator==(const BlockActions &, const BlockActions &) = default;
};
/// The buttons' text of a code or copyable block; nothing for other kinds.
std::optional<BlockActions> blockActions(const TextBlock::Kind &kind);

} // namespace BlockViewLogic

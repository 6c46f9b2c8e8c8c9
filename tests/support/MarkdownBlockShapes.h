// How the Markdown tests write one parsed block: its kind, its task box, its list depth and its
// quote level in one short word ("h2@0", "b[x]@1", "p@0>2"), so that whole answers compare as lines.
#pragma once

#include "panel/markdown/TextBlock.h"

#include <QtCore/QString>

#include <optional>

namespace MarkdownBlockShapes {

/// The kind's own word: "h<level>", "p", "b", "n", "q", "code[<text, line ends as \n>]",
/// "table<columns>x<rows>", "hr"; none for a gap, which the tests skip.
[[nodiscard]] inline std::optional<QString> kindWord(const TextBlock::Kind &k)
{
    using namespace Qt::StringLiterals;
    using C = TextBlock::Kind::Case;
    switch (k.kind) {
    case C::heading:
        return u"h%1"_s.arg(k.level);
    case C::paragraph:
        return u"p"_s;
    case C::bullet:
        return u"b"_s;
    case C::numbered:
        return u"n"_s;
    case C::quote:
        return u"q"_s;
    case C::code:
    case C::copyable:
        return u"code[%1]"_s.arg(QString(k.text).replace(u'\n', u"\\n"_s));
    case C::table:
        return u"table%1x%2"_s.arg(k.table().headers.size()).arg(k.table().rows.size());
    case C::rule:
        return u"hr"_s;
    case C::gap:
        break;
    }
    return std::nullopt;
}

/// The kind's word with `detail` after it (a test's own reading of the block), the task box
/// ("[x]", "[ ]"), "@<depth>" and ">"<quote level> inside quotes; none for a gap.
[[nodiscard]] inline std::optional<QString> shape(const TextBlock::Kind &k, const QString &detail = {})
{
    using namespace Qt::StringLiterals;
    std::optional<QString> word = kindWord(k);
    if (!word)
        return std::nullopt;
    QString out = *word + detail;
    if (k.task != TextBlock::Kind::Task::none)
        out += k.task == TextBlock::Kind::Task::done ? u"[x]"_s : u"[ ]"_s;
    out += u'@' + QString::number(k.depth);
    if (k.quoteLevel > 0)
        out += u'>' + QString::number(k.quoteLevel);
    return out;
}

} // namespace MarkdownBlockShapes

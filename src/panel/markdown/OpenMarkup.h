// What inline markup a streamed block's words leave open for the text after them, and what of it the
// text after them may reach. A growing block holds words that leave an emphasis, a bracket or a code
// span open apart from what follows them, and reads them again only when what follows may close,
// complete or take in what they left open. Both sides are over-estimated: a kind left out is surely
// not open (or not reached).
#pragma once

#include "base/text/InlineMarkdown.h"

#include <QStringView>

#include <vector>

namespace OpenMarkup {

/// Kinds of open inline markup, as bits of `Kinds`.
enum Kind : quint8 {
    star = 0x01, ///< a "*" run that may open emphasis
    underscore = 0x02, ///< a "_" run that may open emphasis
    tilde = 0x04, ///< a "~" run that may open strike-through
    bracket = 0x08, ///< a "[" or "![" that a later "]" may close
    codeSpan = 0x10, ///< a backtick run without its closer
    linkTail = 0x20, ///< a link's destination or title that ran to the end
};
using Kinds = quint8;

/// What `text`, read on its own as `spans`, may leave open for text after it. `text` starts after
/// white space (or at the block's start) and ends in a space after a non-space.
[[nodiscard]] Kinds leftOpen(QStringView text, const std::vector<InlineSpanView> &spans);
/// What of the markup left open before it `text`, read on its own as `spans`, may close, complete or
/// take in. `text` starts after a space or at the block's start, and runs to the block's end.
[[nodiscard]] Kinds reachedBy(QStringView text, const std::vector<InlineSpanView> &spans);
/// The same for a text not read, from its characters alone.
[[nodiscard]] Kinds reachedByUnread(QStringView text);

} // namespace OpenMarkup

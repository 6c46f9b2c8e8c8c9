// Attributed prose: one styled text per run of prose blocks (headings, paragraphs, list items, quotes),
// with inline Markdown, list markers on a hanging indent, and links found in finished answers.
// Main thread only: the memos are plain process-wide values.
#pragma once

#include "platform/text/AttributedText.h"
#include "panel/markdown/TextBlockList.h"

#include <QColor>

/// The shared colours of prose and inline code.
const QColor &proseLinkColor();
const QColor &inlineCodeForeground();
const QColor &inlineCodeBackground();

/// The styled text of one prose run. Finished runs are served from a memo of 256 runs keyed by content.
AttributedText proseAttributedText(const TextBlockList &blocks, bool isStreaming);
AttributedText buildProseAttributedText(const TextBlockList &blocks, bool isStreaming);
/// The memo key of a run: block kinds and texts, not ids.
QString proseMemoKey(const TextBlockList &blocks);
/// The caller is about to lengthen the growing block of `run` (the streaming run drawn last) at its
/// end, before the cursor, and to change nothing else of it: the memo lets go of the run's blocks and
/// text, so that the block can grow in place, and draws the run's next form from what it kept.
/// Anything else the caller does to the run first must be followed by `endGrowingProseRunTrust`.
void releaseGrowingProseRun(const TextBlockList &run);
/// The run let go of changed otherwise than `releaseGrowingProseRun` says: its next draw starts afresh.
void endGrowingProseRunTrust();
/// Inline Markdown of a block text, from a memo of 2048 runs when `cacheable`.
AttributedText inlineRunText(const QString &text, const TextFont &font, const QColor &color, bool cacheable);
/// The same for the growing block of a streaming answer: when the text only gained plain characters at
/// its end since the last call, they are appended to the previous rendering instead of reading it again.
AttributedText renderGrowingInlineMarkdown(const QString &text, const TextFont &font, const QColor &color);
/// Inline Markdown of a text; the whole text plain in the base font and colour when it cannot be read
/// or reads as nothing. Links that may not be opened are shown as their text.
AttributedText renderInlineMarkdown(const QString &text, const TextFont &font, const QColor &color);
/// Appends `piece` and a line feed, with `style` over both.
void appendParagraph(AttributedText &out, const AttributedText &piece, const ParagraphStyle &style);
ParagraphStyle listParagraphStyle();
/// Marks the web and e-mail addresses in plain text as links (addresses already linked stay as they are).
void addDetectedLinks(AttributedText &text);
/// "r,g,b,a" with three decimals, in sRGB.
QString colorKey(const QColor &color);

/// Inline Markdown of a block view's text (copyable bodies, table cells, user turns): the reader's
/// styles in the given font and colour, inline code in the inline-code colours.
AttributedText inlineMarkdown(const QString &text, const TextFont &font, const QColor &color);

namespace ProseRendererCaches {
void reset();
[[nodiscard]] qsizetype proseMemoCount();
[[nodiscard]] qsizetype inlineRunMemoCount();
/// How many units of block text the renderer read or looked through (for markup, for word starts to
/// settle at) since the reset: a streamed block's step looks at about what it added, not at the block.
[[nodiscard]] qsizetype unitsLookedAt();
} // namespace ProseRendererCaches

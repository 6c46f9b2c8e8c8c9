// The keyword pass: at most one suggested next action read from the screen text and the form
// structure of the frontmost window. Pure and synchronous; linear in the length of the text.
#pragma once

#include "context/screen/CapturedContext.h"
#include "context/screen/ScreenStructure.h"
#include "suggestions/DetectedIntent.h"

#include <QtCore/QLocale>
#include <QtCore/QStringView>

#include <optional>

namespace ScreenIntentLogic {

/// The suggestion for a screen read and its structure; none when nothing stands out.
[[nodiscard]] std::optional<DetectedIntent> detectScreenIntent(
    const std::optional<CapturedContext> &context, const std::optional<ScreenStructure> &structure);

/// The number of non-overlapping e-mail addresses, left to right, as the case-insensitive
/// expression [A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,} counts them; one pass over the text.
[[nodiscard]] int emailAddressCount(QStringView text);
/// Whether [\w./-]+\.[a-zA-Z]{1,4}:[0-9]+ (\w of Unicode) matches anywhere: a file name with a line
/// number, such as main.c:42. One pass over the text.
[[nodiscard]] bool hasFileLocation(QStringView text);
/// The words of the text: non-empty pieces between spaces and line-break characters (tabs do not
/// separate).
[[nodiscard]] int wordCount(QStringView text);
/// The count lowered to a multiple of 25 (up to 199), 100 (up to 999) or 500.
[[nodiscard]] int approximateWordCount(int words);
/// "About <approximate count, grouped as `locale` does> words on screen".
[[nodiscard]] QString wordCountDetail(int words, const QLocale &locale = QLocale());
/// "<n> empty fields · <r> required", or "<n> empty fields" when none is required.
[[nodiscard]] QString formDetail(int empty, int required);

} // namespace ScreenIntentLogic

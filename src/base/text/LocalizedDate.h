// Dates written by a localized template ("MMMd", "EEE", "jm"): the locale's own pattern for the
// fields asked, from ICU's pattern generator.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QTimeZone>

#include <optional>

namespace LocalizedDate {

/// `when` written with the locale's best pattern for the template `skeleton` ("MMMd" gives "Mar 4"
/// in English, "4. März" in German), in `zone`. None when ICU cannot make the pattern or the
/// zone. The formatter of each template, locale and zone is made once and kept (a small bounded
/// cache); safe from any thread.
[[nodiscard]] std::optional<QString> format(
    const QDateTime &when, QStringView skeleton, const QLocale &locale, const QTimeZone &zone);

} // namespace LocalizedDate

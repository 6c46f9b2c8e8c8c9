// Relative times in the user's language ("5 min. ago"), short style.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace RelativeTime {

/// "5 min. ago" and the like, from `then` to `now`, in ICU's default locale (a time after `now`
/// reads as now); empty when ICU words nothing.
[[nodiscard]] QString shortText(const QDateTime &then, const QDateTime &now);

} // namespace RelativeTime

// Local mail message decoding and the notes added to a local mail search result.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace LocalMailLogic {

/// How old the newest stored message may be before the search result says the mail is stale.
inline constexpr qint64 syncNoteThresholdSeconds = 172'800;
/// Levels of MIME nesting read for the body (the message itself is the first).
inline constexpr int maxPartDepth = 12;

/// The text of a message file for the model: the first text/plain part that is not an attachment
/// and holds more than white space, else the first such text/html part as plain text; then cleaned
/// and cut to the body limit. Empty when the message has no usable text part.
[[nodiscard]] QString bodyText(const QByteArray &messageBytes);

/// A header value with its RFC 2047 encoded words decoded (white space between two words goes).
[[nodiscard]] QString decodeEncodedWords(const QString &value);

/// Empty, or two line feeds and the notes joined by two line feeds: no mail stored, mail last
/// synced more than `thresholdSeconds` before `now` (date written "d MMMM yyyy" in `zone`), body
/// scan not exhaustive.
[[nodiscard]] QString promptNotes(const std::optional<QDateTime> &newest, const QDateTime &now,
    bool bodyScanTruncated, qint64 thresholdSeconds, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace LocalMailLogic

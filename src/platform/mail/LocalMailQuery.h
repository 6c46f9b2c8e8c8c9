// The Gmail-style query language of the local mail search, read into a store query.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace LocalMailStore {

/// @brief One local mail search. A fresh query has no filters, no terms and both flags false.
struct Query {
    /// Sender filter (address or display name); an empty text is a filter too.
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> subject;
    /// Free-text terms as written (quote characters kept), in order.
    QStringList freeText;
    /// Only messages received after this moment, in whole seconds since 1970 (clamped to 64 bits).
    std::optional<qint64> newerThan;
    /// Only messages received before this moment, likewise.
    std::optional<qint64> olderThan;
    bool unreadOnly = false;
    bool hasAttachment = false;
    /// Most messages returned; 1 or more.
    int maxResults = 15;

    friend bool operator==(const Query &, const Query &) = default;
};

inline constexpr qint64 secondsPerDay = 86'400;

/// Splits at white space outside double quotes; the quote characters stay in the tokens, an
/// unclosed quote runs to the end.
[[nodiscard]] QStringList tokenizeQuery(const QString &text);
/// "7d", "2w", "3m" (30 days), "1y" (365 days): the age in seconds (saturating at the 64-bit
/// limit). Lower-case units only; the count must be a decimal integer above 0. Nothing otherwise.
[[nodiscard]] std::optional<qint64> parseAge(const QString &text);
/// Reads from:, to:, subject:, newer_than:, older_than:, is:unread, is:read, has:attachment, in:
/// and label:; every other token is a free-text term. A later operator replaces an earlier one;
/// an age that does not read makes its token free text. `maxResults` is kept as given.
[[nodiscard]] Query parseQuery(const QString &text, int maxResults, const QDateTime &now);
/// A free-text term as it is matched: its text without the double quotes at either end.
[[nodiscard]] QString termText(const QString &term);

} // namespace LocalMailStore

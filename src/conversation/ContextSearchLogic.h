// The search across every connected source in one call: its tool, its terms, the ranking of the
// sources' hits into one list and the texts the model and the activity row get.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace ContextSearchLogic {

/// The searchable sources, in their sort order.
enum class Source { memory, vault, linear, slack, mail, notion };

inline constexpr Source allSources[] = { Source::memory, Source::vault, Source::linear, Source::slack, Source::mail,
    Source::notion };

[[nodiscard]] QString rawValue(Source source);
/// The source of a raw value, exactly; none for any other text.
[[nodiscard]] std::optional<Source> sourceFromRawValue(const QString &raw);
[[nodiscard]] QString label(Source source);

/// One item found in one source.
struct Hit {
    Source source = Source::memory;
    /// How the source's own tool reads the item.
    QString locator;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> snippet;
    friend bool operator==(const Hit &, const Hit &) = default;
};

struct Ranked {
    Hit hit;
    double score = 0;
    friend bool operator==(const Ranked &, const Ranked &) = default;
};

/// What one source's search ended in.
struct Hits {
    QList<Hit> hits;
    friend bool operator==(const Hits &, const Hits &) = default;
};
struct Failed {
    QString message;
    friend bool operator==(const Failed &, const Failed &) = default;
};
struct Skipped {
    QString reason;
    friend bool operator==(const Skipped &, const Skipped &) = default;
};
struct TimedOut {
    friend bool operator==(const TimedOut &, const TimedOut &) = default;
};
using Outcome = std::variant<Hits, Failed, Skipped, TimedOut>;

struct SourceResult {
    Source source = Source::memory;
    Outcome outcome;
    friend bool operator==(const SourceResult &, const SourceResult &) = default;
};

/// Hits ranked per source at most; the result text's length; the deadline of the fan-out.
inline constexpr qsizetype hitsPerSource = 8;
inline constexpr qsizetype resultCharacters = 6000;
inline constexpr qsizetype lineHeadroom = 60;
inline constexpr int deadlineSeconds = 4;

/// The one "search_context" tool definition.
[[nodiscard]] QList<QJsonObject> toolSpec();
/// The trimmed "query" text; none when missing, not a text or empty.
[[nodiscard]] std::optional<QString> queryArgument(const QJsonObject &input);
/// Lower-cased runs of letters and digits of two or more characters, not stop words, reduced once.
[[nodiscard]] QSet<QString> terms(const QString &text);
/// All sources' hits (eight at most each) by 1/(p+1) plus their share of the query's terms.
[[nodiscard]] QList<Ranked> rank(const QList<SourceResult> &results, const QString &query);
/// "Memory, Notes and Slack".
[[nodiscard]] QString sourceList(const QList<Source> &sources);
/// What each source did, in source order.
[[nodiscard]] QString statusLine(const QList<SourceResult> &results);
[[nodiscard]] QString snippetLine(const QString &snippet);
[[nodiscard]] QString hitLine(const Hit &hit);
/// The tool result text (not yet redacted).
[[nodiscard]] QString renderResults(const QList<SourceResult> &results, const QString &query);
/// The activity line of the call.
[[nodiscard]] QString renderSummary(const QList<SourceResult> &results, const QString &query);

} // namespace ContextSearchLogic

// The note parser: one Markdown note of the vault into its title, front matter, tags, links and
// heading-section chunks. Pure functions; lengths and cuts count user-perceived characters.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

/// @brief One retrievable piece of a note: a heading section, or a part of a long one.
struct ObsidianChunk {
    QString path;
    QString title;
    /// The headings above the section, outermost first.
    QStringList headingPath;
    /// At most maxChunkCharacters characters.
    QString text;
    /// Front-matter tags, then the section's inline tags; lower-case, unique.
    QStringList tags;
    /// The section's wikilink targets, duplicates kept.
    QStringList links;
    friend bool operator==(const ObsidianChunk &, const ObsidianChunk &) = default;
};

/// @brief A parsed note.
struct ObsidianNote {
    QString path;
    QString title;
    QHash<QString, QString> frontmatter;
    QStringList tags;
    QStringList links;
    /// In reading order; the aliases chunk, when there is one, comes last.
    QList<ObsidianChunk> chunks;
    friend bool operator==(const ObsidianNote &, const ObsidianNote &) = default;
};

namespace ObsidianParser {

inline constexpr qsizetype maxChunkCharacters = 1800;
inline constexpr qsizetype minSectionCharacters = 120;

struct Section {
    QStringList headingPath;
    QString text;
    friend bool operator==(const Section &, const Section &) = default;
};

[[nodiscard]] ObsidianNote parse(const QString &text, const QString &path);
/// The last path component without its last extension, trimmed of spaces and tabs, lower-cased.
[[nodiscard]] QString linkKey(const QString &pathOrTarget);
/// The front-matter text (empty when there is none) and the body.
[[nodiscard]] std::pair<QString, QString> frontMatter(const QString &text);
[[nodiscard]] QHash<QString, QString> frontMatterFields(const QString &frontMatterText);
[[nodiscard]] QStringList listValues(const std::optional<QString> &value);
[[nodiscard]] QString unquoted(const QString &text);
/// Level and text of a heading line already trimmed of spaces and tabs.
[[nodiscard]] std::optional<std::pair<int, QString>> heading(const QString &line);
[[nodiscard]] QList<Section> sections(const QString &body);
[[nodiscard]] QList<Section> mergingShortSections(const QList<Section> &sections);
[[nodiscard]] QString textOutsideCode(const QString &sectionText);
/// ICU-style pattern (Unicode \w and classes); a pattern that does not compile gives nothing.
[[nodiscard]] QStringList captures(const QString &pattern, const QString &text, int group);
[[nodiscard]] QStringList inlineTags(const QString &text);
[[nodiscard]] QStringList wikilinkTargets(const QString &text);
[[nodiscard]] QStringList chunkTexts(const QString &sectionText);

/// Lines split at every single line-break character (CR LF gives an empty line between).
[[nodiscard]] QStringList splitLines(const QString &text);
/// Trimmed of spaces and tabs (space separators and the tab), line breaks kept.
[[nodiscard]] QString trimmedSpaces(const QString &text);
/// The first `n` user-perceived characters.
[[nodiscard]] QString prefix(const QString &text, qsizetype n);

} // namespace ObsidianParser

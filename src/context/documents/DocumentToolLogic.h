// The two tools that let a model look into the conversation's long documents: their specs, the
// reading of their input and the texts they answer with.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/documents/DocumentSearchLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace DocumentToolLogic {

enum class Tool { search, read };

inline constexpr qsizetype queryLength = 300;
inline constexpr int candidatesAsked = 30;
inline constexpr qsizetype passagesShown = 6;
inline constexpr qsizetype passageShownLength = 900;
inline constexpr qint64 pagesPerRead = 10;
inline constexpr qsizetype readCharacters = 24000;

/// Why no document answers a name.
struct ResolveError {
    enum class Kind { ambiguous, notFound, noDocuments };
    Kind kind = Kind::noDocuments;
    /// For notFound: the trimmed, lower-cased name asked for.
    QString name;
    /// The file names of all documents.
    QStringList names;

    /// The sentence the model gets.
    [[nodiscard]] QString text() const;
    friend bool operator==(const ResolveError &, const ResolveError &) = default;
};

/// The text of a result and whether it is an error.
struct Answer {
    QString text;
    bool isError = false;
    friend bool operator==(const Answer &, const Answer &) = default;
};

struct SearchArguments {
    QString query;
    std::optional<QString> document;
};

struct ReadArguments {
    qint64 firstPage = 1;
    qint64 lastPage = 1;
    std::optional<QString> document;
};

/// "search_document" and "read_document_pages".
[[nodiscard]] QList<QJsonObject> toolSpecs();
/// The tool of a name; none for any other.
[[nodiscard]] std::optional<Tool> tool(const QString &name);

/// An integer, a finite number truncated toward zero, or a decimal text with an optional sign.
[[nodiscard]] std::optional<qint64> intArgument(const QJsonValue &value);
/// "document" when it is a non-empty text.
[[nodiscard]] std::optional<QString> documentArgument(const QJsonObject &input);
/// None without a non-empty "query"; the query cut to 300 characters.
[[nodiscard]] std::optional<SearchArguments> searchArguments(const QJsonObject &input);
/// None without a "from_page" of 1 or more; the last page at most the first + 9.
[[nodiscard]] std::optional<ReadArguments> readArguments(const QJsonObject &input);

/// By file name, id, name without extension, then a unique prefix; the only one without a name.
[[nodiscard]] std::variant<DocumentSearchLogic::DocumentInfo, ResolveError> resolve(
    const std::optional<QString> &name, const QList<DocumentSearchLogic::DocumentInfo> &documents);

/// The sorted passages of a search as the model reads them.
[[nodiscard]] QString searchResultText(const QList<DocumentSearchLogic::Candidate> &sorted, const QString &query,
    const DocumentSearchLogic::DocumentInfo &document);
/// Whole pages from `first` to at most `last`, within the read limit.
[[nodiscard]] Answer pagesText(
    const QStringList &pages, qint64 first, qint64 last, const DocumentSearchLogic::DocumentInfo &document);

} // namespace DocumentToolLogic

// The Notion tools' pure side: names, specifications, the prompt section, input readers and the
// texts the models read.
#pragma once

#include "integrations/notion/NotionClient.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <exception>
#include <optional>
#include <string>

// mentionsNotion lives with the other services' mention tests (context/screen/ServiceMentions.h).
namespace NotionToolLogic {

/// The four tools, in catalog order.
enum class NotionToolName { search, readPage, createPage, appendToPage };
[[nodiscard]] QString rawValue(NotionToolName name);
/// None for any other name.
[[nodiscard]] std::optional<NotionToolName> toolName(const QString &raw);

/// @brief Bad tool input; `what()` is the sentence for the model.
class ToolInputError : public std::exception {
public:
    explicit ToolInputError(QString message);
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

[[nodiscard]] QList<QJsonObject> toolSpecs();
[[nodiscard]] QString promptSection(const std::optional<QString> &workspaceName);

// Input readers.
/// The canonical page id of input[key].
[[nodiscard]] QString pageReference(const QJsonObject &input, const QString &key);
[[nodiscard]] QString requiredString(const QJsonObject &input, const QString &key);
[[nodiscard]] QString title(const QJsonObject &input);
/// The trimmed "query"; empty is allowed.
[[nodiscard]] QString query(const QJsonObject &input);

// Texts.
[[nodiscard]] QString searchResultText(
    const QList<NotionClient::SearchResult> &results, const QTimeZone &zone = QTimeZone::systemTimeZone());
[[nodiscard]] QString pageText(const NotionClient::Page &page);
[[nodiscard]] QString createdText(const QString &id, const std::optional<QString> &url, const QString &title);

} // namespace NotionToolLogic

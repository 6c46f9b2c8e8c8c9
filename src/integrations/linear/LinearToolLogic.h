// What the chat models see of Linear: the seven tool specifications, the prompt block, the input
// readers that check a tool call, and the texts of the results.
#pragma once

#include "context/screen/ServiceMentions.h"
#include "integrations/linear/LinearRecords.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <optional>
#include <string>

/// The seven tools, in catalog order.
enum class LinearToolName { searchIssues, readIssue, createIssue, commentOnIssue, updateIssue, listTeams, listProjects };

namespace LinearToolLogic {

/// @brief Bad tool input; `what()` is the message, word for word.
class ToolInputError : public std::exception {
public:
    explicit ToolInputError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

[[nodiscard]] QString toolName(LinearToolName tool);
/// Exact, case-sensitive.
[[nodiscard]] std::optional<LinearToolName> toolFromName(const QString &name);

[[nodiscard]] QList<QJsonObject> toolSpecs();
[[nodiscard]] QString promptSection(const std::optional<QString> &organizationName, const std::optional<QString> &userName);

/// The trimmed text of `field`; throws "Missing required field '<field>'.".
[[nodiscard]] QString requiredString(const QJsonObject &input, const QString &field);
/// An identifier (upper case) or issue id from `field`; throws ToolInputError.
[[nodiscard]] QString issueReference(const QJsonObject &input, const QString &field);
/// "limit" clamped into [1, max]; `fallback` when absent or unreadable.
[[nodiscard]] int limit(const QJsonObject &input, int fallback, int max);
/// "priority" 0 to 4; none when absent or not a number; throws when out of range.
[[nodiscard]] std::optional<int> priority(const QJsonObject &input);
/// "source_url" when it is an http or https address.
[[nodiscard]] std::optional<QUrl> sourceURL(const QJsonObject &input);

/// The issue description with its source line ("\n\n---\nFrom: <url>") unless it holds the address.
[[nodiscard]] QString bodyWithSource(const QString &body, const std::optional<QUrl> &source);
[[nodiscard]] QString issueLine(const LinearClient::IssueSummary &issue);
[[nodiscard]] QString searchResultText(const QList<LinearClient::IssueSummary> &issues);
[[nodiscard]] QString issueText(const LinearClient::Issue &issue);
[[nodiscard]] QString teamLine(const LinearClient::Team &team);
/// One line per team; `more`: a last line saying the list stops at its bound.
[[nodiscard]] QString teamsText(const QList<LinearClient::Team> &teams, bool more = false);
[[nodiscard]] QString projectsText(const QList<LinearClient::Project> &projects, bool more = false);
/// "Showing the first <n> <noun>; more exist."
[[nodiscard]] QString moreLine(qsizetype shown, const QString &noun);
/// " (showing the first <n> <noun>; more exist)" when a bound cut the list; empty otherwise.
template <typename T> [[nodiscard]] QString moreNote(const LinearClient::Listed<T> &listed, const QString &noun)
{
    if (!listed.more)
        return {};
    QString line = moreLine(listed.items.size(), noun);
    line[0] = line[0].toLower();
    line.chop(1);
    return QStringLiteral(" (") + line + QStringLiteral(")");
}
[[nodiscard]] QString receiptText(
    const LinearClient::WriteResult &result, const QString &verb, const std::optional<QString> &container);

/// "yyyy-MM-dd" in the current time zone.
[[nodiscard]] QString dayText(const QDateTime &time);

} // namespace LinearToolLogic

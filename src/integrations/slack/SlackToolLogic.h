// The Slack tools' pure side: names, specifications, the prompt section, input readers and the
// texts the models read (message lines with names and day headings).
#pragma once

#include "integrations/slack/SlackClient.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <exception>
#include <optional>
#include <string>

// mentionsSlack lives with the other services' mention tests (context/screen/ServiceMentions.h).
namespace SlackToolLogic {

/// The five tools, in catalog order.
enum class SlackToolName { listChannels, searchMessages, readChannel, readThread, postMessage };
[[nodiscard]] QString rawValue(SlackToolName name);
/// None for any other name.
[[nodiscard]] std::optional<SlackToolName> toolName(const QString &raw);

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

/// Not empty, starts with C, G or D, at least 9 characters, upper-case letters and digits only.
[[nodiscard]] bool looksLikeSlackID(const QString &text);

[[nodiscard]] QList<QJsonObject> toolSpecs();
[[nodiscard]] QString promptSection(const QString &userName, const QString &teamName);

// Input readers.
[[nodiscard]] QString channel(const QJsonObject &input);
[[nodiscard]] int count(const QJsonObject &input, const QString &key, int defaultValue, int ceiling);
[[nodiscard]] QString query(const QJsonObject &input);
[[nodiscard]] std::optional<QString> threadTimestamp(const QJsonObject &input, const QString &key, bool required);
struct PostInput {
    QString channel;
    QString text;
    std::optional<QString> threadTS;
};
[[nodiscard]] PostInput postDraft(const QJsonObject &input);

// Texts.
[[nodiscard]] QString authorLabel(const QJsonObject &message, const QHash<QString, QString> &names);
[[nodiscard]] bool isThreadReply(const QJsonObject &message);
/// The "ts" in `timeZone` with a date pattern (C locale); none when it is not a number.
[[nodiscard]] std::optional<QString> formatTimestamp(
    const QString &ts, const QTimeZone &timeZone, const QString &format);
/// "Tuesday 2024-07-23".
[[nodiscard]] std::optional<QString> dayLabel(const QString &ts, const QTimeZone &timeZone);
[[nodiscard]] std::optional<QString> messageLine(
    const QJsonObject &message, const QHash<QString, QString> &names, const QTimeZone &timeZone);
[[nodiscard]] QString messagesText(
    const QList<QJsonObject> &messages, const QHash<QString, QString> &names, bool reverse, const QTimeZone &timeZone);
[[nodiscard]] QString channelsText(const QList<SlackClient::Channel> &channels);
[[nodiscard]] QString searchText(
    const QList<SlackClient::SearchHit> &hits, const QHash<QString, QString> &names, const QTimeZone &timeZone);

} // namespace SlackToolLogic

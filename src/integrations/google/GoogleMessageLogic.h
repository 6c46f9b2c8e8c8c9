// The send_email input reader and the RFC 5322 message Gmail is given: headers, encoded words,
// the base64 body and the attachment parts.
#pragma once

#include "integrations/google/GoogleToolInputError.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace GoogleToolLogic {

/// @brief One file inside a message.
struct MessageAttachment {
    QString filename;
    QString mimeType;
    QByteArray data;
    friend bool operator==(const MessageAttachment &, const MessageAttachment &) = default;
};

/// @brief What send_email asks for: recipients, copies, a trimmed subject and the body as sent.
struct SendEmailInput {
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    friend bool operator==(const SendEmailInput &, const SendEmailInput &) = default;
};

/// Reads "to", "cc", "body" and "subject" in that order; throws ToolInputError at the first fault.
[[nodiscard]] SendEmailInput sendEmailInput(const QJsonObject &input);

/// The first recipient address that fails the check, when any.
[[nodiscard]] std::optional<QString> firstInvalidAddress(const QStringList &to, const QStringList &cc);

/// Line breaks become spaces, spaces and tabs are trimmed at both ends.
[[nodiscard]] QString headerSafe(const QString &text);
/// The text unchanged when it is ASCII, else RFC 2047 B words of at most 45 UTF-8 bytes each
/// (characters never split) joined by "\r\n ".
[[nodiscard]] QString encodedHeaderWord(const QString &text);
/// The attachment name made safe, cut to 150 characters, encoded and in double quotes.
[[nodiscard]] QString quotedFilename(const QString &filename);
/// Standard base64 in lines of 76 characters joined by CRLF (none after the last).
[[nodiscard]] QByteArray base64Lines(const QByteArray &data);
/// The same lines appended to `out`.
void appendBase64Lines(QByteArray &out, const QByteArray &data);
/// The body with every line ending made CRLF.
[[nodiscard]] QString crlfBody(const QString &body);

/// The whole message; `boundary` none makes a fresh "==quorvel-<uuid>==" when there are attachments.
[[nodiscard]] QByteArray mimeMessage(const QString &from, const QStringList &to, const QStringList &cc,
    const QString &subject, const QString &body, const QList<MessageAttachment> &attachments,
    const std::optional<QString> &boundary = std::nullopt);

} // namespace GoogleToolLogic

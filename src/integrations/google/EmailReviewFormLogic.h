// What the e-mail review form decides from its fields: the recipient lists, the address check,
// the summary line under the form, the checks Send makes, and adding attached files.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace EmailReviewForm {

/// @brief The one-line fields that can hold keyboard focus.
enum class Field { to, cc, subject };

inline const QString noRecipientMessage = QStringLiteral("Add at least one recipient.");
inline const QString badToMessage = QStringLiteral("Check the recipient addresses and separate them with commas.");
inline const QString badCcMessage = QStringLiteral("Check the Cc addresses and separate them with commas.");
inline const QString noSubjectMessage = QStringLiteral("Add a subject.");
inline const QString noContentMessage = QStringLiteral("Write a message, or attach a file, before sending.");

/// The addresses of a field: split at commas, semicolons and line feeds, trimmed, empty pieces
/// dropped, a repeat (ignoring case) dropped so the first spelling stays, in order.
[[nodiscard]] QStringList parseRecipients(const QString &text);
/// One "@" with text before it and a dot somewhere after it, no blanks, no line breaks.
[[nodiscard]] bool isValidAddress(const QString &address);
/// The body holds more than blanks, or a file is attached.
[[nodiscard]] bool hasMessageContent(const QString &body, const QList<EmailAttachment> &attachments);
/// Generate is offered: not running, and a body or a subject to write from.
[[nodiscard]] bool canGenerate(bool isGenerating, const QString &body, const QString &subject);
/// "Sends to ada@example.com and 2 others with 3 files (1.2 MB) via Gmail.", or
/// "Add a recipient to send." without To recipients.
[[nodiscard]] QString summaryText(
    const QStringList &to, const QStringList &cc, const QList<EmailAttachment> &attachments);
/// The To row shows red: a bad address, or no address while a refusal is shown.
[[nodiscard]] bool toIsInvalid(const QStringList &to, bool refusalShown);
[[nodiscard]] bool ccIsInvalid(const QStringList &cc);

/// @brief Why Send was refused and where the focus goes (none: it stays).
struct Refusal {
    QString message;
    std::optional<Field> focus;
    friend bool operator==(const Refusal &, const Refusal &) = default;
};
/// The first failing check of a send, in order: recipients, To addresses, Cc addresses, subject,
/// content; none when the draft may be sent.
[[nodiscard]] std::optional<Refusal> sendRefusal(const EmailDraft &draft);

/// @brief The attachments after an attach action and the first problem it met.
struct AttachResult {
    QList<EmailAttachment> attachments;
    std::optional<QString> firstProblem;
};
/// Adds the files in order after `current`: a file already attached (same address) is skipped
/// silently; a folder, an unreadable file or one past the 25 MiB total is skipped with its
/// sentence. The sizes are read from the files; nothing is read of their content.
[[nodiscard]] AttachResult addAttachments(QList<EmailAttachment> current, const QList<QUrl> &files);

} // namespace EmailReviewForm

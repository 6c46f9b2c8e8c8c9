// A mail message as the local store hands it out, and the clean-up of its body text. Pure
// functions, safe on any thread (the body scan runs on the thread pool).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace MailText {

/// @brief One mail message as the store hands it out and the tools write it.
struct MailMessage {
    /// What read_email takes.
    QString id;
    /// The conversation the message belongs to.
    QString threadID;
    /// The sender as shown ("Ada <ada@example.com>"), possibly empty.
    QString from;
    /// The recipients as shown; filled only when a message is read in full.
    QString to;
    /// Decoded; possibly empty.
    QString subject;
    /// Already formatted for display; possibly empty.
    QString date;
    /// A short excerpt of the body, set by a body-scan match.
    QString snippet;
    /// The plain-text body, present only when the message was read in full.
    std::optional<QString> body;
    /// The folders the message is in ("INBOX", "[Gmail]/All Mail").
    QStringList labels;

    friend bool operator==(const MailMessage &, const MailMessage &) = default;
};

/// Body length kept, in user-perceived characters.
inline constexpr qsizetype maxBodyCharacters = 6000;

/// Plain text of an HTML body: script, style and head blocks that open and close on one line go,
/// line-ending tags become line feeds, other tags go, seven entities are decoded.
[[nodiscard]] QString htmlToText(const QString &html);
/// Replaces &nbsp; &quot; &#39; &apos; &lt; &gt; and, last, &amp; (ignoring case); nothing else.
[[nodiscard]] QString decodeEntities(const QString &text);
/// Lines trimmed of horizontal white space, runs of blank lines cut to one, the whole trimmed.
/// Every line-break character is a separator of its own (CR LF leaves a blank line).
[[nodiscard]] QString cleanBodyText(const QString &text);
/// The text cut to 6000 user-perceived characters, with a note naming the full length.
[[nodiscard]] QString truncateBody(const QString &text);

} // namespace MailText

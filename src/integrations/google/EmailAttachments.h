// Files attached to an e-mail draft: making the record from a file, its type and symbol, the size
// limit, and the draft writer that turns a rough note into a subject and body.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>

namespace EmailAttachments {

/// The most the attachments of one message may hold together (25 MiB).
inline constexpr qint64 maxTotalBytes = 26'214'400;

/// @brief A file that cannot be attached or sent; `what()` is the sentence the user sees.
class AttachmentError : public std::exception {
public:
    enum class Kind { isDirectory, unreadable, wouldExceedLimit };

    AttachmentError(Kind kind, QString filename);
    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const QString &filename() const noexcept { return m_filename; }
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }
    friend bool operator==(const AttachmentError &a, const AttachmentError &b)
    {
        return a.m_kind == b.m_kind && a.m_filename == b.m_filename;
    }

private:
    Kind m_kind;
    QString m_filename;
    std::string m_what;
};

/// A size in decimal units as file sizes read: "512 bytes", "12 KB", "26.2 MB", "1.25 GB".
[[nodiscard]] QString byteCountText(qint64 bytes);

/// A record for the file at `url` with a fresh id and its current size; throws AttachmentError
/// for a folder, a file that is not regular or whose size cannot be read. The content is not read.
[[nodiscard]] EmailAttachment make(const QUrl &url);
/// The type from the file name's extension; "application/octet-stream" when unknown.
[[nodiscard]] QString mimeType(const QUrl &url);
/// The symbol shown beside the file (image, film, audio, PDF, archive, sheet, slides, code, text, doc).
[[nodiscard]] QString symbolName(const EmailAttachment &attachment);
/// Whether adding `candidate` to `attached` stays within the limit.
[[nodiscard]] bool fitsLimit(const QList<EmailAttachment> &attached, const EmailAttachment &candidate);

} // namespace EmailAttachments

namespace EmailDrafter {

/// The model's proposal.
using GeneratedEmail = ::GeneratedEmail;

/// @brief The model's reply as read: each key absent or null gives none.
struct RawDraft {
    std::optional<QString> subject;
    std::optional<QString> body;
};

/// The credential-masked description drafted by the background model; throws what that call throws.
QCoro::Task<GeneratedEmail> generate(QString description, QString subject, QStringList recipients,
    std::optional<QString> sender);
[[nodiscard]] QString prompt(const QString &description, const QString &subject, const QStringList &recipients,
    const std::optional<QString> &sender);
/// The JSON object between the reply's first "{" and last "}"; none when there is none or it does not read.
[[nodiscard]] std::optional<RawDraft> parseRawDraft(const QString &reply);
/// The note's first line, trimmed and cut to 80 characters; "Quick note" when that is empty.
[[nodiscard]] QString fallbackSubject(const QString &text);
/// The reply's subject and body, else the given subject and the note.
[[nodiscard]] GeneratedEmail finish(const QString &reply, const QString &description, const QString &subject);

} // namespace EmailDrafter

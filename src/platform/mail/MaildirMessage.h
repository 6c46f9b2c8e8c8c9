// What the mail index keeps of one message file: envelope, thread root and attachments.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace MaildirMessage {

struct Address {
    QString address;
    /// The display name; empty when the header gives none.
    QString name;
    friend bool operator==(const Address &, const Address &) = default;
};

/// @brief The envelope of a message file as the index stores it.
struct Envelope {
    /// Decoded.
    QString subject;
    std::optional<Address> sender;
    /// To and Cc, in that order.
    QList<Address> recipients;
    /// The topmost Received: date, else the Date: header, in seconds since 1970.
    std::optional<qint64> received;
    /// First References id, else In-Reply-To, else the own Message-ID; empty when none is given.
    QString threadRoot;
    /// One name (possibly empty) per attachment part.
    QStringList attachments;
};

/// The envelope of the message in `bytes`; nothing when GMime finds no message there.
[[nodiscard]] std::optional<Envelope> readEnvelope(const QByteArray &bytes);

} // namespace MaildirMessage

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

/// @brief Writes small Maildir trees for the mail tests: folders with cur/, new/ and tmp/, and
/// message files built from a few headers and a body.
class MaildirFixture {
public:
    /// One message: the header lines are written as given (CRLF line ends), then the body.
    struct Mail {
        QString from = QStringLiteral("Ada Lovelace <ada@example.com>");
        QString to = QStringLiteral("Grace Hopper <grace@example.com>");
        /// Written as is: encoded words stay encoded.
        QByteArray subject = "Hello";
        QDateTime date = QDateTime(QDate(2024, 7, 17), QTime(9, 30), QTimeZone::utc());
        QByteArray messageId;
        /// Extra header lines, each without its line end ("References: <a@x>").
        QList<QByteArray> headers;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray transferEncoding;
        QByteArray body = "Hi there.\r\n";
    };

    explicit MaildirFixture(QString root);

    [[nodiscard]] const QString &root() const { return m_root; }
    /// Makes the folder (relative to the root; empty for the root) with cur/, new/ and tmp/.
    void makeFolder(const QString &relative) const;
    /// Writes `bytes` as a file in the folder's cur/ ("unique:2,flags") or new/ ("unique"), making
    /// the folder when needed. Returns the file's path relative to the root.
    QString add(const QString &folder, const QString &unique, const QByteArray &bytes,
        const QString &flags = QStringLiteral("S"), bool inNew = false) const;
    QString add(const QString &folder, const QString &unique, const Mail &mail,
        const QString &flags = QStringLiteral("S"), bool inNew = false) const;

    /// The message file of `mail`.
    [[nodiscard]] static QByteArray message(const Mail &mail);
    /// One MIME part: its header lines and its body.
    [[nodiscard]] static QByteArray part(const QList<QByteArray> &headers, const QByteArray &body);
    /// A multipart body of the parts with the boundary.
    [[nodiscard]] static QByteArray multipart(const QByteArray &boundary, const QList<QByteArray> &parts);
    /// A message whose text part sits `levels` multipart levels below the message.
    [[nodiscard]] static Mail nested(int levels, const QByteArray &text);

private:
    QString m_root;
};

#include "MaildirFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>

MaildirFixture::MaildirFixture(QString root)
    : m_root(std::move(root))
{
}

void MaildirFixture::makeFolder(const QString &relative) const
{
    const QString base = relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
    for (const char *sub : { "cur", "new", "tmp" })
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
}

QString MaildirFixture::add(const QString &folder, const QString &unique, const QByteArray &bytes,
    const QString &flags, bool inNew) const
{
    makeFolder(folder);
    const QString name = inNew ? unique : unique + QStringLiteral(":2,") + flags;
    const QString relative = (folder.isEmpty() ? QString() : folder + QLatin1Char('/'))
        + (inNew ? QStringLiteral("new/") : QStringLiteral("cur/")) + name;
    QFile file(m_root + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("MaildirFixture: cannot write a message file");
    return relative;
}

QString MaildirFixture::add(const QString &folder, const QString &unique, const Mail &mail, const QString &flags,
    bool inNew) const
{
    return add(folder, unique, message(mail), flags, inNew);
}

QByteArray MaildirFixture::message(const Mail &mail)
{
    QList<QByteArray> headers;
    if (!mail.from.isEmpty())
        headers << "From: " + mail.from.toUtf8();
    if (!mail.to.isEmpty())
        headers << "To: " + mail.to.toUtf8();
    headers << "Subject: " + mail.subject;
    if (mail.date.isValid())
        headers << "Date: " + QLocale::c().toString(mail.date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")).toLatin1()
                + " +0000";
    if (!mail.messageId.isEmpty())
        headers << "Message-ID: <" + mail.messageId + ">";
    headers << mail.headers;
    headers << "MIME-Version: 1.0";
    if (!mail.contentType.isEmpty())
        headers << "Content-Type: " + mail.contentType;
    if (!mail.transferEncoding.isEmpty())
        headers << "Content-Transfer-Encoding: " + mail.transferEncoding;
    return part(headers, mail.body);
}

QByteArray MaildirFixture::part(const QList<QByteArray> &headers, const QByteArray &body)
{
    QByteArray out;
    for (const QByteArray &line : headers)
        out += line + "\r\n";
    return out + "\r\n" + body;
}

QByteArray MaildirFixture::multipart(const QByteArray &boundary, const QList<QByteArray> &parts)
{
    QByteArray out = "This is a multi-part message in MIME format.\r\n";
    for (const QByteArray &p : parts)
        out += "--" + boundary + "\r\n" + p + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

MaildirFixture::Mail MaildirFixture::nested(int levels, const QByteArray &text)
{
    QByteArray inner = part({ "Content-Type: text/plain; charset=utf-8" }, text);
    for (int level = levels - 1; level >= 1; --level) {
        const QByteArray boundary = "b" + QByteArray::number(level);
        inner = part({ "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" }, multipart(boundary, { inner }));
    }
    Mail mail;
    mail.contentType = "multipart/mixed; boundary=\"b0\"";
    mail.body = multipart("b0", { inner });
    return mail;
}

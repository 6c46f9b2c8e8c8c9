#include "platform/mail/MaildirMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray mailFixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/mail/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The envelope of message files as real mail writes them.
class MaildirMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a Date header the newest dated Received header gives the date, though the topmost has none.
    void newestReceivedDateStandsForAMissingDate()
    {
        const auto envelope = MaildirMessage::readEnvelope(mailFixture(u"no-date.eml"_s));
        QVERIFY(envelope);
        QVERIFY(envelope->received);
        QCOMPARE(*envelope->received,
            QDateTime(QDate(2024, 3, 5), QTime(9, 15, 2), QTimeZone::utc()).toSecsSinceEpoch());
    }

    void senderWithoutAddressKeepsItsName()
    {
        const auto envelope = MaildirMessage::readEnvelope(mailFixture(u"mailer-daemon.eml"_s));
        QVERIFY(envelope);
        QVERIFY(envelope->sender);
        QCOMPARE(envelope->sender->name, u"MAILER DAEMON"_s);
        QCOMPARE(envelope->sender->address, QString());
    }

    // An encoded line break in a header value is no line break of the shown value.
    void decodedHeadersStayOnOneLine()
    {
        const auto envelope = MaildirMessage::readEnvelope(mailFixture(u"encoded-line-break.eml"_s));
        QVERIFY(envelope);
        QCOMPARE(envelope->subject, u"line Bcc: eve@example.com"_s);
        QVERIFY(envelope->sender);
        QCOMPARE(envelope->sender->name, u"Ana Lima"_s);
    }

    void headersEndAtTheFirstLineThatIsNoHeader()
    {
        const auto envelope = MaildirMessage::readEnvelope(mailFixture(u"no-blank-line.eml"_s));
        QVERIFY(envelope);
        QCOMPARE(envelope->subject, u"Straight into the body"_s);
        QVERIFY(envelope->received);
        QCOMPARE(*envelope->received, QDateTime(QDate(2024, 3, 5), QTime(9, 15), QTimeZone::utc()).toSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(MaildirMessageTest)
#include "maildirmessagetest.moc"

// Whole answers a hostile or broken server could send to exhaust memory: a body that announces more
// than a reader takes and one that runs on without a size, through the plain send layer and the
// GitHub and Google clients. Each ends with its sentence while resident memory stays within a bound.
// test-timeout: 300
// test-lock: github-token
#include "ClientTestSupport.h"
#include "support/ClientServerFixture.h"
#include "support/FloodHttpServer.h"

#include "integrations/github/GitHubClient.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleClient.h"
#include "models/Transport.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace WholeBodyTesting {

constexpr qint64 mebibyte = 1024 * 1024;

qint64 residentNow()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

/// The sentence of an exception; empty when there was none.
QString sentenceOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task))).error();
}

} // namespace WholeBodyTesting

using namespace WholeBodyTesting;
using Framing = FloodHttpServer::Framing;
Q_DECLARE_METATYPE(FloodHttpServer::Framing)

class WholeBodyLimitsTest : public QObject {
    Q_OBJECT

    // The keyring holds the GitHub token and the Google account; the server is made per test.
    ClientTesting::ClientServerFixture m_net { &Endpoints::githubAPI };

    std::exception_ptr sendThrough(const QString &client, const QUrl &base)
    {
        if (client == u"github") {
            const Endpoints::ScopedOverride api(&Endpoints::githubAPI, base);
            return failureOf(GitHubClient::get(u"/user"_s));
        }
        if (client == u"google") {
            const Endpoints::ScopedOverride calendar(&Endpoints::googleCalendar, base);
            return failureOf(GoogleClient::getEvent(u"e1"_s, QTimeZone::utc()));
        }
        return failureOf(Transport::data(HttpRequest::make(base)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        KeychainStore::saveString(u"ghp_test-token"_s, KeychainStore::githubTokenItem);
        const KeychainStore::GoogleAccount account { u"stored-token"_s, u"refresh-1"_s,
            QDateTime::currentDateTimeUtc().addDays(1), u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
    }

    void floodsEndWithTheirSentenceWithinTheMemoryBound_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<qint64>("bodyBytes");

        constexpr qint64 gibibyte = 1024 * mebibyte;
        for (const QString &client : { u"transport"_s, u"github"_s, u"google"_s }) {
            const QByteArray name = client.toUtf8();
            QTest::newRow(QByteArray(name + ": announces 1 GiB").constData())
                << client << Framing::contentLength << gibibyte;
            QTest::newRow(QByteArray(name + ": chunked, no size, 1 GiB").constData())
                << client << Framing::chunked << gibibyte;
        }
        // Google's bound is its own, below the usual one.
        QTest::newRow("google: one byte past its largest message, chunked")
            << u"google"_s << Framing::chunked << qint64(EmailAttachments::maxTotalBytes + 1);
    }

    void floodsEndWithTheirSentenceWithinTheMemoryBound()
    {
        QFETCH(QString, client);
        QFETCH(Framing, framing);
        QFETCH(qint64, bodyBytes);

        FloodHttpServer server(framing, bodyBytes);
        QVERIFY(server.start());
        const qint64 before = residentNow();
        qint64 peak = before;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&peak] { peak = std::max(peak, residentNow()); });
        sampler.start(2);

        const std::exception_ptr error = sendThrough(client, server.baseUrl());
        peak = std::max(peak, residentNow());
        QCOMPARE(sentenceOf(error), u"The response was too large to read."_s);
        // The body is bounded at 32 MiB; with Qt's buffers on the way, well under 128 MiB more.
        const qint64 grown = peak - before;
        QVERIFY2(grown < 128 * mebibyte, qPrintable(u"resident memory grew by %1 MiB"_s.arg(grown / mebibyte)));
        // The transfer was cut off, not read to its end.
        if (bodyBytes > 256 * mebibyte)
            QVERIFY2(server.bodyBytesSent() < 256 * mebibyte, "the body was read on past its bound");
    }

    void aBodyAtTheBoundIsReadWhole_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("announced, at the bound") << Framing::contentLength << qint64(4096) << true;
        QTest::newRow("chunked, at the bound") << Framing::chunked << qint64(4096) << true;
        QTest::newRow("announced, one byte past") << Framing::contentLength << qint64(4097) << false;
        QTest::newRow("chunked, one byte past") << Framing::chunked << qint64(4097) << false;
    }

    void aBodyAtTheBoundIsReadWhole()
    {
        QFETCH(Framing, framing);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, read);

        FloodHttpServer server(framing, bodyBytes);
        QVERIFY(server.start());
        HttpRequest request = HttpRequest::make(server.baseUrl());
        request.maxBodyBytes = 4096;
        const Outcome<HttpReply> outcome = QCoro::waitFor(settle(Transport::data(std::move(request))));
        if (read) {
            QVERIFY2(!outcome.hasError(), qPrintable(sentenceOf(outcome.error())));
            QCOMPARE(outcome.value().body, QByteArray(bodyBytes, 'x'));
        } else {
            QCOMPARE(sentenceOf(outcome.error()), u"The response was too large to read."_s);
        }
    }
};

QTEST_GUILESS_MAIN(WholeBodyLimitsTest)
#include "wholebodylimitstest.moc"

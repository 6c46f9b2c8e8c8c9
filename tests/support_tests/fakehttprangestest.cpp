// FakeHttpServer as a download server: Range requests and a download resumed after a dropped connection.
#include "support/FakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Headers = QList<std::pair<QByteArray, QByteArray>>;

namespace {

constexpr int waitMs = 5000;

bool waitFinished(QNetworkReply *reply)
{
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(waitMs);
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray numberedBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

} // namespace

class FakeHttpRangesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;

    QNetworkReply *get(const QString &path, const Headers &headers = {})
    {
        QNetworkRequest request(m_server->url(path));
        request.setTransferTimeout(waitMs);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        return m_nam->get(request);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_nam->setProxy(QNetworkProxy::NoProxy);
    }

    void cleanup()
    {
        m_nam.reset();
        m_server.reset();
    }

    void servesRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("ifRange");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");

        const QByteArray all = numberedBytes(100);
        QTest::newRow("no range") << QByteArray() << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("closed range") << "bytes=10-19"_ba << QByteArray() << 206 << all.mid(10, 10)
                                      << "bytes 10-19/100"_ba;
        QTest::newRow("open range") << "bytes=90-"_ba << QByteArray() << 206 << all.mid(90) << "bytes 90-99/100"_ba;
        QTest::newRow("suffix range") << "bytes=-5"_ba << QByteArray() << 206 << all.mid(95) << "bytes 95-99/100"_ba;
        QTest::newRow("end past the size is cut")
            << "bytes=95-500"_ba << QByteArray() << 206 << all.mid(95) << "bytes 95-99/100"_ba;
        QTest::newRow("start past the end")
            << "bytes=100-"_ba << QByteArray() << 416 << QByteArray() << "bytes */100"_ba;
        QTest::newRow("empty suffix") << "bytes=-0"_ba << QByteArray() << 416 << QByteArray() << "bytes */100"_ba;
        QTest::newRow("reversed range is ignored") << "bytes=5-2"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("several ranges: whole body") << "bytes=0-1,5-6"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("other unit is ignored") << "items=0-5"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("If-Range names this body") << "bytes=98-"_ba
                                                  << "\"v2\""_ba << 206 << all.mid(98) << "bytes 98-99/100"_ba;
        QTest::newRow("If-Range names an older body") << "bytes=98-"_ba
                                                      << "\"v1\""_ba << 200 << all << QByteArray();
    }

    void servesRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, ifRange);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        // Pieces of 7 bytes: a slice must cut across them.
        m_server->on("GET", u"/model.gguf"_s)
            .reply(FakeHttpResponse::bytesWithRanges(numberedBytes(100)).withHeader("ETag", "\"v2\"").withChunkSize(7));

        Headers headers;
        if (!range.isEmpty())
            headers.append({ "Range", range });
        if (!ifRange.isEmpty())
            headers.append({ "If-Range", ifRange });
        QNetworkReply *reply = get(u"/model.gguf"_s, headers);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        QCOMPARE(reply->rawHeader("Accept-Ranges"), "bytes"_ba);
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(body.size()));
    }

    void resumesDownloadAfterDrop()
    {
        const QByteArray model = numberedBytes(1000);
        m_server->on("GET", u"/hub/model.bin"_s)
            .reply(FakeHttpResponse::bytesWithRanges(model).withChunkSize(100, 1ms).withDropAfterBytes(250))
            .serveBytesWithRanges(model);

        QNetworkReply *first = get(u"/hub/model.bin"_s);
        QByteArray saved;
        connect(first, &QNetworkReply::readyRead, this, [&] { saved += first->readAll(); });
        QVERIFY(waitFinished(first));
        saved += first->readAll();
        QCOMPARE(saved.size(), 250);

        QNetworkReply *rest
            = get(u"/hub/model.bin"_s, { { "Range", "bytes=" + QByteArray::number(saved.size()) + '-' } });
        QVERIFY(waitFinished(rest));
        QCOMPARE(statusOf(rest), 206);
        QCOMPARE(saved + rest->readAll(), model);
    }
};

QTEST_GUILESS_MAIN(FakeHttpRangesTest)
#include "fakehttprangestest.moc"

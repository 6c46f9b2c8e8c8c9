// Every client against answers that never end: a chunked body without end from a server on its own
// thread (while the main thread pauses, Qt reads only a bounded way ahead of it; resident memory
// stays within a bound and the request ends with its sentence), and a body
// that trickles a byte at a time (the request ends at its overall deadline, timed on a manual clock).
// test-timeout: 300
// test-lock: github-token
#include "integrations/EveryClient.h"

#include "base/async/ManualClock.h"
#include "models/RequestErrorText.h"
#include "support/ClientServerFixture.h"
#include "support/EndlessHttpServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace EveryClient;

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
/// The most a server may send while the reader reads nothing: Qt's read buffer (1 MiB for a whole
/// read, twice the line bound for a stream) and the sockets' buffers on both ends.
constexpr qint64 pausedBound = 64 * mebibyte;

qint64 residentNow()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

class EndlessReplyTest : public QObject {
    Q_OBJECT

    ClientTesting::ClientServerFixture m_net { &Endpoints::linear };

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    void cleanup() { KeychainStore::deleteAll(); }

    void anEndlessBodyEndsWithinTheMemoryBound_data()
    {
        QTest::addColumn<Send>("send");
        for (const Call &call : calls())
            QTest::newRow(call.name) << call.send;
        QTest::newRow("transport") << Send(
            [](const QUrl &base) { return failureOf(Transport::data(HttpRequest::make(base))); });
    }

    void anEndlessBodyEndsWithinTheMemoryBound()
    {
        QFETCH(Send, send);
        EndlessHttpServer server;
        QVERIFY(server.start());
        const Addresses addresses(server.baseUrl());
        storeCredentials(server.baseUrl());

        const qint64 before = residentNow();
        qint64 peak = before;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&peak] { peak = std::max(peak, residentNow()); });
        sampler.start(2);
        // Once the body flows, the main thread stops reading for up to a second, as a busy one
        // would: how far Qt reads ahead of it then is the bound itself, not a race between the
        // server and the reader (a reader that kept up hid a missing bound). With the bound the
        // server is held after a few MiB (Qt's buffer and the sockets'); without it Qt's network
        // thread takes all it is sent. Every turn of the loop looks, so with the bound the pause
        // comes within the first MiB.
        qint64 sentWhilePaused = -1;
        QTimer pause;
        connect(&pause, &QTimer::timeout, this, [&] {
            const qint64 start = server.bodyBytesSent();
            if (start == 0)
                return;
            pause.stop();
            QElapsedTimer paused;
            paused.start();
            while (paused.elapsed() < 1000 && server.bodyBytesSent() - start < 4 * pausedBound)
                QThread::msleep(10);
            sentWhilePaused = server.bodyBytesSent() - start;
            peak = std::max(peak, residentNow());
        });
        pause.start(0);
        const std::exception_ptr error = send(server.baseUrl());
        peak = std::max(peak, residentNow());

        QVERIFY2(sentenceOf(error).contains(*transportErrorText(TransportError::Code::tooLarge)),
            qPrintable(sentenceOf(error)));
        QVERIFY2(sentWhilePaused >= 0, "the whole body was read before the main thread's pause: nothing bounds Qt's reads");
        QVERIFY2(sentWhilePaused < pausedBound,
            qPrintable(u"%1 MiB sent while the main thread read nothing"_s.arg(sentWhilePaused / mebibyte)));
        // The body is bounded at 32 MiB and Qt reads at most 1 MiB ahead; the address sanitizer
        // keeps up to 256 MiB of freed buffers resident besides. Without the read buffer's bound the
        // process passes 3 GiB.
        const qint64 grown = peak - before;
        QVERIFY2(grown < 512 * mebibyte, qPrintable(u"resident memory grew by %1 MiB"_s.arg(grown / mebibyte)));
    }

    void aTricklingBodyEndsAtItsDeadline_data()
    {
        QTest::addColumn<Send>("send");
        QTest::addColumn<bool>("writes");
        for (const Call &call : calls())
            QTest::newRow(call.name) << call.send << call.writes;
    }

    void aTricklingBodyEndsAtItsDeadline()
    {
        QFETCH(Send, send);
        QFETCH(bool, writes);
        FakeHttpServer server;
        QVERIFY(server.start());
        const Addresses addresses(server.baseUrl());
        storeCredentials(server.baseUrl());
        // A byte every 100 ms for 8 s (never silent long enough for the silence time-out); a
        // byte every few seconds behaves the same, only slower.
        QList<FakeHttpResponse::Chunk> bytes;
        for (int i = 0; i < 80; ++i)
            bytes.append({ QByteArray(1, ' '), 100ms });
        bytes.append({ QByteArray("{}"), 100ms });
        server.onPrefix("*", u"/"_s).reply(FakeHttpResponse::stream(bytes, "application/json"));
        ManualClock clock;
        Transport::setClock(&clock);
        // Once a request has trickled for a moment, the deadlines' clock moves on by ten minutes.
        QObject advancing;
        connect(&server, &FakeHttpServer::requestReceived, &advancing,
            [&clock, &advancing] { QTimer::singleShot(300ms, &advancing, [&clock] { clock.advance(10min); }); });

        QElapsedTimer elapsed;
        elapsed.start();
        const std::exception_ptr error = send(server.baseUrl());
        Transport::setClock(nullptr);

        QVERIFY2(elapsed.elapsed() < 6000, qPrintable(u"it took %1 ms"_s.arg(elapsed.elapsed())));
        // A write whose answer did not end in time may have been carried out.
        const auto code = writes ? TransportError::Code::lostAfterSending : TransportError::Code::timedOut;
        const QString expected = writes ? u"may have gone through"_s : *transportErrorText(code);
        QVERIFY2(sentenceOf(error).contains(expected), qPrintable(sentenceOf(error)));
    }
};

QTEST_GUILESS_MAIN(EndlessReplyTest)
#include "endlessreplytest.moc"

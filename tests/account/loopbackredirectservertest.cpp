/*
 * Exercises the local HTTP listener that receives an OAuth redirect, from parsing of raw bytes up
 * to real sockets. Table cases feed the static functions parseRedirect, pageMessage, response and
 * judge, which need no running server. The other cases start a server, connect over TCP and watch
 * the bytes sent back, the open connection count and the outcome of waitForRedirect. Where limits
 * must run out, a ManualClock goes to the server and time moves by advance, while socket events
 * still need the real event loop. A wait is an eager task, so it can be begun first and awaited
 * after the browser side has acted.
 */
#include "base/net/LoopbackRedirectServer.h"
#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Redirect = LoopbackRedirectServer::Redirect;
using Verdict = LoopbackRedirectServer::Verdict;

// addColumn and QFETCH store and check column types through Qt's metatype system. The optional is
// a type of its own there, distinct from the plain Redirect.
Q_DECLARE_METATYPE(Redirect)
Q_DECLARE_METATYPE(std::optional<Redirect>)
Q_DECLARE_METATYPE(Verdict::Kind)

namespace {

// The pages are spelled out in full, not built from server code, so a change of wording there
// fails here. The service name in them has to match the label that the cases pass to the server
// and to pageMessage.
const QString connectedPage = u"Quorvel is connected to Granola. You can close this tab and return to Quorvel."_s;
const QString cancelledPage = u"Granola sign-in was cancelled. You can close this tab and return to Quorvel."_s;
const QString unexpectedPage = u"This wasn't the sign-in response Quorvel expected. You can close this tab."_s;

// Table cells are matched by exact type. Streaming a bare std::nullopt would deliver
// std::nullopt_t where the column holds std::optional<QString>, so rows use this typed empty
// value.
std::optional<QString> none()
{
    return std::nullopt;
}

// All three parameters share one type, so a swapped pair would still compile; the order is code,
// state, error.
Redirect redirect(std::optional<QString> code, std::optional<QString> state, std::optional<QString> error)
{
    return Redirect { std::move(code), std::move(state), std::move(error) };
}

struct Answer {
    // Zero is no HTTP status, so the default Answer that browse returns on a timeout fails any
    // comparison with 200.
    int status = 0;
    QByteArray body;
};

/// Plays the browser: one GET through the network stack, as a browser following a redirect would.
Answer browse(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // The spy is attached before the reply's state is checked, so a finish cannot slip through
    // between the two. Its wait runs the event loop, which also lets a server on this same thread
    // accept and answer.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10'000))
        return {};
    Answer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    // Status and body have been copied out by now. The reply is freed once control is back in the
    // event loop, not in the middle of its own signal handling.
    reply->deleteLater();
    return answer;
}

/// The raw bytes a peer gets back for `request`, read until the server closes.
QByteArray exchangeRaw(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This blocks without running the event loop, yet it can succeed before the server code has
    // noticed the peer, because the operating system completes the handshake for a listening
    // socket.
    if (!socket.waitForConnected(5'000))
        return {};
    socket.write(request);
    socket.flush();
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Ends when the server closes the connection, or after ten seconds if it never does; in that
    // case the bytes read so far are returned.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10'000) {
        QSignalSpy readable(&socket, &QTcpSocket::readyRead);
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        // Buffered data is drained before waiting, because readyRead announces newly arriving data
        // and would stay silent about bytes that are already here.
        received += socket.readAll();
        // Each pass waits at most 200 ms, and the wait runs the event loop that the server needs
        // too. A disconnect seen meanwhile also leads to a read, since the last bytes may have
        // come with it.
        if (readable.wait(200) || !closed.isEmpty())
            received += socket.readAll();
    }
    received += socket.readAll();
    return received;
}

// Takes the message out of the page by looking for the exact opening tag, style included. Without
// either tag the result is empty, so changed markup shows up as a mismatch with the expected
// sentence.
QString pageText(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const qsizetype start = text.indexOf(u"<p style=\"font-size: 1.1em;\">"_s);
    const qsizetype end = text.indexOf(u"</p>"_s);
    if (start < 0 || end < 0)
        return {};
    // The search gives the position of the tag itself, so its length is added: a tag at 100 with
    // 29 characters puts the text at 129.
    const qsizetype from = start + qsizetype(u"<p style=\"font-size: 1.1em;\">"_s.size());
    return text.mid(from, end - from);
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. The object keeps no
// fields, and cases that need a server create their own, so none relies on another having run.
class LoopbackRedirectServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty optional means the request is no callback at all, while a Redirect with three empty
    // fields is a callback without usable parameters. The page follows from that: unexpected for
    // the former, cancelled if an error is present, connected otherwise.
    void parsesTheCallbackAndPicksThePage_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<std::optional<Redirect>>("expected");
        QTest::addColumn<QString>("message");

        const auto get
            = [](const QByteArray &target) -> QByteArray { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"; };
        QTest::newRow("code and state") << get("/oauth/callback?code=abc&state=xyz")
                                        << std::optional(redirect(u"abc"_s, u"xyz"_s, none())) << connectedPage;
        QTest::newRow("declined") << get("/oauth/callback?error=access_denied&state=xyz")
                                  << std::optional(redirect(none(), u"xyz"_s, u"access_denied"_s)) << cancelledPage;
        // The parser keeps the code next to the error; it is the choice of page that lets the
        // error win.
        QTest::newRow("error wins over a code")
            << get("/oauth/callback?code=abc&error=server_error")
            << std::optional(redirect(u"abc"_s, none(), u"server_error"_s)) << cancelledPage;
        // A callback without parameters still parses and still gets the connected page. Whether
        // the code and state suffice is decided by judge, not here.
        QTest::newRow("no query") << get("/oauth/callback") << std::optional(redirect(none(), none(), none()))
                                  << connectedPage;
        QTest::newRow("prefix of a longer path")
            << get("/oauth/callbackextra?code=1") << std::optional(redirect(u"1"_s, none(), none())) << connectedPage;
        QTest::newRow("first of two codes") << get("/oauth/callback?code=first&code=second")
                                            << std::optional(redirect(u"first"_s, none(), none())) << connectedPage;
        // An empty value counts as absent, so judge can report a missing code instead of accepting
        // an empty one.
        QTest::newRow("code without a value")
            << get("/oauth/callback?code=&state=s") << std::optional(redirect(none(), u"s"_s, none())) << connectedPage;
        // The query is split before it is decoded: a%20b%26c becomes "a b&c" as one value, and the
        // decoded ampersand does not start a new parameter. %2B comes out as a plus sign, not a
        // space.
        QTest::newRow("percent-encoded space and ampersand")
            << get("/oauth/callback?code=a%20b%26c&state=%2Bx") << std::optional(redirect(u"a b&c"_s, u"+x"_s, none()))
            << connectedPage;
        // Names must match in full and in case: Code, codes and error_description are ignored, so
        // all three fields stay empty.
        QTest::newRow("only exact names") << get("/oauth/callback?Code=a&error_description=x&codes=b")
                                          << std::optional(redirect(none(), none(), none())) << connectedPage;
        QTest::newRow("favicon") << get("/favicon.ico") << std::optional<Redirect>() << unexpectedPage;
        QTest::newRow("root") << get("/") << std::optional<Redirect>() << unexpectedPage;
        QTest::newRow("POST") << QByteArray("POST /oauth/callback?code=a HTTP/1.1\r\n\r\n") << std::optional<Redirect>()
                              << unexpectedPage;
        QTest::newRow("lower-case get") << QByteArray("get /oauth/callback?code=a HTTP/1.1\r\n\r\n")
                                        << std::optional<Redirect>() << unexpectedPage;
        QTest::newRow("one piece") << QByteArray("GET\r\n\r\n") << std::optional<Redirect>() << unexpectedPage;
        // The bytes ff fe are not valid UTF-8. The whole request is turned down instead of being
        // decoded with replacement characters.
        QTest::newRow("not UTF-8") << QByteArray("GET /oauth/callback?code=\xff\xfe HTTP/1.1\r\n\r\n")
                                   << std::optional<Redirect>() << unexpectedPage;
        QTest::newRow("bad percent escape")
            << get("/oauth/callback?code=%zz") << std::optional<Redirect>() << unexpectedPage;
    }

    void parsesTheCallbackAndPicksThePage()
    {
        QFETCH(QByteArray, request);
        QFETCH(std::optional<Redirect>, expected);
        QFETCH(QString, message);

        const std::optional<Redirect> parsed = LoopbackRedirectServer::parseRedirect(request);
        // A failing QCOMPARE leaves the function, so the dereferences of parsed below are reached
        // only when both optionals agree.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(parsed->code, expected->code);
            QCOMPARE(parsed->state, expected->state);
            QCOMPARE(parsed->error, expected->error);
        }
        QCOMPARE(LoopbackRedirectServer::pageMessage(u"Granola"_s, parsed), message);

        // The wire form: status, the four header lines, and a length that counts UTF-8 bytes.
        const QByteArray wire = LoopbackRedirectServer::response(u"Granola"_s, parsed);
        const qsizetype split = wire.indexOf("\r\n\r\n");
        QVERIFY(split > 0);
        const QByteArray head = wire.left(split);
        const QByteArray body = wire.mid(split + 4);
        // The length is taken from the body in bytes, and the head is compared as a whole, so an
        // extra, missing or reordered header fails as well.
        const QByteArray expectedHead = QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                                   "Content-Length: ")
            + QByteArray::number(body.size()) + QByteArray("\r\nConnection: close");
        QCOMPARE(head, expectedHead);
        QVERIFY(body.startsWith("<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvel</title></head>\n"));
        QVERIFY(body.endsWith("</p></body></html>"));
        QCOMPARE(pageText(body), message);
    }

    // Several rows carry more than one fault to pin the order of the checks. The declined row has
    // a code, a wrong state and an error, and the error decides.
    void judgesErrorThenStateThenCode_data()
    {
        QTest::addColumn<Redirect>("received");
        QTest::addColumn<std::optional<QString>>("sentState");
        QTest::addColumn<Verdict::Kind>("kind");
        QTest::addColumn<QString>("value");

        const std::optional<QString> sent = u"s1"_s;
        QTest::newRow("authorized") << redirect(u"c"_s, u"s1"_s, none()) << sent << Verdict::Kind::authorized << u"c"_s;
        QTest::newRow("declined before the state")
            << redirect(u"c"_s, u"other"_s, u"access_denied"_s) << sent << Verdict::Kind::denied << u"access_denied"_s;
        // Only the value access_denied counts as denied; here another error becomes failed, with
        // its text handed on as the value.
        QTest::newRow("another error") << redirect(none(), none(), u"server_error"_s) << sent << Verdict::Kind::failed
                                       << u"server_error"_s;
        QTest::newRow("state differs") << redirect(u"c"_s, u"s2"_s, none()) << sent << Verdict::Kind::stateMismatch
                                       << QString();
        QTest::newRow("state absent") << redirect(u"c"_s, none(), none()) << sent << Verdict::Kind::stateMismatch
                                      << QString();
        // Both the code is missing and the state is wrong; the mismatch is reported because the
        // state is looked at first.
        QTest::newRow("state before the code")
            << redirect(none(), u"s2"_s, none()) << sent << Verdict::Kind::stateMismatch << QString();
        QTest::newRow("no code") << redirect(none(), u"s1"_s, none()) << sent << Verdict::Kind::missingCode
                                 << QString();
        // With no state sent there is nothing to compare, so whatever state comes back is ignored.
        QTest::newRow("no state sent, none read")
            << redirect(u"c"_s, u"anything"_s, none()) << none() << Verdict::Kind::authorized << u"c"_s;
    }

    void judgesErrorThenStateThenCode()
    {
        QFETCH(Redirect, received);
        QFETCH(std::optional<QString>, sentState);
        QFETCH(Verdict::Kind, kind);
        QFETCH(QString, value);

        const Verdict verdict = LoopbackRedirectServer::judge(received, sentState);
        QCOMPARE(verdict.kind, kind);
        QCOMPARE(verdict.value, value);
    }

    void errorSentences()
    {
        using LoopbackError = LoopbackRedirectServer::LoopbackError;
        QCOMPARE(LoopbackError::unavailable(u"Google"_s).description(),
            u"Could not open a local port for Google sign-in."_s);
        QCOMPARE(LoopbackError::unavailable(u"Google"_s, u"in use"_s).description(),
            u"Could not open a local port for Google sign-in (in use)."_s);
        QCOMPARE(
            LoopbackError::timedOut(u"Granola"_s).description(), u"Granola sign-in timed out. Try connecting again."_s);
        // The what() text is the same sentence in UTF-8, so code that catches a plain
        // std::exception can show it too.
        QCOMPARE(QString::fromUtf8(LoopbackError::timedOut(u"Granola"_s).what()),
            u"Granola sign-in timed out. Try connecting again."_s);
    }

    void answersTheBrowserAndHandsOverTheRedirect()
    {
        LoopbackRedirectServer server(u"Granola"_s);
        QCOMPARE(server.label(), u"quorvel.oauth.loopback.granola"_s);
        const quint16 port = server.start();
        QVERIFY(port != 0);
        QCOMPARE(
            LoopbackRedirectServer::redirectURI(port).toString(), u"http://127.0.0.1:%1/oauth/callback"_s.arg(port));

        // settle turns a thrown exception into an Outcome. The task is kept without being awaited,
        // so the wait is pending while the browser requests below are served.
        auto waiting = settle(server.waitForRedirect(300s));
        QNetworkAccessManager browser;
        // Requests that are not the callback get a page and leave the wait open.
        const Answer favicon = browse(browser, QUrl(u"http://127.0.0.1:%1/favicon.ico"_s.arg(port)));
        QCOMPARE(favicon.status, 200);
        QCOMPARE(pageText(favicon.body), unexpectedPage);

        QUrl callback = LoopbackRedirectServer::redirectURI(port);
        callback.setQuery(u"code=abc&state=xyz"_s);
        const Answer page = browse(browser, callback);
        QCOMPARE(page.status, 200);
        QCOMPARE(pageText(page.body), connectedPage);

        // Runs the event loop until the task is done. The task is moved in because QCoro tasks
        // cannot be copied.
        const Outcome<Redirect> outcome = QCoro::waitFor(std::move(waiting));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->code, std::optional<QString>(u"abc"_s));
        QCOMPARE(outcome->state, std::optional<QString>(u"xyz"_s));
        QCOMPARE(outcome->error, std::optional<QString>());

        // A later callback is answered from its own query and dropped; a second wait repeats the first.
        QUrl second = LoopbackRedirectServer::redirectURI(port);
        second.setQuery(u"error=access_denied"_s);
        QCOMPARE(pageText(browse(browser, second).body), cancelledPage);
        const Outcome<Redirect> again = QCoro::waitFor(settle(server.waitForRedirect(300s)));
        QVERIFY(again.has_value());
        QCOMPARE(again->code, std::optional<QString>(u"abc"_s));

        server.stop();
        QTcpServer reuse;
        QVERIFY2(reuse.listen(QHostAddress::LocalHost, port), "the port is free again after stop()");
        server.stop(); // a second stop is harmless
    }

    void redirectBeforeTheWaitIsReturnedAtOnce()
    {
        LoopbackRedirectServer server(u"Granola"_s);
        const quint16 port = server.start();
        const QByteArray answer = exchangeRaw(port, "GET /oauth/callback?code=early HTTP/1.1\r\n\r\n");
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        // Polls with the event loop running until the server has let go of the connection, so the
        // redirect arrived entirely before any wait was opened.
        QTRY_COMPARE(server.openConnectionCount(), 0);
        // No further request is sent, so the result has to come from the redirect stored earlier,
        // not from something arriving within the millisecond.
        const Outcome<Redirect> outcome = QCoro::waitFor(settle(server.waitForRedirect(1ms)));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->code, std::optional<QString>(u"early"_s));
    }

    // An empty message does not mean an empty page: it marks the row in which no answer may come
    // and selects the other branch of the case.
    void incompleteRequestsAreAnsweredFromWhatArrived_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("message");

        // 64 KiB is 65,536 bytes and the filler alone has 66,000, so the limit is passed without
        // an empty line. The request line came first and is enough to parse the callback.
        QTest::newRow("over 64 KiB without an empty line")
            << QByteArray("GET /oauth/callback?code=big HTTP/1.1\r\nX-Fill: " + QByteArray(66'000, 'a'))
            << connectedPage;
        // A peer that half-closes after a partial request is not answered: the socket layer closes
        // the connection at the end of its input. Browsers never half-close.
        QTest::newRow("partial line, peer stays") << QByteArray("GET /oauth/callback?code=half") << QString();
    }

    void incompleteRequestsAreAnsweredFromWhatArrived()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, message);

        ManualClock clock;
        // The second argument is the port, left open here. The server holds a pointer to the
        // clock, so the clock is declared first and is destroyed last.
        LoopbackRedirectServer server(u"Granola"_s, std::nullopt, &clock);
        const quint16 port = server.start();
        if (message.isEmpty()) {
            // Nothing is answered until the request is complete; the idle limit closes it.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket.waitForConnected(5'000));
            socket.write(request);
            // The connection must be accepted before the clock moves, or its idle time would not
            // have begun when advance is called.
            QTRY_COMPARE(server.openConnectionCount(), 1);
            QVERIFY(!socket.waitForReadyRead(200));
            clock.advance(LoopbackRedirectServer::defaultIdleLimit);
            QTRY_VERIFY(socket.state() == QAbstractSocket::UnconnectedState);
            QCOMPARE(socket.readAll(), QByteArray());
            return;
        }
        const QByteArray answer = exchangeRaw(port, request);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(80).constData());
        QCOMPARE(pageText(answer.mid(answer.indexOf("\r\n\r\n") + 4)), message);
    }

    void portInUseFailsWithTheSystemsReason()
    {
        QTcpServer occupant;
        // Port 0 lets the system choose a free one, which the server below is then told to use
        // while it is still taken.
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        LoopbackRedirectServer server(u"Granola"_s, occupant.serverPort());
        try {
            (void)server.start();
            QFAIL("start() succeeded on a taken port");
        } catch (const LoopbackRedirectServer::LoopbackError &error) {
            QCOMPARE(error.kind(), LoopbackRedirectServer::LoopbackError::Kind::unavailable);
            // The reason is worded by the system and differs between platforms, so it is checked
            // for presence and then inserted into the expected sentence.
            QVERIFY(error.detail() && !error.detail()->isEmpty());
            QCOMPARE(error.description(),
                u"Could not open a local port for Granola sign-in ("_s + *error.detail() + u")."_s);
        }
        server.stop();
    }

    void waitEndsByTimeoutStopOrCancellation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("timeout") << u"timeout"_s;
        QTest::newRow("stop") << u"stop"_s;
        QTest::newRow("task cancelled") << u"cancel"_s;
    }

    void waitEndsByTimeoutStopOrCancellation()
    {
        QFETCH(QString, how);
        ManualClock clock;
        LoopbackRedirectServer server(u"Granola"_s, std::nullopt, &clock);
        const quint16 port = server.start();
        // An idle connection (a browser's spare socket) is closed when the wait ends.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(idle.waitForConnected(5'000));
        QTRY_COMPARE(server.openConnectionCount(), 1);

        std::stop_source stop;
        auto waiting = settle(server.waitForRedirect(300s, stop.get_token()));
        if (how == u"timeout"_s) {
            // 299 of 300 seconds leave the wait open, and one more second reaches the limit
            // exactly. Events are processed in between so that a wait ended too early would show.
            clock.advance(299s);
            QCoreApplication::processEvents();
            QVERIFY(!waiting.isReady()); // still waiting
            clock.advance(1s);
        } else if (how == u"stop"_s) {
            server.stop();
        } else {
            stop.request_stop();
        }
        const Outcome<Redirect> outcome = QCoro::waitFor(std::move(waiting));
        QVERIFY(outcome.hasError());
        try {
            std::rethrow_exception(outcome.error());
        } catch (const LoopbackRedirectServer::LoopbackError &error) {
            // The exception type has to fit the way the wait was ended: a timeout gives
            // LoopbackError, while stop and a requested cancellation both give CancelledError.
            QCOMPARE(how, u"timeout"_s);
            QCOMPARE(error.description(), u"Granola sign-in timed out. Try connecting again."_s);
        } catch (const CancelledError &) {
            QVERIFY(how != u"timeout"_s);
        }
        // Compared without polling: the server side has dropped its connections by the time the
        // wait returns. The peer learns of it through the event loop, hence the polling on the
        // next line.
        QCOMPARE(server.openConnectionCount(), 0);
        QTRY_VERIFY(idle.state() == QAbstractSocket::UnconnectedState);

        // A callback after the wait has ended is still answered, and changes nothing.
        if (how != u"stop"_s) {
            const QByteArray late = exchangeRaw(port, "GET /oauth/callback?code=late HTTP/1.1\r\n\r\n");
            QCOMPARE(pageText(late.mid(late.indexOf("\r\n\r\n") + 4)), connectedPage);
            // The clock no longer moves, so this wait could not time out by itself. That it fails
            // at once shows that the first ending is kept, even though a valid callback has come
            // since.
            const Outcome<Redirect> again = QCoro::waitFor(settle(server.waitForRedirect(300s)));
            QVERIFY(again.hasError());
        }
        server.stop();
    }

    void idleConnectionIsClosed()
    {
        ManualClock clock;
        LoopbackRedirectServer server(u"Granola"_s, std::nullopt, &clock);
        const quint16 port = server.start();
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(silent.waitForConnected(5'000));
        silent.write("GET /oauth/callback?code=slow HTTP/1.1\r\n"); // never finished
        QTRY_COMPARE(server.openConnectionCount(), 1);
        // One second short of the limit the connection must still be open; the next second closes
        // it. The count is compared straight after advance, so the close does not depend on
        // another turn of the event loop.
        clock.advance(LoopbackRedirectServer::defaultIdleLimit - 1s);
        QCoreApplication::processEvents();
        QCOMPARE(server.openConnectionCount(), 1);
        clock.advance(1s);
        QCOMPARE(server.openConnectionCount(), 0);
        QTRY_VERIFY(silent.state() == QAbstractSocket::UnconnectedState);

        // An unfinished request is no redirect: the wait is still open.
        auto waiting = settle(server.waitForRedirect(300s));
        QCoreApplication::processEvents();
        server.stop();
        // Had the half-sent request been stored as a redirect, the wait would have returned its
        // code; an error shows that stop ended it.
        QVERIFY(QCoro::waitFor(std::move(waiting)).hasError());
    }
};

// Runs the cases under a QCoreApplication, which supplies the event loop without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LoopbackRedirectServerTest)
#include "loopbackredirectservertest.moc"

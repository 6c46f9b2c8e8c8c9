// Cloud transcription against a local server: the OpenAI upload's bytes and key choice, the
// backend upload's headers and its 401 repeat, and the failure sentences of both routes.
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "dictation/TranscriptionClient.h"
#include "models/AccountTokenProvider.h"
#include "support/ClientServerFixture.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ClientTesting;

namespace {

/// A signed-in session with scripted tokens.
class TranscriptionSession : public AccountTokenProvider {
public:
    // Resetting this signs the session out: isAuthenticated() turns false and validAccessToken()
    // yields nullopt from that moment.
    std::optional<QString> token = u"access-1"_s;
    std::optional<QString> refreshed = u"access-2"_s;
    int refreshCalls = 0;

    bool isAuthenticated() const override { return token.has_value(); }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return token; }
    // Hands out the scripted value without storing it in token, so validAccessToken() still gives
    // "access-1" afterwards. A request carrying "access-2" therefore took it from this call.
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override
    {
        ++refreshCalls;
        co_return refreshed;
    }
};

// Split after \x18 because a hex escape has no length limit and would swallow the "f" of "ftyp".
// The NUL bytes, the CRLF and the dashes show up an upload that stops at a NUL, rewrites line ends
// or mistakes content for a boundary.
constexpr char kClipLiteral[] = "\x00\x00\x00\x18" "ftypM4A \r\n--fake audio--";
// The length has to be given: without it QByteArray stops at the first NUL, which is byte 0, and
// the clip would be empty. The 1 taken off is the literal's own terminator.
const QByteArray kClipBytes(kClipLiteral, sizeof kClipLiteral - 1);

// Blocks until the task ends and turns its outcome into a pair with exactly one half set: the
// value, or the exception it threw. Tests can then check failures without a try block of their
// own.
template <typename T> std::pair<std::optional<T>, std::exception_ptr> settleNow(QCoro::Task<T> task)
{
    // The task comes in as a parameter, not a capture: parameters are moved into the coroutine
    // frame, while captures stay behind in the lambda object.
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
        try {
            co_return std::pair<std::optional<T>, std::exception_ptr> { co_await std::move(inner), nullptr };
        } catch (...) {
            // The exception_ptr keeps the exception alive after this handler ends, so sentenceOf()
            // and the decoding test can rethrow it later.
            co_return std::pair<std::optional<T>, std::exception_ptr> { std::nullopt, std::current_exception() };
        }
    };
    return QCoro::waitFor(wrapped(std::move(task)));
}

QString sentenceOf(const std::exception_ptr &error)
{
    // A call that succeeded has no exception and gives an empty string, so comparing with an
    // expected failure sentence fails rather than crashing.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The sentences hold an em dash and in one row an emoji, so the bytes of what() must be
        // read as UTF-8.
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Both routes reach one fake server, and the request path tells them apart:
// /v1/audio/transcriptions for OpenAI, /functions/v1/transcribe for the backend. init() and
// cleanup() start and stop it around each test function and data row, so the recorded requests
// belong to the running case.
class TranscriptionClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_openAI { &Endpoints::openAI };
    // Held by pointer because it can only be made in init(), once the server runs and has a base
    // URL, and must end in cleanup().
    std::unique_ptr<Endpoints::ScopedOverride> m_backend;
    QTemporaryDir m_dir;
    QString m_clip;
    TranscriptionSession m_session;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        QVERIFY2(m_openAI.startKeyring(), qPrintable(m_openAI.failure()));
        m_clip = m_dir.filePath(u"clip.m4a"_s);
        QFile file(m_clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile goes out of scope right after this, which flushes and closes it, so the clip
        // is complete on disk before the first test reads it.
        file.write(kClipBytes);
    }

    void init()
    {
        QVERIFY(m_openAI.startServer());
        m_backend = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, m_openAI.server->baseUrl());
        // m_session is shared by all cases. managedSignedOutSendsNothing() clears the token and
        // the 401 cases raise the counter, so the script is restored here.
        m_session.token = u"access-1"_s;
        m_session.refreshed = u"access-2"_s;
        m_session.refreshCalls = 0;
        AccountTokenProvider::setShared(&m_session);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the provider and the backend override go
        // before the server they were set up for.
        AccountTokenProvider::setShared(nullptr);
        m_backend.reset();
        m_openAI.stopServer();
    }

    void openAIUploadsMultipartWithTeamKeyFirst()
    {
        // Both keys are stored so that the choice between them shows: the Authorization header
        // below must carry "sk-team", not "sk-own".
        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        KeychainStore::saveString(u"sk-team"_s, u"org-api-key-openai"_s);
        m_openAI.server->on("POST", u"/v1/audio/transcriptions"_s).reply(FakeHttpResponse::text(" \n hello world \n"));

        const auto [text, error] = settleNow(TranscriptionClient::transcribeWithOpenAI(m_clip));
        QVERIFY2(!error, qPrintable(sentenceOf(error)));
        QCOMPARE(*text, u"hello world"_s);

        const RecordedRequest request = m_openAI.server->lastRequest();
        QCOMPARE(request.header("Authorization"), "Bearer sk-team"_ba);
        const QByteArray contentType = request.header("Content-Type");
        QVERIFY(contentType.startsWith("multipart/form-data; boundary=quorvel-"));
        const QByteArray boundary = contentType.mid(QByteArray("multipart/form-data; boundary=").size());
        // The prefix "quorvel-" accounts for the 8. The next check compares the other 36
        // characters with their own upper case, so a single lower-case letter fails it.
        QCOMPARE(boundary.size(), 8 + 36);
        QCOMPARE(boundary.mid(8), boundary.mid(8).toUpper());
        // Rebuilt around the boundary read from the request, then compared byte for byte: the
        // order of the parts, the blank line after each part's headers and the closing "--" all
        // count. The clip's own CRLF and dashes must arrive unescaped.
        const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\n"
            "gpt-4o-mini-transcribe\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"response_format\""
            "\r\n\r\ntext\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\""
            "\r\nContent-Type: audio/m4a\r\n\r\n" + kClipBytes + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    void openAIFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        // A 200 reply fails too when nothing but whitespace is left of the transcript.
        QTest::newRow("blank transcript") << 200 << QByteArray(" \n\n ") << u"No speech detected"_s;
        QTest::newRow("bad key") << 401 << QByteArray("{\"error\":\"invalid key\"}")
                                 << u"Transcription failed (HTTP 401) \u2014 {\"error\":\"invalid key\"}"_s;
        QTest::newRow("long body cut to 200") << 500 << QByteArray(300, 'x')
                                              << u"Transcription failed (HTTP 500) \u2014 "_s + QString(200, u'x');
        // The cut counts user-perceived characters: an emoji at it stays whole.
        QTest::newRow("emoji at the cut") << 500 << QByteArray(199, 'x') + "\xF0\x9F\x91\x8B" + "yyy"
                                          << u"Transcription failed (HTTP 500) \u2014 "_s + QString(199, u'x') + u"\U0001F44B"_s;
        // The last three bytes are U+202E, the right-to-left override, which is removed; the line
        // feed and the tab each become a space.
        QTest::newRow("line breaks and bidi controls") << 503 << QByteArray("too\nmany\trequests\xE2\x80\xAE")
                                                       << u"Transcription failed (HTTP 503) \u2014 too many requests"_s;
        QTest::newRow("empty body") << 502 << QByteArray() << u"Transcription failed (HTTP 502)"_s;
        // "masked" is a marker for openAIFailures(), not the expected sentence. That row checks
        // the start of the message and that the key's letters are gone, leaving the form of the
        // mask open.
        QTest::newRow("credential in body masked")
            << 400 << QByteArray("bad key sk-proj-abcdefghijklmnopqrstuvwxyz0123456789ABCD")
            << u"masked"_s;
    }
    void openAIFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        m_openAI.server->on("POST", u"/v1/audio/transcriptions"_s).reply(FakeHttpResponse::text(body, status));
        const auto [text, error] = settleNow(TranscriptionClient::transcribeWithOpenAI(m_clip));
        QVERIFY(!text);
        const QString shown = sentenceOf(error);
        if (sentence == u"masked"_s) {
            QVERIFY(shown.startsWith(u"Transcription failed (HTTP 400) \u2014 bad key "_s));
            QVERIFY2(!shown.contains(u"abcdefghijklmnop"_s), qPrintable(shown));
        } else {
            QCOMPARE(shown, sentence);
        }
    }

    void openAIWithoutKeySendsNothing()
    {
        // No key is saved here, so this needs a key store without those the OpenAI tests above put
        // in. The empty request list shows that the key is checked before anything is sent.
        const auto [text, error] = settleNow(TranscriptionClient::transcribeWithOpenAI(m_clip));
        QCOMPARE(sentenceOf(error), u"Add an OpenAI API key in Settings to use dictation"_s);
        QVERIFY(m_openAI.server->requests().isEmpty());
    }

    void managedUploadsRawClipWithHeadersInOrder()
    {
        m_openAI.server->on("POST", u"/functions/v1/transcribe"_s)
            .reply(FakeHttpResponse::json("{\"text\":\"  hello\\n world \\n\"}"));
        const auto [text, error] = settleNow(TranscriptionClient::transcribeManaged(m_clip));
        QVERIFY2(!error, qPrintable(sentenceOf(error)));
        // Only the ends are trimmed: the line feed and the space between the two words survive.
        QCOMPARE(*text, u"hello\n world"_s);
        const RecordedRequest request = m_openAI.server->lastRequest();
        QCOMPARE(request.body, kClipBytes);
        QCOMPARE(request.header("Content-Type"), "audio/m4a"_ba);
        QCOMPARE(request.header("Authorization"), "Bearer access-1"_ba);
        QVERIFY(!request.header("apikey").isEmpty());
        QCOMPARE(request.header("Idempotency-Key").size(), 36);
        QVERIFY(!request.header("X-Quorvel-Device").isEmpty());
        QStringList names;
        for (const auto &[name, value] : request.headers)
            names.append(QString::fromLatin1(name).toLower());
        const QStringList ordered { u"content-type"_s, u"authorization"_s, u"apikey"_s, u"idempotency-key"_s,
            u"x-quorvel-device"_s };
        // Starting at -1 lets a header at index 0 pass. A missing header gives indexOf() -1, which
        // is never greater than last, so absence and wrong order fail the same check. Other
        // headers may stand in between.
        qsizetype last = -1;
        for (const QString &name : ordered) {
            const qsizetype at = names.indexOf(name);
            QVERIFY2(at > last, qPrintable(name));
            last = at;
        }
    }

    void managedRepeatsOnceAfter401WithSameKey_data()
    {
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("second attempt succeeds") << 200 << u"hi there"_s;
        QTest::newRow("second 401 is not retried") << 401 << u"Transcription failed (HTTP 401)"_s;
    }
    void managedRepeatsOnceAfter401WithSameKey()
    {
        QFETCH(int, secondStatus);
        QFETCH(QString, outcome);
        auto &route = m_openAI.server->on("POST", u"/functions/v1/transcribe"_s);
        // Replies queue up on the route: the first request gets this 401, the repeat gets the
        // reply added next.
        route.reply(FakeHttpResponse::empty(401));
        route.reply(secondStatus == 200 ? FakeHttpResponse::json("{\"text\":\"hi there\"}")
                                        : FakeHttpResponse::empty(secondStatus));
        const auto [text, error] = settleNow(TranscriptionClient::transcribeManaged(m_clip));
        QCOMPARE(text ? *text : sentenceOf(error), outcome);
        const QList<RecordedRequest> requests = m_openAI.server->requests();
        // Two requests in both rows: a second 401 ends the call instead of starting another
        // refresh.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(m_session.refreshCalls, 1);
        QCOMPARE(requests[1].header("Authorization"), "Bearer access-2"_ba);
        // The shared key marks the repeat as the same upload, although its token has changed.
        QCOMPARE(requests[0].header("Idempotency-Key"), requests[1].header("Idempotency-Key"));
        QCOMPARE(requests[1].body, kClipBytes);
    }

    void managedFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("413 whatever the body") << 413 << QByteArray() << QByteArray("{\"error\":\"x\"}")
                                               << u"That recording is too long to transcribe \u2014 try a shorter one"_s;
        QTest::newRow("429 with seconds") << 429 << QByteArray("12") << QByteArray()
                                          << u"Too many dictations at once \u2014 try again in 12s"_s;
        // A date is not turned into seconds; it falls back to 60, just as a missing header does.
        QTest::newRow("429 with a date") << 429 << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << QByteArray()
                                         << u"Too many dictations at once \u2014 try again in 60s"_s;
        QTest::newRow("429 without header") << 429 << QByteArray() << QByteArray()
                                            << u"Too many dictations at once \u2014 try again in 60s"_s;
        // The error code in the body decides: this one gets its own sentence, while any other 503
        // body, as in the next row, goes through the general "Transcription failed" form.
        QTest::newRow("503 disabled") << 503 << QByteArray() << QByteArray("{\"error\":\"transcription_disabled\"}")
                                      << u"Dictation is temporarily unavailable. Try again shortly."_s;
        QTest::newRow("503 other") << 503 << QByteArray() << QByteArray("{\"error\":\"busy\"}")
                                   << u"Transcription failed (HTTP 503) \u2014 {\"error\":\"busy\"}"_s;
        QTest::newRow("200 blank text") << 200 << QByteArray() << QByteArray("{\"text\":\" \\n \"}")
                                        << u"No speech detected"_s;
    }
    void managedFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        FakeHttpResponse response = FakeHttpResponse::json(body, status);
        // An empty column stands for no header at all, which is how the row "429 without header"
        // differs from one with an empty value.
        if (!retryAfter.isEmpty())
            response = response.withHeader("Retry-After", retryAfter);
        m_openAI.server->on("POST", u"/functions/v1/transcribe"_s).reply(response);
        const auto [text, error] = settleNow(TranscriptionClient::transcribeManaged(m_clip));
        QVERIFY(!text);
        QCOMPARE(sentenceOf(error), sentence);
    }

    void managedReplyWithoutTextIsDecodingError()
    {
        m_openAI.server->on("POST", u"/functions/v1/transcribe"_s).reply(FakeHttpResponse::json("{\"words\":[]}"));
        const auto [text, error] = settleNow(TranscriptionClient::transcribeManaged(m_clip));
        QVERIFY(!text);
        bool decoding = false;
        try {
            // Rethrowing a null pointer is undefined; the check above rules that out, since
            // settleNow() leaves the value empty only when it caught an exception.
            std::rethrow_exception(error);
        } catch (const JsonDecodeError &) {
            decoding = true;
        } catch (...) {
        }
        QVERIFY(decoding);
    }

    void managedSignedOutSendsNothing()
    {
        m_session.token.reset();
        // Clearing the token is enough to sign out, and the client must then fail before it
        // contacts the server.
        const auto [text, error] = settleNow(TranscriptionClient::transcribeManaged(m_clip));
        QCOMPARE(sentenceOf(error), u"Sign in to use dictation"_s);
        QVERIFY(m_openAI.server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TranscriptionClientTest)
#include "transcriptionclienttest.moc"

#include "models/Transport.h"

#include "base/Logging.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Completion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

HttpRequest HttpRequest::make(QUrl url, QByteArray method, QByteArray body)
{
    HttpRequest request;
    request.request.setUrl(url);
    request.request.setTransferTimeout(int(defaultTimeout.count()));
    request.method = std::move(method);
    request.body = std::move(body);
    return request;
}

std::chrono::milliseconds HttpRequest::usualDeadline() const
{
    const std::chrono::milliseconds silence(std::max(request.transferTimeout(), 0));
    return std::max<std::chrono::milliseconds>(defaultDeadline, 2 * silence);
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

// Owns a reply: aborts a transfer still under way and lets the event loop delete it. The reply's
// network manager deletes it first when the manager's owner goes away while a request waits (an
// account request of a closing shell): then this holds nothing, and the request ends as cancelled.
class ReplyPointer {
public:
    explicit ReplyPointer(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    ReplyPointer(ReplyPointer &&other) noexcept
        : m_reply(other.m_reply)
    {
        other.m_reply.clear();
    }
    ReplyPointer &operator=(ReplyPointer &&other) noexcept
    {
        if (this != &other) {
            release();
            m_reply = other.m_reply;
            other.m_reply.clear();
        }
        return *this;
    }
    ReplyPointer(const ReplyPointer &) = delete;
    ReplyPointer &operator=(const ReplyPointer &) = delete;
    ~ReplyPointer() { release(); }

    [[nodiscard]] QNetworkReply *get() const { return m_reply.data(); }
    QNetworkReply *operator->() const { return m_reply.data(); }
    /// Throws CancelledError when the reply was deleted under this owner.
    void throwIfGone() const
    {
        if (m_reply.isNull())
            throw CancelledError();
    }

private:
    void release()
    {
        if (QNetworkReply *reply = m_reply.data()) {
            if (!reply->isFinished())
                reply->abort();
            reply->deleteLater();
        }
        m_reply.clear();
    }

    QPointer<QNetworkReply> m_reply;
};

enum class WakeOn { finished, headOrFinished, dataOrFinished };

// Resumes at the reply's next relevant signal, or when either token is stopped.
QCoro::Task<void> waitForReply(
    QNetworkReply *reply, WakeOn wakeOn, std::stop_token token, std::stop_token deadline = {})
{
    auto done = std::make_shared<AsyncDetail::Completion<void>>();
    const auto wake = [done] { done->setValue({}); };
    QObject context;
    QObject::connect(reply, &QNetworkReply::finished, &context, wake);
    QObject::connect(reply, &QObject::destroyed, &context, wake);
    if (wakeOn == WakeOn::headOrFinished)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, wake);
    if (wakeOn == WakeOn::dataOrFinished)
        QObject::connect(reply, &QNetworkReply::readyRead, &context, wake);
    const std::stop_callback onStop(token, wake);
    const std::stop_callback onDeadline(deadline, wake);
    co_await done->wait();
}

bool hasHead(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Qt reports HTTP error statuses as reply errors too; those are answers. Codes below 200 are
// failures of the connection itself (network and proxy errors).
bool failedInTransport(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    return error < QNetworkReply::ContentAccessDenied || !hasHead(reply);
}

// Set on a reply aborted because it was redirected off its origin.
constexpr const char *redirectRefusedProperty = "quorvelRedirectRefused";

TransportError failureOf(QNetworkReply *reply)
{
    if (reply->property(redirectRefusedProperty).toBool())
        return TransportError(TransportError::Code::redirectedElsewhere, QNetworkReply::InsecureRedirectError);
    const QNetworkReply::NetworkError error = reply->error();
    // Only the transfer time-out (the request's own or the manager's default) aborts a reply that
    // its caller has not cancelled.
    if (error == QNetworkReply::OperationCanceledError)
        return TransportError(TransportError::Code::timedOut, error);
    return TransportError(TransportError::codeFor(error), error);
}

HttpResponse headOf(QNetworkReply *reply)
{
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    const auto pairs = reply->rawHeaderPairs();
    response.headers.reserve(pairs.size());
    for (const auto &pair : pairs)
        response.headers.append(pair);
    return response;
}

// Qt writes a request's head and its body to the connection apart, the body a moment later (it
// comes from this thread to the network thread). With Nagle's algorithm on, the kernel then holds
// the body until the server acknowledges the head, which servers delay by up to 40 ms. Qt offers no
// socket option for its connections, so once a request is written this turns the algorithm off on
// the process's TCP connections to the request's port; that sends a held body at once, and the
// next requests on the same connection leave at once too.
void sendHeldBodiesNow(quint16 port)
{
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return;
    const int own = dirfd(descriptors);
    while (const dirent *entry = readdir(descriptors)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        if (getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length) != 0 || noDelay)
            continue; // not a TCP socket, or already sending at once
        sockaddr_storage peer {};
        socklen_t peerLength = sizeof peer;
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue; // not connected (a listening socket)
        quint16 peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
        if (peerPort != port)
            continue;
        const int on = 1;
        (void)setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    closedir(descriptors);
}

ReplyPointer withoutSendDelay(QNetworkReply *reply)
{
    const QUrl url = reply->url();
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [port] { sendHeldBodiesNow(quint16(port)); });
    return ReplyPointer(reply);
}

// Whether the request holds something that must reach no other host than the one addressed: a
// credential header, or a body (token posts carry codes and secrets there, and a 307 or 308 sends
// the body on unchanged).
bool carriesCredential(const QNetworkRequest &request, const QByteArray &body)
{
    if (!body.isEmpty())
        return true;
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        if (lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" || lower.contains("key")
            || lower.contains("token") || lower.contains("secret"))
            return true;
    }
    return false;
}

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

// A request that carries a credential follows a redirect only within its own origin (scheme, host
// and port); one elsewhere is aborted before anything is sent there, and ends with
// TransportError::Code::redirectedElsewhere. A caller's manual policy (follow nothing) stays.
QNetworkRequest withRedirectRule(const HttpRequest &request, const QByteArray &body, bool &verifies)
{
    QNetworkRequest wire = request.request;
    verifies = false;
    const QVariant chosen = wire.attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (chosen.isValid() && chosen.toInt() == QNetworkRequest::ManualRedirectPolicy)
        return wire;
    if (carriesCredential(wire, body)) {
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        verifies = true;
    }
    return wire;
}

// A JSON body goes out labelled as JSON unless its sender named another type (Qt would call it a
// form).
void labelJsonBody(QNetworkRequest &wire, const QByteArray &body)
{
    if (body.isEmpty() || wire.hasRawHeader("Content-Type")
        || wire.header(QNetworkRequest::ContentTypeHeader).isValid())
        return;
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '{' || c == '[')
            wire.setRawHeader("Content-Type", "application/json");
        return;
    }
}

// A request body Qt reads once and cannot rewind. Qt sends a request again, unasked, when the
// connection drops before the answer; before it does, it rewinds the body, and when that fails it
// ends the reply with ContentReSendError instead. A QBuffer would not do: Qt reads one's bytes
// directly and rewinds them itself.
class OnceOnlyBody : public QIODevice {
public:
    explicit OnceOnlyBody(QByteArray body)
        : m_body(std::move(body))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    [[nodiscard]] bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    [[nodiscard]] qint64 bytesAvailable() const override { return m_body.size() - m_read; }
    [[nodiscard]] bool atEnd() const override { return m_read >= m_body.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_read >= m_body.size())
            return -1;
        const qint64 count = std::min<qint64>(maxSize, m_body.size() - m_read);
        std::copy_n(m_body.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// Whether Qt may send the request again by itself after a lost connection.
enum class Sending { mayRepeat, once };

ReplyPointer startReply(const HttpRequest &request, const QByteArray &body, QNetworkAccessManager &manager,
    Sending sending = Sending::mayRepeat)
{
    Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "Transport",
        "requests are sent on the main thread");
    const QByteArray method = request.method.isEmpty() ? QByteArray("GET") : request.method.toUpper();
    bool verifiesRedirects = false;
    QNetworkRequest wire = withRedirectRule(request, body, verifiesRedirects);
    labelJsonBody(wire, body);
    QNetworkReply *reply = nullptr;
    if (sending == Sending::once) {
        // Read straight from the device (not buffered first, which would let Qt rewind it), with
        // its length given, as Qt then needs.
        wire.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        wire.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
        auto *device = new OnceOnlyBody(body);
        reply = manager.sendCustomRequest(wire, method, device);
        device->setParent(reply);
    } else if (method == "GET" && body.isEmpty()) {
        reply = manager.get(wire);
    } else if (method == "HEAD") {
        reply = manager.head(wire);
    } else {
        reply = manager.sendCustomRequest(wire, method, body);
    }
    if (verifiesRedirects) {
        const QUrl origin = wire.url();
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl &next) {
            if (sameOrigin(origin, next)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            qCInfo(lcTransport, "A redirect from %s to another origin was refused.",
                qUtf8Printable(origin.host(QUrl::FullyEncoded)));
            reply->setProperty(redirectRefusedProperty, true);
            reply->abort();
        });
    }
    return withoutSendDelay(reply);
}

// Qt now and then reports a body cut short as a normal finish; where the answer announced its
// length (and is not compressed, which Qt undoes), fewer bytes than announced is a lost connection.
bool bodyCutShort(QNetworkReply *reply, qint64 received)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->operation() == QNetworkAccessManager::HeadOperation || status == 204 || status == 304)
        return false; // no body, whatever the length says
    if (reply->hasRawHeader("Content-Encoding") || !reply->hasRawHeader("Content-Length"))
        return false;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && received < announced;
}

void chopLineBreak(QByteArray &line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
}

TransportError tooLargeError()
{
    return TransportError(TransportError::Code::tooLarge, QNetworkReply::UnknownContentError);
}

Clock *transportClock = nullptr;

Clock &deadlineClock()
{
    return transportClock ? *transportClock : systemClock();
}

std::chrono::nanoseconds deadlineOf(const HttpRequest &request)
{
    return request.deadline ? *request.deadline : request.usualDeadline();
}

// Stops `expired` once `after` has passed on the clock, unless `ended` is stopped first.
struct DeadlineTimer {
    std::stop_source expired;
    std::stop_source ended;
};

QCoro::Task<void> runDeadline(std::shared_ptr<DeadlineTimer> timer, std::chrono::nanoseconds after, Clock *clock)
{
    try {
        co_await clock->sleep(after, timer->ended.get_token());
    } catch (...) {
        co_return; // the read ended first
    }
    timer->expired.request_stop();
}

// A read's overall deadline, timed from its making on the transport's clock until it goes; one
// made empty never passes.
class ReadDeadline {
public:
    ReadDeadline() = default;
    explicit ReadDeadline(std::chrono::nanoseconds after)
        : m_timer(std::make_shared<DeadlineTimer>())
    {
        // The timer's coroutine runs on its own and ends as soon as this deadline goes.
        (void)runDeadline(m_timer, after, &deadlineClock());
    }
    ReadDeadline(ReadDeadline &&other) noexcept = default;
    ReadDeadline &operator=(ReadDeadline &&) = delete;
    ReadDeadline(const ReadDeadline &) = delete;
    ReadDeadline &operator=(const ReadDeadline &) = delete;
    ~ReadDeadline()
    {
        if (m_timer)
            m_timer->ended.request_stop();
    }

    /// Stopped once the deadline has passed.
    [[nodiscard]] std::stop_token token() const { return m_timer ? m_timer->expired.get_token() : std::stop_token(); }
    [[nodiscard]] bool passed() const { return m_timer && m_timer->expired.stop_requested(); }

private:
    std::shared_ptr<DeadlineTimer> m_timer;
};

/// How far Qt may read a stream ahead of its lines' reader.
constexpr qint64 streamReadBufferBytes = 2 * Transport::maxLineBytes;

TransportError timedOutError()
{
    return TransportError(TransportError::Code::timedOut, QNetworkReply::TimeoutError);
}

QCoro::AsyncGenerator<QByteArray> readLines(ReplyPointer reply, std::stop_token token, ReadDeadline deadline)
{
    // Qt reads at most twice the line bound ahead of this reader (see bytes()); the unread bytes
    // are checked here, at every hand-back to the event loop: no line may pass the limit, nor may
    // lines pile up past it faster than they are read.
    qint64 received = 0;
    int handedOver = 0;
    for (;;) {
        while (reply->canReadLine()) {
            QByteArray line = reply->readLine();
            received += line.size();
            chopLineBreak(line);
            co_yield line;
            reply.throwIfGone(); // the reader may have waited between two lines
            if (++handedOver == Transport::itemsPerTurn) {
                handedOver = 0;
                co_await Transport::nextEventLoopTurn();
                throwIfCancelled(token);
                reply.throwIfGone();
                if (reply->bytesAvailable() > Transport::maxLineBytes)
                    throw tooLargeError();
                if (deadline.passed() && !reply->isFinished())
                    throw timedOutError(); // lines still coming in at the deadline
            }
        }
        // The buffer is full and holds no whole line: this line will not fit.
        if (reply->bytesAvailable() >= Transport::maxLineBytes)
            throw tooLargeError();
        if (reply->isFinished()) {
            if (failedInTransport(reply.get()))
                throw failureOf(reply.get());
            if (reply->bytesAvailable() >= Transport::maxLineBytes)
                throw tooLargeError();
            QByteArray rest = reply->readAll();
            if (bodyCutShort(reply.get(), received + rest.size()))
                throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
            if (!rest.isEmpty())
                co_yield rest;
            co_return;
        }
        handedOver = 0;
        co_await waitForReply(reply.get(), WakeOn::dataOrFinished, token, deadline.token());
        throwIfCancelled(token); // the reply is aborted as the generator goes
        reply.throwIfGone();
        if (deadline.passed() && !reply->isFinished())
            throw timedOutError();
    }
}

// Whether the answer's head announces a body longer than `limit` (a compressed body is undone by
// Qt, so its announced length says nothing of what is read).
bool announcesMoreThan(QNetworkReply *reply, qint64 limit)
{
    if (!hasHead(reply) || reply->hasRawHeader("Content-Encoding") || !reply->hasRawHeader("Content-Length"))
        return false;
    if (reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && announced > limit;
}

QCoro::Task<HttpReply> sendWhole(HttpRequest request, QByteArray body, std::stop_token token,
    QNetworkAccessManager &manager, Sending sending = Sending::mayRepeat)
{
    throwIfCancelled(token);
    const qint64 limit = std::max<qint64>(request.maxBodyBytes, 0);
    const ReadDeadline deadline(deadlineOf(request));
    ReplyPointer reply = startReply(request, body, manager, sending);
    // Qt reads no further ahead of this reader than this, so what the server sends beyond it
    // waits in the kernel until it is read and counted here. Qt's network thread learns the size
    // only once the request has begun: at once for a request without a body, on the event loop's
    // next turn for one with a body, so it is given then too.
    reply->setReadBufferSize(Transport::readBufferBytes);
    QNetworkReply *started = reply.get();
    QMetaObject::invokeMethod(
        started, [started] { started->setReadBufferSize(Transport::readBufferBytes); }, Qt::QueuedConnection);
    // The body is taken as it arrives and counted, so a body without end (or a 2 GB one) is aborted
    // at the bound instead of filling memory; the transfer time-out never fires while bytes come,
    // so the read's deadline ends one that trickles.
    QByteArray received;
    for (;;) {
        if (announcesMoreThan(reply.get(), limit))
            throw tooLargeError(); // the reply is aborted as its owner goes
        if (reply->bytesAvailable() > 0) {
            if (received.size() + reply->bytesAvailable() > limit)
                throw tooLargeError();
            received += reply->readAll();
        }
        if (reply->isFinished())
            break;
        co_await waitForReply(reply.get(), WakeOn::dataOrFinished, token, deadline.token());
        throwIfCancelled(token);
        reply.throwIfGone();
        if (deadline.passed() && !reply->isFinished())
            throw timedOutError();
    }
    if (failedInTransport(reply.get()))
        throw failureOf(reply.get());
    if (bodyCutShort(reply.get(), received.size()))
        throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
    co_return HttpReply { std::move(received), headOf(reply.get()) };
}

// Sends once; a failure that may have come after the request reached the server is
// lostAfterSending, whatever Qt reported.
QCoro::Task<HttpReply> sendWholeOnceTo(HttpRequest request, std::stop_token token)
{
    QByteArray body = request.body;
    try {
        co_return co_await sendWhole(std::move(request), std::move(body), token, Transport::network(), Sending::once);
    } catch (const TransportError &failure) {
        switch (failure.code()) {
        case TransportError::Code::connectionLost:
        case TransportError::Code::timedOut:
        case TransportError::Code::cancelled:
        case TransportError::Code::other:
            throw TransportError(TransportError::Code::lostAfterSending, failure.networkError());
        default:
            throw;
        }
    }
}

// Qt cannot follow a 307 or 308 for a body it cannot rewind, and hands the redirect over as the
// answer. The service carried out nothing at the old address, so the request goes once to the new
// one, under the rule every send keeps: within its own origin only (a request with a credential
// is stopped before it goes elsewhere). A caller's manual policy takes the redirect as it is.
QCoro::Task<HttpReply> sendWholeOnce(HttpRequest request, std::stop_token token)
{
    const QVariant chosen = request.request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const bool manual = chosen.isValid() && chosen.toInt() == QNetworkRequest::ManualRedirectPolicy;
    for (int hops = 0;; ++hops) {
        HttpReply reply = co_await sendWholeOnceTo(request, token);
        const int status = reply.response.status;
        const QByteArray location = reply.response.header("Location");
        if (manual || (status != 307 && status != 308) || location.isEmpty()
            || hops >= request.request.maximumRedirectsAllowed())
            co_return reply;
        const QUrl next = request.url().resolved(QUrl::fromEncoded(location));
        if (!sameOrigin(request.url(), next)) {
            if (!carriesCredential(request.request, request.body))
                co_return reply;
            qCInfo(lcTransport, "A redirect from %s to another origin was refused.",
                qUtf8Printable(request.url().host(QUrl::FullyEncoded)));
            throw TransportError(TransportError::Code::redirectedElsewhere, QNetworkReply::InsecureRedirectError);
        }
        request.request.setUrl(next);
    }
}

template <typename T, typename Operation>
QCoro::Task<T> retryingOnce(HttpRequest request, std::stop_token token, Operation operation)
{
    std::exception_ptr failure;
    try {
        co_return co_await operation(request, token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isConnectionLost(failure) || token.stop_requested())
        std::rethrow_exception(failure);
    const QString host = request.url().host(QUrl::FullyEncoded);
    qCInfo(lcTransport, "Connection lost to %s; retrying once.", qUtf8Printable(host.isEmpty() ? u"host"_s : host));
    co_return co_await operation(std::move(request), token);
}

} // namespace

namespace Transport {

void setClock(Clock *clock)
{
    transportClock = clock;
}

QCoro::Task<void> nextEventLoopTurn()
{
    auto done = std::make_shared<AsyncDetail::Completion<void>>();
    QObject context;
    QMetaObject::invokeMethod(
        &context, [done] { done->setValue({}, AsyncDetail::Wake::inlineOnSameThread); }, Qt::QueuedConnection);
    co_await done->wait();
}

QNetworkAccessManager &network()
{
    static QNetworkAccessManager *const manager = [] {
        auto *made = new QNetworkAccessManager(QCoreApplication::instance());
        made->setTransferTimeout(int(HttpRequest::defaultTimeout.count()));
        return made;
    }();
    return *manager;
}

QCoro::Task<HttpReply> data(HttpRequest request, std::stop_token token)
{
    QByteArray body = request.body;
    return sendWhole(std::move(request), std::move(body), std::move(token), network());
}

QCoro::Task<HttpReply> dataThrough(QNetworkAccessManager &manager, HttpRequest request, std::stop_token token)
{
    QByteArray body = request.body;
    return sendWhole(std::move(request), std::move(body), std::move(token), manager);
}

QCoro::Task<HttpReply> dataOnce(HttpRequest request, std::stop_token token)
{
    return sendWholeOnce(std::move(request), std::move(token));
}

QCoro::Task<HttpReply> upload(HttpRequest request, QByteArray body, std::stop_token token)
{
    return sendWhole(std::move(request), std::move(body), std::move(token), network());
}

QCoro::Task<ByteStream> bytes(HttpRequest request, std::stop_token token)
{
    throwIfCancelled(token);
    // Only a caller's own deadline bounds a stream: a model's answer may stream for long, watched
    // for stalls by its reader.
    ReadDeadline deadline = request.deadline ? ReadDeadline(*request.deadline) : ReadDeadline();
    ReplyPointer reply = startReply(request, request.body, network());
    // Qt reads no further ahead of the lines' reader than twice the longest line, so a body without
    // end waits in the kernel, not in memory, however slowly the main thread reads; the lines'
    // own checks (a line past its bound, lines piling up past it) end it within that. Given again
    // on the next turn, as for a whole read, for a request with a body.
    reply->setReadBufferSize(streamReadBufferBytes);
    QNetworkReply *started = reply.get();
    QMetaObject::invokeMethod(
        started, [started] { started->setReadBufferSize(streamReadBufferBytes); }, Qt::QueuedConnection);
    while (!hasHead(reply.get()) && !reply->isFinished()) {
        co_await waitForReply(reply.get(), WakeOn::headOrFinished, token, deadline.token());
        throwIfCancelled(token);
        reply.throwIfGone();
        if (deadline.passed() && !hasHead(reply.get()) && !reply->isFinished())
            throw timedOutError();
    }
    // Once the head is in, the stream is open: a connection that went down meanwhile ends it
    // after the lines that did arrive (a busy main loop may see head, body and drop at once).
    if ((!hasHead(reply.get()) || reply->property(redirectRefusedProperty).toBool()) && failedInTransport(reply.get()))
        throw failureOf(reply.get());
    HttpResponse head = headOf(reply.get());
    co_return ByteStream { std::move(head), readLines(std::move(reply), std::move(token), std::move(deadline)) };
}

} // namespace Transport

QCoro::Task<HttpReply> sendWithOneRetry(HttpRequest request, std::stop_token token, SendOperation send)
{
    return retryingOnce<HttpReply>(std::move(request), std::move(token), std::move(send));
}

QCoro::Task<ByteStream> streamWithOneRetry(HttpRequest request, std::stop_token token, OpenOperation open)
{
    return retryingOnce<ByteStream>(std::move(request), std::move(token), std::move(open));
}

QCoro::Task<HttpReply> sendRetryingIdempotent(HttpRequest request, std::stop_token token)
{
    const QByteArray method = request.method.isEmpty() ? QByteArray("GET") : request.method.toUpper();
    if (method == "GET" || method == "HEAD")
        return sendWithOneRetry(std::move(request), std::move(token));
    return Transport::dataOnce(std::move(request), std::move(token));
}

bool isConnectionLost(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        return transport.code() == TransportError::Code::connectionLost;
    } catch (...) {
        return false;
    }
}

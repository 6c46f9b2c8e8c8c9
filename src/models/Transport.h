// The thin HTTP layer every client sends through: reads with their one retry after a lost
// connection, writes sent exactly once.
#pragma once

#include "models/HttpTypes.h"
#include "models/TransportError.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <stop_token>

class Clock;
class QNetworkAccessManager;

/// Plain sends over the main thread's network access manager. They add to the request only the
/// redirect rule and a JSON body's type (see data()), and never retry. Every non-2xx status is an
/// answer; only transport failures throw (TransportError), and a stopped token aborts the transfer
/// and throws CancelledError. Call them on the main thread.
namespace Transport {

/// The longest line a stream hands over, and the most of an answer's body that may wait unread;
/// a stream that passes either ends with TransportError::Code::tooLarge.
inline constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;
/// How many lines (or chunks) a reader hands over before it lets the event loop run: what one
/// read brings in is handed over in batches, so the stack does not grow with it.
inline constexpr int itemsPerTurn = 64;
/// How far Qt may read a whole answer ahead of its reader: the rest waits in the kernel, so memory
/// stays near the body's bound whatever the server sends.
inline constexpr qint64 readBufferBytes = 1024 * 1024;

/// Times the reads' deadlines on `clock`; none: the system clock. For tests that drive
/// time by hand; call on the main thread while no read runs.
void setClock(Clock *clock);

/// Resumes from the event loop's next turn (the caller's stack unwinds first).
QCoro::Task<void> nextEventLoopTurn();

/// The one network access manager, made on first use; lives on the main thread.
[[nodiscard]] QNetworkAccessManager &network();

/// Sends the request and reads the whole answer (at most `request.maxBodyBytes` of body, within
/// the request's deadline). A request that carries a credential (an authorization, cookie, key or
/// token header, or a body) follows redirects only within its own origin; every send does that,
/// the streams too. A JSON body without a Content-Type goes out as application/json.
QCoro::Task<HttpReply> data(HttpRequest request, std::stop_token token = {});
/// The same through another network access manager (one that lives on the main thread).
QCoro::Task<HttpReply> dataThrough(QNetworkAccessManager &manager, HttpRequest request, std::stop_token token = {});
/// Sends the request and resumes once the answer's head has arrived; the body is read through the
/// stream's lines. Only a deadline the request sets bounds the whole stream: once it passes before
/// the body's end, the opening or the lines end with TransportError::Code::timedOut.
QCoro::Task<ByteStream> bytes(HttpRequest request, std::stop_token token = {});
/// Sends the request exactly once and reads the whole answer, as data() does. Qt sends a request
/// again by itself when the connection drops before the answer; this one it cannot (its body is
/// read from a device that does not rewind), so a write reaches the service at most once. A failure
/// after the request may have reached the server (the connection lost, the deadline or time-out
/// passed, the transfer aborted) throws TransportError::Code::lostAfterSending; one that shows it
/// reached no server (TransportError::reachedNoServer) keeps its code, as do a refused redirect
/// and an answer too large.
QCoro::Task<HttpReply> dataOnce(HttpRequest request, std::stop_token token = {});
/// Sends the request with `body` as its body and reads the whole answer.
QCoro::Task<HttpReply> upload(HttpRequest request, QByteArray body, std::stop_token token = {});

} // namespace Transport

using SendOperation = std::function<QCoro::Task<HttpReply>(HttpRequest, std::stop_token)>;
using OpenOperation = std::function<QCoro::Task<ByteStream>(HttpRequest, std::stop_token)>;

/// Sends once; when the connection was lost in flight and `token` is not stopped, logs the host
/// and sends once more at once, returning or throwing whatever that attempt gives. Every other
/// failure is thrown unchanged.
QCoro::Task<HttpReply> sendWithOneRetry(
    HttpRequest request, std::stop_token token = {}, SendOperation send = &Transport::data);
/// The same for opening a stream; the retry covers the answer's head only, never the body.
QCoro::Task<ByteStream> streamWithOneRetry(
    HttpRequest request, std::stop_token token = {}, OpenOperation open = &Transport::bytes);
/// GET and HEAD (an empty method counts as GET, any letter case) through sendWithOneRetry; any
/// other method is a write, sent exactly once through Transport::dataOnce.
QCoro::Task<HttpReply> sendRetryingIdempotent(HttpRequest request, std::stop_token token = {});

/// Whether the error is a TransportError for a connection lost in flight.
[[nodiscard]] bool isConnectionLost(const std::exception_ptr &error);

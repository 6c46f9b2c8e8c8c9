// The one-shot listener on 127.0.0.1 that receives the redirect ending a browser sign-in.
#pragma once

#include "base/async/Clock.h"
#include "base/async/OneShot.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QTcpSocket;

/// @brief A one-shot HTTP listener bound to 127.0.0.1 that receives a browser sign-in's redirect on
/// "/oauth/callback" and answers the browser with a small page.
///
/// One instance serves one attempt: create, start(), waitForRedirect() once, stop(). It reads only
/// the "code", "state" and "error" query values; judging them is the caller's work (see
/// LoopbackRedirectServer::judge). Lives on the thread that made it; every callback runs there.
/// Requests that are not the callback get a page and leave the wait untouched. A connection is
/// closed once answered, when it has not sent its request within the idle limit, and when the wait
/// ends; stop() closes the rest and frees the port.
class LoopbackRedirectServer : public QObject {
    Q_OBJECT

public:
    /// @brief The query values of the callback request, percent-decoded; none when an item is
    /// missing or has no value.
    struct Redirect {
        std::optional<QString> code;
        std::optional<QString> state;
        std::optional<QString> error;

        friend bool operator==(const Redirect &, const Redirect &) = default;
    };

    /// @brief Starting the listener failed, or no redirect came in time.
    class LoopbackError : public std::exception {
    public:
        enum class Kind { unavailable, timedOut };

        /// "Could not open a local port for <service> sign-in[ (<detail>)]."
        [[nodiscard]] static LoopbackError unavailable(QString service, std::optional<QString> detail = std::nullopt);
        /// "<service> sign-in timed out. Try connecting again."
        [[nodiscard]] static LoopbackError timedOut(QString service);

        [[nodiscard]] Kind kind() const noexcept { return m_kind; }
        [[nodiscard]] const QString &service() const noexcept { return m_service; }
        [[nodiscard]] const std::optional<QString> &detail() const noexcept { return m_detail; }
        [[nodiscard]] QString description() const;
        [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

    private:
        LoopbackError(Kind kind, QString service, std::optional<QString> detail);

        Kind m_kind;
        QString m_service;
        std::optional<QString> m_detail;
        std::string m_what;
    };

    /// @brief What a caller makes of a redirect, in the order every sign-in judges it: the error
    /// first, then the state (when one was sent), then the code.
    struct Verdict {
        enum class Kind {
            authorized, ///< `value` is the code
            denied, ///< the user declined ("access_denied")
            failed, ///< the provider reported another error; `value` is it
            stateMismatch, ///< the state is absent or not the one sent
            missingCode,
        };
        Kind kind;
        QString value;
    };

    /// Judges `redirect` against the state the caller sent; with no expected state the state is
    /// not looked at.
    [[nodiscard]] static Verdict judge(const Redirect &redirect, const std::optional<QString> &expectedState);

    /// How long a connection may stay open without having sent its request.
    static constexpr std::chrono::seconds defaultIdleLimit { 10 };

    /// `port` none: any free port. `clock` (none: the system clock) times the wait and the idle
    /// limit. Creating never fails; start() reports a listener that cannot be opened.
    explicit LoopbackRedirectServer(QString serviceName, std::optional<quint16> port = std::nullopt,
        Clock *clock = nullptr, QObject *parent = nullptr);
    /// Stops the listener and every connection; a wait still open ends with CancelledError.
    ~LoopbackRedirectServer() override;

    [[nodiscard]] const QString &serviceName() const { return m_serviceName; }
    /// "quorvel.oauth.loopback." + the service name in lower case; also the object name.
    [[nodiscard]] QString label() const;

    /// Starts listening on 127.0.0.1 and gives the bound port. Throws LoopbackError `unavailable`
    /// with the system's reason when the port cannot be opened (taken, for example), or when the
    /// server was stopped already.
    quint16 start();

    /// The first callback's redirect, also one that came before the wait began. Throws LoopbackError
    /// `timedOut` when `timeout` passes first, CancelledError when `token` is stopped or stop() runs
    /// first. A second wait gives the same outcome again at once.
    [[nodiscard]] QCoro::Task<Redirect> waitForRedirect(std::chrono::milliseconds timeout, std::stop_token token = {});

    /// Closes the listener (the port is free again) and every connection and ends an open wait with
    /// CancelledError. Safe to call more than once, after a failed start and after the wait.
    void stop();

    /// The bound port; 0 when not listening.
    [[nodiscard]] quint16 port() const;
    /// Connections accepted and not yet closed.
    [[nodiscard]] int openConnectionCount() const { return int(m_connections.size()); }

    /// "http://127.0.0.1:<port>/oauth/callback".
    [[nodiscard]] static QUrl redirectURI(quint16 port);

    // The wire, exposed for the tests of the parsing and the page.

    /// The redirect of a request's bytes; none when they are not a GET of the callback path.
    [[nodiscard]] static std::optional<Redirect> parseRedirect(const QByteArray &request);
    /// The whole HTTP answer to a request that parsed as `redirect` (none: not a callback).
    [[nodiscard]] static QByteArray response(const QString &serviceName, const std::optional<Redirect> &redirect);
    /// The sentence of the page.
    [[nodiscard]] static QString pageMessage(const QString &serviceName, const std::optional<Redirect> &redirect);

private:
    struct Connection;

    void acceptConnections();
    void received(QTcpSocket *socket);
    void answer(Connection &connection);
    void closeConnection(QTcpSocket *socket);
    void closeAllConnections();
    [[nodiscard]] Connection *find(QTcpSocket *socket);
    /// Ends the wait with a result; later results are dropped.
    void finishWithRedirect(const Redirect &redirect);
    void finishWithError(std::exception_ptr error);

    QString m_serviceName;
    std::optional<quint16> m_requestedPort;
    Clock *m_clock;
    QTcpServer m_server;
    bool m_stopped = false;
    OneShot<Redirect> m_result;
    std::vector<std::unique_ptr<Connection>> m_connections;
    TaskHandle m_timeout;
};

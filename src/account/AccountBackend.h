// The account backend: its configuration, its addresses and the one way the account flows send a
// request to it.
#pragma once

#include "base/async/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QLatin1String>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <stop_token>
#include <string>
#include <utility>

/// Query items in the order they are sent.
using QueryItems = QList<std::pair<QString, QString>>;

/// Addresses and configuration of the account backend. Its base address is
/// `Endpoints::shared().backend`, read at each request; the publishable key comes from the build.
namespace AccountBackend {

/// The key a build carries when none was configured.
inline constexpr QLatin1String placeholderPublishableKey { "placeholder-publishable-key" };

/// The publishable key this build was configured with.
[[nodiscard]] QString buildPublishableKey();
/// True when `key` is neither empty nor the placeholder: sign-in may be offered.
[[nodiscard]] bool isConfigured(const QString &key);

/// The backend's base address in use.
[[nodiscard]] QUrl baseAddress();
/// The authentication service: base + "auth/v1".
[[nodiscard]] QUrl authBase();
/// base + "auth/v1/" + path, with the query items only when there are any.
[[nodiscard]] QUrl authURL(QStringView path, const QueryItems &query = {});
/// base + "rest/v1/" + path ("profiles", "feedback", "rpc/<function>").
[[nodiscard]] QUrl restURL(QStringView path, const QueryItems &query = {});
/// base + "functions/v1/" + name.
[[nodiscard]] QUrl functionURL(QStringView name);

/// The value written as the platform of profile and feedback rows.
inline constexpr QLatin1String platformName { "Linux" };

} // namespace AccountBackend

/// @brief One request to the account backend, as a value (copied into the coroutine that sends it).
struct AccountRequest {
    QUrl url;
    QByteArray method = "POST";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout { std::chrono::seconds(60) };

    /// A request with the "apikey" header.
    [[nodiscard]] static AccountRequest make(QUrl url, QByteArray method, const QString &publishableKey);
    /// Sets a header, replacing one of the same name.
    void setHeader(const QByteArray &name, const QByteArray &value);
    /// Sets "Authorization: Bearer <token>".
    void setBearer(const QString &accessToken);
    /// The value of a header; empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

/// @brief An HTTP answer of the backend. `isHTTP` is false for an answer that carried no HTTP status.
struct AccountReply {
    bool isHTTP = true;
    int status = 0;
    QByteArray body;

    [[nodiscard]] bool isSuccess() const { return isHTTP && status >= 200 && status <= 299; }
};

/// @brief The request never got an answer: the connection was lost, timed out or could not be made.
class AccountTransportError : public std::exception {
public:
    enum class Kind { connectionLost, timedOut, hostUnreachable, other };

    explicit AccountTransportError(Kind kind);
    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    Kind m_kind;
    std::string m_what;
};

/// @brief Sends account requests through one network access manager, each against its own time
/// limit measured on `clock`.
///
/// Any status is an answer (the callers judge it); only a missing answer throws
/// AccountTransportError, and a stopped token CancelledError. Nothing is retried here.
class AccountHttp {
public:
    AccountHttp(QNetworkAccessManager *network, Clock &clock);

    [[nodiscard]] QCoro::Task<AccountReply> send(AccountRequest request, std::stop_token token = {}) const;

private:
    QPointer<QNetworkAccessManager> m_network;
    Clock *m_clock;
};

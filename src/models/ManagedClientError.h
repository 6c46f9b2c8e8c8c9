// Failures of requests through the account backend's chat relay, and of models with no route.
#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

/// @brief An error of the chat relay, or of a model that no route can serve. `what()` is the
/// sentence for the user.
class ManagedClientError : public std::exception {
public:
    enum class Kind {
        httpError, ///< the relay answered with an error status; the message is the sentence
        locked, ///< no route can serve the model; the message says why
        promptTooLarge, ///< the estimated prompt is above the limit
        modelNotManaged, ///< the relay does not serve this model
        notSignedIn, ///< nobody is signed in
    };

    [[nodiscard]] static ManagedClientError httpError(int status, QString message);
    [[nodiscard]] static ManagedClientError locked(QString message);
    [[nodiscard]] static ManagedClientError promptTooLarge(int estimated, int limit);
    [[nodiscard]] static ManagedClientError modelNotManaged();
    [[nodiscard]] static ManagedClientError notSignedIn();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The HTTP status of httpError, else 0.
    [[nodiscard]] int status() const noexcept { return m_status; }
    /// The estimate and limit of promptTooLarge, else 0.
    [[nodiscard]] int estimated() const noexcept { return m_estimated; }
    [[nodiscard]] int limit() const noexcept { return m_limit; }
    [[nodiscard]] QString message() const { return QString::fromStdString(m_message); }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    ManagedClientError(Kind kind, QString message);

    Kind m_kind;
    int m_status = 0;
    int m_estimated = 0;
    int m_limit = 0;
    std::string m_message;
};

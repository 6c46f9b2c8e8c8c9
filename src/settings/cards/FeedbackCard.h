// The feedback card: a feature request or an issue report, with an optional reply address, sent
// as one row to the account backend.
#pragma once

#include "base/async/RunningTasks.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AuthManager;

/// @brief The card's form and the outcome of its last send. Main thread.
///
/// A change of kind or the next send drops the shown outcome; typing does not. A success empties
/// the message and the address, a failure keeps both for another try.
class FeedbackCard : public QObject {
    Q_OBJECT
    /// "feature" or "issue".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    /// "", "sent" or "failed".
    Q_PROPERTY(QString result READ resultName NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)

public:
    /// `unavailable`: this build has no account backend to send feedback to.
    enum class Result { sent, failed, unavailable };

    /// Over the given account; none: AuthManager::shared().
    explicit FeedbackCard(AuthManager *auth = nullptr, QObject *parent = nullptr);
    ~FeedbackCard() override;

    [[nodiscard]] QString kind() const;
    void setKind(const QString &raw);
    [[nodiscard]] QString message() const { return m_message; }
    void setMessage(const QString &text);
    [[nodiscard]] QString email() const { return m_email; }
    void setEmail(const QString &text);
    [[nodiscard]] bool isSending() const { return m_isSending; }
    /// Not sending, and the message holds more than whitespace.
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] std::optional<Result> result() const { return m_result; }
    [[nodiscard]] QString resultName() const;
    [[nodiscard]] QString resultText() const;
    [[nodiscard]] QString placeholder() const;
    [[nodiscard]] QString sendTitle() const;

    Q_INVOKABLE void send();
    QCoro::Task<void> sendFeedback();
    QCoro::Task<void> idle() const { return m_tasks.idle(); }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] AuthManager &auth() const;

    AuthManager *m_auth;
    bool m_issue = false;
    QString m_message;
    QString m_email;
    bool m_isSending = false;
    std::optional<Result> m_result;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};

#pragma once

// git's smart HTTP protocol over the bare repositories of a folder, for tests of authenticated clone and push:
// a FakeHttpServer on a thread of its own (git runs blocking in the test's thread) that passes each request to
// git-http-backend once it carries Basic authentication "x-access-token:<token>", and answers 401 otherwise.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>

class GitHttpServer : public QThread {
    Q_OBJECT

public:
    /// Serves `projectRoot` (owner/name.git folders below it) to requests that carry `token`.
    GitHttpServer(QString projectRoot, QString token);
    ~GitHttpServer() override;

    /// Starts the thread and waits until the server listens; false when it cannot.
    bool startServing();
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QUrl baseUrl() const;
    /// How many requests came with the right token, and how many were refused.
    [[nodiscard]] int authorizedCount() const { return m_authorized.load(); }
    [[nodiscard]] int refusedCount() const { return m_refused.load(); }

protected:
    void run() override;

private:
    QString m_projectRoot;
    QString m_token;
    std::atomic<quint16> m_port { 0 };
    std::atomic<bool> m_failed { false };
    std::atomic<int> m_authorized { 0 };
    std::atomic<int> m_refused { 0 };
};

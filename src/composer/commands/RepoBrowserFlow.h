// The repository browser's flow as the "/repos" command starts it: loading, then browsing, a
// failure or a request for a GitHub token.
#pragma once

#include "base/async/TaskHandle.h"

#include <QObject>
#include <QString>

#include <functional>
#include <stop_token>

#include <QCoroTask>

/// @brief One repository browser per panel; main thread.
class RepoBrowserFlow : public QObject {
    Q_OBJECT
    /// "" while closed, else "loading", "browsing", "failed" or "needsToken".
    Q_PROPERTY(QString stage READ stageText NOTIFY stageChanged)
    /// The sentence of a failure; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY stageChanged)

public:
    enum class Stage { closed, loading, browsing, failed, needsToken };
    /// @brief Where the loading ended.
    struct Outcome {
        Stage stage = Stage::needsToken;
        QString message;
    };
    /// Loads the browser for a search text; the least form asks for a token.
    using Loader = std::function<QCoro::Task<Outcome>(QString searchText, std::stop_token stop)>;

    explicit RepoBrowserFlow(Loader loader = {}, QObject *parent = nullptr);

    [[nodiscard]] Stage stage() const { return m_stage; }
    [[nodiscard]] QString stageText() const;
    [[nodiscard]] QString message() const { return m_message; }

    /// Shows the browser loading and starts its loading, cancelling one still running.
    void open(const QString &searchText);
    /// Stops the loading and closes the browser.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stageChanged();

private:
    void setStage(Stage stage, const QString &message = {});

    Loader m_loader;
    Stage m_stage = Stage::closed;
    QString m_message;
    TaskHandle m_loading;
};

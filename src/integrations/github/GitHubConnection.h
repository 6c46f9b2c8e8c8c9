// The GitHub section of the settings: device sign-in or a pasted token into the keyring item
// "github-token", the login in "githubLogin", Disconnect, and the clone and extra scan folders.
#pragma once

#include "base/async/RunningTasks.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class GitHubWorkFeed;
class Settings;

/// @brief The section's state and actions. Main thread.
class GitHubConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseText NOTIFY changed)
    Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
    Q_PROPERTY(QUrl verificationURL READ verificationURL NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool offersDeviceSignIn READ offersDeviceSignIn CONSTANT)
    Q_PROPERTY(bool showTokenEntry READ showTokenEntry WRITE setShowTokenEntry NOTIFY changed)
    Q_PROPERTY(QString tokenDraft READ tokenDraft WRITE setTokenDraft NOTIFY changed)
    Q_PROPERTY(QString cloneFolderDisplayPath READ cloneFolderDisplayPath NOTIFY changed)
    Q_PROPERTY(QString scanRootsSummary READ scanRootsSummary NOTIFY changed)
    Q_PROPERTY(QStringList extraScanRoots READ extraScanRoots NOTIFY changed)
    Q_PROPERTY(QString cloneFolder READ cloneFolder NOTIFY changed)
    /// GitHub's web host name, for the hints.
    Q_PROPERTY(QString webHost READ webHost CONSTANT)

public:
    enum class Phase { idle, requesting, awaitingApproval, failed };

    struct Dependencies {
        Settings *settings = nullptr; ///< none: Settings::shared()
        Clock *clock = nullptr; ///< none: the system clock
        GitHubWorkFeed *feed = nullptr; ///< none: GitHubWorkFeed::shared()
        /// The OAuth app's client id; unset: the build's.
        std::function<QString()> clientId;
        /// Opens the verification page; unset: the desktop's browser.
        std::function<void(const QUrl &)> openURL;
        /// Puts the code on the clipboard as plain text; unset: the application's clipboard.
        std::function<void(const QString &)> copyText;
        /// The token's login (and stores it); unset: GitHubOAuth::refreshLogin.
        std::function<QCoro::Task<std::optional<QString>>(QString token)> refreshLogin;
    };

    explicit GitHubConnection(Dependencies dependencies, QObject *parent = nullptr);
    ~GitHubConnection() override;

    [[nodiscard]] bool isConnected() const { return !m_token.isEmpty(); }
    [[nodiscard]] const QString &token() const { return m_token; }
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] QString phaseText() const;
    [[nodiscard]] QString userCode() const { return m_userCode; }
    [[nodiscard]] QUrl verificationURL() const { return m_verificationURL; }
    [[nodiscard]] QString failureMessage() const { return m_failure; }
    /// The sign-in row is offered only when the build names an OAuth app; else the token form.
    [[nodiscard]] bool offersDeviceSignIn() const;
    [[nodiscard]] bool showTokenEntry() const { return m_showTokenEntry; }
    void setShowTokenEntry(bool show);
    [[nodiscard]] QString tokenDraft() const { return m_tokenDraft; }
    void setTokenDraft(const QString &draft);
    [[nodiscard]] QString cloneFolder() const;
    [[nodiscard]] QString cloneFolderDisplayPath() const;
    [[nodiscard]] QStringList extraScanRoots() const { return m_extraScanRoots; }
    [[nodiscard]] QString scanRootsSummary() const;
    [[nodiscard]] QString webHost() const;

    /// Reads the stored token (when the settings come on screen).
    Q_INVOKABLE void reload();
    /// Starts the device sign-in, cancelling one that runs.
    Q_INVOKABLE void connectGitHub();
    /// Stops the sign-in (its wait ends at once) and returns to idle.
    Q_INVOKABLE void cancelGitHubConnect();
    /// Stores the trimmed draft as the token; nothing for an empty draft.
    Q_INVOKABLE void saveGitHubToken();
    Q_INVOKABLE void clearGitHubTokenDraft();
    /// Deletes the token and the login; the folders stay.
    Q_INVOKABLE void disconnectGitHub();
    /// Puts the code on the clipboard again.
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void openVerificationPage();
    /// Stores the chosen clone folder (a full path or a local file URL).
    Q_INVOKABLE void setCloneFolder(const QString &folder);
    /// Adds one folder to the extra scan folders unless it is there already.
    Q_INVOKABLE void addScanRoot(const QString &folder);
    Q_INVOKABLE void clearScanRoots();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runSignIn(std::stop_token stop);
    void startLoginFetch(const QString &token);
    void setPhase(Phase phase, QString failure = {});
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] GitHubWorkFeed &feed() const;

    Dependencies m_deps;
    QString m_token;
    Phase m_phase = Phase::idle;
    QString m_userCode;
    QUrl m_verificationURL;
    QString m_failure;
    bool m_showTokenEntry = false;
    QString m_tokenDraft;
    QStringList m_extraScanRoots;
    TaskHandle m_signIn;
    /// The login fetches after a pasted token; they run to their end.
    RunningTasks m_loginFetches;
};

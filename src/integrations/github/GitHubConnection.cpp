/*
 * Holds the state behind the GitHub connection settings and announces its changes through
 * changed(). A token arrives either from the device sign-in, which connectGitHub starts and
 * runSignIn carries through its phases, or from a pasted draft saved by saveGitHubToken. Both
 * paths write the keyring, update m_token, notify the feed and then look up the login. m_token and
 * m_extraScanRoots are copies of stored values, so code that changes one must change the other
 * too.
 */
#include "integrations/github/GitHubConnection.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/git/LocalRepoLogic.h"
#include "integrations/git/RepoBrowserState.h"
#include "integrations/github/GitHubOAuth.h"
#include "integrations/github/GitHubWorkFeed.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

GitHubConnection::GitHubConnection(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Unset services get their real implementations here, because later code calls them without a
    // null test. Settings and feed may stay null, since their accessors fall back to the shared
    // instance on each call.
    if (!m_deps.clock)
        m_deps.clock = &systemClock();
    if (!m_deps.clientId)
        m_deps.clientId = [] { return GitHubOAuth::clientID(); };
    if (!m_deps.openURL)
        m_deps.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_deps.copyText)
        m_deps.copyText = [](const QString &text) {
            // The clipboard pointer is tested because without one the copy is simply skipped.
            if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(text);
            }
        };
    if (!m_deps.refreshLogin)
        m_deps.refreshLogin = [](QString token) { return GitHubOAuth::refreshLogin(std::move(token)); };
    reload();
}

GitHubConnection::~GitHubConnection() = default;

Settings &GitHubConnection::settings() const
{
    return m_deps.settings ? *m_deps.settings : Settings::shared();
}

GitHubWorkFeed &GitHubConnection::feed() const
{
    return m_deps.feed ? *m_deps.feed : GitHubWorkFeed::shared();
}

QString GitHubConnection::phaseText() const
{
    switch (m_phase) {
    case Phase::idle:
        return u"idle"_s;
    case Phase::requesting:
        return u"requesting"_s;
    case Phase::awaitingApproval:
        return u"awaitingApproval"_s;
    case Phase::failed:
        return u"failed"_s;
    }
    // Reached only by a value outside the enumeration.
    return u"idle"_s;
}

bool GitHubConnection::offersDeviceSignIn() const
{
    return GitHubOAuth::isConfigured(m_deps.clientId());
}

void GitHubConnection::setShowTokenEntry(bool show)
{
    // Setting the same value emits nothing, so a listener that writes the value back does not
    // start a loop.
    if (m_showTokenEntry == show)
        return;
    m_showTokenEntry = show;
    Q_EMIT changed();
}

void GitHubConnection::setTokenDraft(const QString &draft)
{
    if (m_tokenDraft == draft)
        return;
    m_tokenDraft = draft;
    Q_EMIT changed();
}

QString GitHubConnection::cloneFolder() const
{
    // Read from the settings on each call, so there is no cached member for setCloneFolder to keep
    // in step.
    return LocalRepoLogic::cloneDirectory(settings());
}

QString GitHubConnection::cloneFolderDisplayPath() const
{
    return RepoBrowserText::abbreviatedHomePath(cloneFolder());
}

QString GitHubConnection::scanRootsSummary() const
{
    if (m_extraScanRoots.isEmpty())
        return u"Clone folder plus the usual places (Developer, Projects, code, Desktop\u2026)"_s;
    QStringList shown;
    for (const QString &root : m_extraScanRoots)
        shown.append(RepoBrowserText::abbreviatedHomePath(root));
    return shown.join(u", "_s);
}

QString GitHubConnection::webHost() const
{
    return Endpoints::shared().githubWeb.host();
}

void GitHubConnection::reload()
{
    // A missing keyring item becomes an empty token, which stands for "not connected" in this
    // class.
    m_token = KeychainStore::readString(KeychainStore::githubTokenItem).value_or(QString());
    m_extraScanRoots = settings().value(SettingsKeys::githubExtraScanRoots);
    Q_EMIT changed();
}

void GitHubConnection::setPhase(Phase phase, QString failure)
{
    // Phase and failure text change together before the one signal, so a listener never sees a new
    // phase with the old message.
    m_phase = phase;
    m_failure = std::move(failure);
    Q_EMIT changed();
}

void GitHubConnection::connectGitHub()
{
    // The previous attempt is cancelled and its code and address cleared before the new phase is
    // announced, so listeners do not see an outdated code.
    m_signIn.cancel();
    m_userCode.clear();
    m_verificationURL.clear();
    setPhase(Phase::requesting);
    // The object can be destroyed while the task is pending, so the task holds a guarded pointer
    // and tests it before use.
    QPointer<GitHubConnection> self(this);
    m_signIn = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->runSignIn(stop);
    });
}

QCoro::Task<void> GitHubConnection::runSignIn(std::stop_token stop)
{
    QPointer<GitHubConnection> self(this);
    // Read once, so that requesting the code and polling for the token use the same client ID.
    const QString clientId = m_deps.clientId();
    Clock &clock = *m_deps.clock;
    QString token;
    try {
        const GitHubOAuth::DeviceCode code = co_await GitHubOAuth::requestDeviceCode(clientId, clock, stop);
        // Members may be touched after an await only once self has been tested. The stop test
        // keeps a cancelled sign-in from overwriting the clipboard or opening the browser.
        if (!self || stop.stop_requested())
            co_return;
        // The code goes on the clipboard before the browser opens.
        m_deps.copyText(code.userCode);
        m_deps.openURL(code.verificationURL);
        m_userCode = code.userCode;
        m_verificationURL = code.verificationURL;
        setPhase(Phase::awaitingApproval);
        token = co_await GitHubOAuth::pollForToken(code, clientId, clock, stop);
    } catch (const CancelledError &) {
        // Cancellation has its own handler ahead of the one for std::exception, so it ends in idle
        // rather than failed.
        if (self)
            self->setPhase(Phase::idle);
        co_return;
    } catch (const std::exception &error) {
        if (self)
            self->setPhase(Phase::failed, QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    // A token that arrives after the stop request is dropped before anything is stored.
    if (stop.stop_requested()) {
        setPhase(Phase::idle);
        co_return;
    }
    // The keyring is written before the feed is notified, because GitHubClient reads the token
    // from there for each request.
    KeychainStore::saveString(token, KeychainStore::githubTokenItem);
    m_token = token;
    feed().updateConnection();
    setPhase(Phase::idle);
    // The phase is already idle here, so the sign-in appears finished while the login is still
    // being fetched. If none comes back, an empty login is stored.
    const std::optional<QString> login = co_await m_deps.refreshLogin(token);
    if (self)
        GitHubOAuth::keepLogin(settings(), login.value_or(QString()));
}

void GitHubConnection::cancelGitHubConnect()
{
    m_signIn = TaskHandle();
    // The phase is set at once instead of waiting for the task to unwind.
    setPhase(Phase::idle);
}

void GitHubConnection::startLoginFetch(const QString &token)
{
    QPointer<GitHubConnection> self(this);
    // The task copies the function and keeps a pointer to the settings, so it does not use this
    // object after an await. The settings must outlive the fetch.
    auto refreshLogin = m_deps.refreshLogin;
    Settings *store = &settings();
    m_loginFetches.track(TaskHandle::start([refreshLogin, token, store](std::stop_token) -> QCoro::Task<void> {
        const std::optional<QString> login = co_await refreshLogin(token);
        GitHubOAuth::keepLogin(*store, login.value_or(QString()));
    }));
}

void GitHubConnection::saveGitHubToken()
{
    // Spaces or a line break picked up when pasting do not reach the keyring. A blank draft
    // changes nothing and leaves the stored token in place.
    const QString token = m_tokenDraft.trimmed();
    if (token.isEmpty())
        return;
    KeychainStore::saveString(token, KeychainStore::githubTokenItem);
    m_token = token;
    feed().updateConnection();
    m_tokenDraft.clear();
    m_showTokenEntry = false;
    Q_EMIT changed();
    startLoginFetch(token);
}

void GitHubConnection::clearGitHubTokenDraft()
{
    m_tokenDraft.clear();
    Q_EMIT changed();
}

void GitHubConnection::disconnectGitHub()
{
    // The sign-in is cancelled before the item is deleted, so that the stop test in runSignIn
    // keeps it from storing a new token afterwards.
    m_signIn.cancel();
    KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    feed().updateConnection();
    m_token.clear();
    m_tokenDraft.clear();
    GitHubOAuth::keepLogin(settings(), QString());
    setPhase(Phase::idle);
}

void GitHubConnection::copyCode()
{
    if (!m_userCode.isEmpty())
        m_deps.copyText(m_userCode);
}

void GitHubConnection::openVerificationPage()
{
    if (m_verificationURL.isValid())
        m_deps.openURL(m_verificationURL);
}

void GitHubConnection::setCloneFolder(const QString &folder)
{
    // Accepts a file URL as well as a plain path, which is not a local-file URL and is used as
    // given.
    const QUrl url(folder);
    const QString path = url.isLocalFile() ? url.toLocalFile() : folder;
    if (path.trimmed().isEmpty())
        return;
    settings().setValue(SettingsKeys::githubCloneDirectory, QDir::cleanPath(path));
    Q_EMIT changed();
}

void GitHubConnection::addScanRoot(const QString &folder)
{
    const QUrl url(folder);
    // The path is cleaned before the duplicate test, so "/srv/code/" is recognised as the stored
    // "/srv/code". The comparison is by text only, and a link to the same folder counts as another
    // root.
    const QString path = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : folder);
    if (path.trimmed().isEmpty() || m_extraScanRoots.contains(path))
        return;
    m_extraScanRoots.append(path);
    settings().setValue(SettingsKeys::githubExtraScanRoots, m_extraScanRoots);
    Q_EMIT changed();
}

void GitHubConnection::clearScanRoots()
{
    m_extraScanRoots.clear();
    // The key is removed rather than saved as an empty list, so a later reload() gets whatever the
    // setting yields when unset.
    settings().remove(SettingsKeys::githubExtraScanRoots);
    Q_EMIT changed();
}

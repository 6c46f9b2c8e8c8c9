/*
 * Connects a Granola account in two stages, sign-in and then a check of the server's tools, and
 * publishes the result through the workspace. connectGranola starts runConnect, which saves the
 * new account before validating it, because the default validation takes its account from the
 * token store. The workspace is updated only once at least one meeting tool is found; errors and
 * cancellation delete the saved item instead. The connected state belongs to the workspace and the
 * follow-up switch to the settings, so this class itself keeps just the phase, the failure text
 * and the task.
 */
#include "integrations/granola/GranolaConnection.h"

#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/granola/GranolaOAuth.h"
#include "integrations/granola/GranolaTokenStore.h"
#include "integrations/granola/GranolaWorkspace.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

GranolaConnection::GranolaConnection(Ports ports, GranolaWorkspace *workspace, Settings *settings, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_workspace(workspace)
    , m_settings(settings)
{
    // isConnected reads the workspace, so the workspace's changes are passed on as this object's
    // own. `this->` is needed because the constructor parameter hides the method of the same name.
    connect(&this->workspace(), &GranolaWorkspace::changed, this, &GranolaConnection::changed);
}

GranolaConnection::~GranolaConnection() = default;

QVariantMap GranolaConnection::texts()
{
    QVariantMap map;
    map.insert(u"connectedNote"_s,
        u"Connected through Granola's read-only meeting service. Quorvel can search the meetings your account may access, but cannot edit, share, or delete them."_s);
    map.insert(u"disconnectHelp"_s, u"Remove Granola authorization from this computer"_s);
    map.insert(u"followUpTitle"_s, u"Plan follow-ups when a call ends"_s);
    map.insert(u"followUpDescription"_s,
        u"When a Zoom, Meet, Teams or Slack call ends, get a notification that turns its Granola notes into a recap, next steps, a draft follow-up email, and to-dos."_s);
    map.insert(u"waiting"_s, u"Waiting for you to approve Quorvel in Granola\u2026"_s);
    map.insert(u"signInExplanation"_s,
        u"Opens Granola in your browser to connect the account and active workspace you choose. Basic accounts can search personal meetings from the last 30 days; Granola may offer additional folders and transcripts on paid plans."_s);
    map.insert(u"connectLabel"_s, u"Connect Granola"_s);
    return map;
}

// Filters by name alone and appends in the order given; the result is empty when nothing matches,
// which runConnect treats as a failure.
QList<GranolaMCPClient::ToolDefinition> GranolaConnection::meetingTools(const QList<GranolaMCPClient::ToolDefinition> &listed)
{
    QList<GranolaMCPClient::ToolDefinition> kept;
    for (const GranolaMCPClient::ToolDefinition &definition : listed) {
        if (GranolaTools::isMeetingTool(definition.name))
            kept.append(definition);
    }
    return kept;
}

GranolaWorkspace &GranolaConnection::workspace() const
{
    return m_workspace ? *m_workspace : GranolaWorkspace::shared();
}

Settings &GranolaConnection::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

bool GranolaConnection::isConnected() const
{
    return workspace().hasValidatedCredential();
}

bool GranolaConnection::planFollowUps() const
{
    return settings().value(SettingsKeys::planFollowUpsAfterCalls);
}

void GranolaConnection::setPlanFollowUps(bool on)
{
    // The value is stored before the port is called, so a listener that reads the setting sees the
    // new choice.
    settings().setValue(SettingsKeys::planFollowUpsAfterCalls, on);
    if (m_ports.followUpsChanged)
        m_ports.followUpsChanged();
    Q_EMIT changed();
}

void GranolaConnection::setPhase(const QString &phase, const QString &failure)
{
    m_phase = phase;
    m_failure = failure;
    Q_EMIT changed();
}

void GranolaConnection::connectGranola()
{
    m_connectTask = TaskHandle();
    setPhase(u"awaitingBrowser"_s);
    QPointer<GranolaConnection> self(this);
    m_connectTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runConnect(std::move(stop));
    });
}

QCoro::Task<void> GranolaConnection::runConnect(std::stop_token stop)
{
    QPointer<GranolaConnection> self(this);
    const QString item = QString(KeychainStore::granolaAccountItem);
    try {
        // The port is called while the object is known to exist; the task it returns is then
        // awaited without touching members.
        auto signingIn = m_ports.signIn ? m_ports.signIn(stop) : GranolaOAuth::signIn({}, stop);
        const KeychainStore::GranolaAccount account = co_await signingIn;
        throwIfCancelled(stop);
        if (!self)
            co_return;
        // Invalidation comes before the save and before the validation, whose default asks this
        // same store for the account.
        GranolaTokenStore::shared().invalidate();
        (void)KeychainStore::save(account.toJson(), item);
        auto validating = m_ports.validate ? m_ports.validate(stop) : GranolaMCPClient::validate(stop);
        const QList<GranolaMCPClient::ToolDefinition> listed = co_await validating;
        throwIfCancelled(stop);
        if (!self)
            co_return;
        // Other tools do not count: a server listing five tools of which none is a meeting tool
        // fails here, and the handler below removes the account just saved.
        const QList<GranolaMCPClient::ToolDefinition> kept = meetingTools(listed);
        if (kept.isEmpty())
            throw GranolaMCPClient::MCPError::of(GranolaMCPClient::MCPError::Kind::noMeetingTools);
        // Reached after every check has passed, so the workspace never hears of a connection that
        // is still being tried.
        workspace().update(true, kept);
        setPhase(u"idle"_s);
    } catch (const CancelledError &) {
        // A half-made connection leaves no credential behind.
        KeychainStore::deleteItem(item);
        if (self)
            setPhase(u"idle"_s);
    } catch (const std::exception &error) {
        // Deletion comes before the check of `self`, so the credential goes even when the
        // controller has been destroyed meanwhile.
        KeychainStore::deleteItem(item);
        if (self)
            setPhase(u"failed"_s, QString::fromUtf8(error.what()));
    }
}

void GranolaConnection::cancelGranolaConnect()
{
    m_connectTask = TaskHandle();
    // The account is saved before validation ends, so a cancel during validation has an item to
    // remove.
    KeychainStore::deleteItem(QString(KeychainStore::granolaAccountItem));
    setPhase(u"idle"_s);
}

void GranolaConnection::disconnectGranola()
{
    m_connectTask = TaskHandle();
    // The workspace carries out the disconnect; the follow-up setting is not touched.
    workspace().disconnect();
    setPhase(u"idle"_s);
}

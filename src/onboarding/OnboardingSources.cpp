/*
 * Answers whether Slack, the notes vault and GitHub are connected by asking each one's own store
 * at every call, so no connection state is cached here. The changed signal names no source:
 * listeners simply read again.
 */
#include "onboarding/OnboardingSources.h"

#include "integrations/ConnectionRecords.h"
#include "integrations/github/GitHubOAuth.h"
#include "integrations/slack/SlackWorkspace.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "vault/ObsidianVault.h"

OnboardingSources::OnboardingSources(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(&settings)
{
    connect(&ConnectionRecords::of(settings), &ConnectionRecords::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::githubLogin.name)
            Q_EMIT changed();
    });
}

OnboardingSources::~OnboardingSources() = default;

bool OnboardingSources::slackConnected() const
{
    return SlackWorkspace::shared().isConnected();
}

bool OnboardingSources::vaultConnected() const
{
    // The guarded pointer turns null when the vault is destroyed, which then reads as not
    // connected.
    return m_vault && m_vault->isConnected();
}

void OnboardingSources::watchVault(ObsidianVault &vault)
{
    m_vault = &vault;
    connect(&vault, &ObsidianVault::changed, this, &OnboardingSources::changed);
    // Taking on a vault can itself change the answer, so listeners are told at once.
    Q_EMIT changed();
}

QString OnboardingSources::githubLogin() const
{
    return m_settings ? GitHubOAuth::loginOf(*m_settings) : QString();
}

bool OnboardingSources::isConnected(BetaService service) const
{
    switch (service) {
    case BetaService::slack:
        return slackConnected();
    case BetaService::notes:
        return vaultConnected();
    case BetaService::github:
        return !githubLogin().isEmpty();
    }
    return false;
}

OnboardingLogic::Connected OnboardingSources::connectedTest() const
{
    // The returned test may outlive this object; afterwards it answers false for any source.
    return [self = QPointer<const OnboardingSources>(this)](BetaService service) {
        return self && self->isConnected(service);
    };
}

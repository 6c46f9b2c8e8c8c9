// Where the onboarding reads whether the user's work sources are connected.
#pragma once

#include "onboarding/OnboardingLogic.h"

#include <QObject>
#include <QPointer>

class ObsidianVault;
class Settings;

/// @brief The connection state of Slack, the notes vault and GitHub, with a signal when any changes.
///
/// The standard form reads GitHub from the "githubLogin" preference and the vault from the vault it
/// is given to watch (none: not connected); Slack has no store in this build and reads "not connected".
class OnboardingSources : public QObject {
    Q_OBJECT

public:
    explicit OnboardingSources(Settings &settings, QObject *parent = nullptr);
    ~OnboardingSources() override;

    /// A Slack workspace with a user name (even an empty one).
    [[nodiscard]] virtual bool slackConnected() const;
    /// A vault location is set.
    [[nodiscard]] virtual bool vaultConnected() const;
    [[nodiscard]] QString githubLogin() const;
    /// Reads the vault's connection from `vault` from now on, and follows its changes.
    void watchVault(ObsidianVault &vault);

    [[nodiscard]] bool isConnected(BetaService service) const;
    [[nodiscard]] OnboardingLogic::Connected connectedTest() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<Settings> m_settings;
    QPointer<ObsidianVault> m_vault;
};

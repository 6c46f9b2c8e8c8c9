// Where the onboarding reads whether the user's work sources are connected.
#pragma once

#include "onboarding/OnboardingLogic.h"

#include <QObject>
#include <QPointer>

class Settings;

/// @brief The connection state of Slack, the notes vault and GitHub, with a signal when any changes.
///
/// The standard form reads GitHub from the "githubLogin" preference; Slack and the vault have no
/// store in this build and read "not connected" until theirs replace slackConnected and vaultConnected.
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

    [[nodiscard]] bool isConnected(BetaService service) const;
    [[nodiscard]] OnboardingLogic::Connected connectedTest() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<Settings> m_settings;
};

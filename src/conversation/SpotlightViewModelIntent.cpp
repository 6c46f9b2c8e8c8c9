// The suggestion under the bar: read from the panel-open screen read and the form structure of
// the application behind, then refined on the device when a local model is installed.
#include "conversation/SpotlightViewModel.h"

#include "base/async/Cancellation.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QPointer>

#include <exception>

QCoro::Task<void> SpotlightViewModel::refreshDetectedIntent()
{
    withdrawDetectedIntent();
    const quint64 generation = m_intentGeneration;
    // A conversation, chat mode, a turn or dictation keeps the bar free of suggestions.
    const auto busy = [this] { return hasConversationContent() || m_isInChatMode || m_isStreaming || isDictationBusy(); };
    if (busy())
        co_return;
    Settings &settings = Settings::shared();
    // Screen context is off unless switched on; suggestions are on unless switched off.
    if (!settings.value(SettingsKeys::screenContextEnabled))
        co_return;
    if (!settings.value(SettingsKeys::intentDetectionEnabled))
        co_return;

    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    TurnIntentSource *intents = m_env.intents ? m_env.intents : &noIntentSource();
    const std::stop_token lifetime = m_lifetime.get_token();
    // Once the user types, a turn starts or a newer refresh begins, this one writes nothing more.
    const auto superseded = [this, self, lifetime, generation, busy] {
        return !self || lifetime.stop_requested() || generation != m_intentGeneration || busy()
            || !m_query.trimmed().isEmpty();
    };

    std::optional<CapturedContext> read;
    try {
        auto waiting = readScreenWithinBudget(screen, m_env.clock, lifetime);
        read = co_await waiting;
    } catch (const CancelledError &) {
        co_return;
    }
    if (superseded())
        co_return;

    // A failing structure read or refinement leaves what the keyword pass found.
    std::optional<ScreenStructure> structure;
    if (read && screen->lastTargetAppName()) {
        try {
            auto reading = intents->readScreenStructure();
            structure = co_await reading;
        } catch (const std::exception &) {
            structure.reset();
        }
        if (superseded())
            co_return;
    }

    const std::optional<DetectedIntent> keyword = read ? intents->detect(*read, structure) : std::nullopt;
    setDetectedIntent(keyword);
    if (!read || !settings.value(SettingsKeys::localLLMInstalled))
        co_return;

    std::optional<TurnIntentSource::Refinement> refined;
    try {
        auto refining = intents->refine(keyword, *read, structure);
        refined = co_await refining;
    } catch (const std::exception &) {
        refined.reset();
    }
    if (superseded() || !refined)
        co_return;
    setDetectedIntent(refined->declined ? std::nullopt : refined->intent);
}

// The on-device second opinion on the keyword suggestion: asks the local model once per screen,
// remembers the last 16 answers and lets concurrent requests for one screen share one call.
#pragma once

#include "suggestions/IntentRefinerLogic.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcIntentRefiner)

class Settings;

/// @brief The refiner. Main thread: its state is touched only there, and the model is called there,
/// as the on-device model requires; the call itself does not block the thread.
class IntentRefiner {
public:
    using Outcome = IntentRefinerLogic::Outcome;

    /// A refiner reading "localLLMInstalled" from `settings` (the shared settings when null).
    explicit IntentRefiner(Settings *settings = nullptr);
    IntentRefiner(const IntentRefiner &) = delete;
    IntentRefiner &operator=(const IntentRefiner &) = delete;

    /// The process's refiner, made on first use.
    static IntentRefiner &shared();

    /// The corrected suggestion, a decline, or none (no opinion: no model, not eligible, the call
    /// failed, the answer did not parse). Never throws.
    QCoro::Task<std::optional<Outcome>> refine(
        std::optional<DetectedIntent> detected, CapturedContext context, std::optional<ScreenStructure> structure);
    /// Records `outcome` (none included) under `key`, evicting the oldest keys beyond 16.
    void store(std::optional<Outcome> outcome, const QString &key);

    /// The keys held, oldest first.
    [[nodiscard]] QStringList cachedKeys() const { return m_cacheOrder; }
    /// Whether `key` is held; `value` then gets its outcome.
    [[nodiscard]] bool cached(const QString &key, std::optional<Outcome> *value = nullptr) const;

private:
    Settings *m_settings;
    QHash<QString, std::optional<Outcome>> m_cache;
    QStringList m_cacheOrder;
    QHash<QString, QFuture<std::optional<Outcome>>> m_inFlight;
};

/// Calls the on-device model, parses its answer and builds the outcome; logs one line.
QCoro::Task<std::optional<IntentRefiner::Outcome>> runRefinement(
    QString prompt, std::optional<DetectedIntent> detected, QString appName);

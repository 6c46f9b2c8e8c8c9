/*
 * Asks the on-device model to correct or decline a keyword suggestion, and keeps the outcomes.
 * refine() passes through its gates, then the cache, then the calls already running, and only
 * after those starts runRefinement(), which turns each model failure into none. The cache, its
 * order list and the in-flight table have no lock, so they must stay on one thread.
 */
#include "suggestions/IntentRefiner.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/OnDeviceLanguageModel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPromise>

#include <QCoroFuture>

#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcIntentRefiner, "tamsorvell.pravel.IntentRefiner")

using namespace Qt::StringLiterals;

IntentRefiner::IntentRefiner(Settings *settings)
    : m_settings(settings)
{
}

IntentRefiner &IntentRefiner::shared()
{
    static IntentRefiner refiner;
    return refiner;
}

bool IntentRefiner::cached(const QString &key, std::optional<Outcome> *value) const
{
    const auto it = m_cache.constFind(key);
    // The return value tells a missing key from a held none, which the outcome alone could not do.
    if (it == m_cache.cend())
        return false;
    if (value)
        *value = it.value();
    return true;
}

QCoro::Task<std::optional<IntentRefiner::Outcome>> IntentRefiner::refine(
    std::optional<DetectedIntent> detected, CapturedContext context, std::optional<ScreenStructure> structure)
{
    // The arguments are taken by value because the coroutine still needs them after suspending,
    // when the caller's own may be gone.
    Settings &settings = m_settings ? *m_settings : Settings::shared();
    if (!settings.value(SettingsKeys::localLLMInstalled))
        co_return std::nullopt;
    if (!IntentRefinerLogic::shouldRefine(context.ocrText, detected))
        co_return std::nullopt;
    const std::optional<DetectedIntent::Kind> kind = detected ? std::optional(detected->kind) : std::nullopt;
    // Only the kind of the detected suggestion goes into the key, so requests that differ just in
    // its label, or in the fields and buttons, share one outcome.
    const QString key = IntentRefinerLogic::cacheKey(context.appName, context.ocrText, kind);
    std::optional<Outcome> known;
    // A held none is returned as well: a failed or unreadable answer is not asked for again until
    // its key is evicted.
    if (cached(key, &known))
        co_return known;
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.cend()) {
        // Copies the future before waiting, since the first caller removes the table entry while
        // this one is suspended.
        QFuture<std::optional<Outcome>> shared = running.value();
        co_return co_await shared;
    }

    QStringList labels;
    QStringList titles;
    if (structure) {
        for (const ScreenField &field : structure->fillableFields())
            labels.append(field.label);
        titles = structure->actionButtons;
    }
    const QString prompt = IntentRefinerLogic::refinementPrompt(
        context.appName, context.sourceDomain, context.ocrText, labels, titles, kind);

    // Registered before the first suspension, so a second request for this screen shares the call.
    auto promise = std::make_shared<QPromise<std::optional<Outcome>>>();
    promise->start();
    m_inFlight.insert(key, promise->future());
    auto running = runRefinement(prompt, detected, context.appName);
    const std::optional<Outcome> result = co_await running;
    // The in-flight entry goes and the outcome is cached with no suspension in between, and before
    // the waiters are released. A later request for this key therefore finds the stored outcome
    // and starts no second call.
    m_inFlight.remove(key);
    store(result, key);
    promise->addResult(result);
    promise->finish();
    co_return result;
}

void IntentRefiner::store(std::optional<Outcome> outcome, const QString &key)
{
    // Storing a held key again replaces its outcome but not its age, and keeps the order list free
    // of duplicates. Reading doesn't refresh the age either, so with 16 keys held a 17th pushes
    // out the one first stored.
    if (!m_cache.contains(key))
        m_cacheOrder.append(key);
    m_cache.insert(key, std::move(outcome));
    while (m_cacheOrder.size() > IntentRefinerLogic::cacheCapacity)
        m_cache.remove(m_cacheOrder.takeFirst());
}

QCoro::Task<std::optional<IntentRefiner::Outcome>> runRefinement(
    QString prompt, std::optional<DetectedIntent> detected, QString appName)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QString answer;
    try {
        OnDeviceLanguageModel *model = OnDeviceLanguageModel::shared();
        // Thrown inside the try so that a missing model takes the same path as a failed
        // generation.
        if (!model)
            throw std::runtime_error("no on-device model");
        auto generating = model->generate(prompt, IntentRefinerLogic::maxTokens, IntentRefinerLogic::temperature);
        // An exception escaping from here would skip the clean-up in refine(), leaving its
        // in-flight entry behind; hence the catch for everything.
        answer = co_await generating;
    } catch (...) {
        qCInfo(lcIntentRefiner, "Intent refinement: local model unavailable.");
        co_return std::nullopt;
    }
    const std::optional<IntentRefinement> refinement = IntentRefinementParser::parseRefinement(answer);
    if (!refinement) {
        qCInfo(lcIntentRefiner, "Intent refinement: unparseable answer, keeping keyword result.");
        co_return std::nullopt;
    }
    const IntentRefiner::Outcome outcome = IntentRefinerLogic::makeOutcome(*refinement, detected, appName);
    const QString kindName = refinement->kind ? DetectedIntent::rawValue(*refinement->kind) : u"none"_s;
    qCInfo(lcIntentRefiner, "Intent refined in %.1fs (%s)", double(elapsed.elapsed()) / 1000.0, qPrintable(kindName));
    co_return outcome;
}

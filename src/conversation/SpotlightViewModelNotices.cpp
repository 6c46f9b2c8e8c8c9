// What the notices under the composer bar do: the suggested next action, the retry of a failed
// screen read and the switch to web search.
#include "conversation/SpotlightViewModel.h"

#include "base/async/Cancellation.h"
#include "models/ModelRouting.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// Handles the notices that offer a next step. Accepting a suggested intent puts its prompt into
// the query and sends it. A screen retry raises the capturing flag, waits for a read within its
// time budget and then publishes the text or an error. Coroutines here hold a QPointer to the view
// model and test it after a wait, before touching members again, because the object may be
// destroyed while they are suspended.
const QString noReadableTextError = u"Couldn't find readable text in that browser window. Try a page with visible "
                                    u"text, or use the screen picker to choose a different window."_s;

// An absent text becomes an invalid QVariant, not an empty string, so a reader of the map can tell
// missing from empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

void SpotlightViewModel::setDetectedIntent(std::optional<DetectedIntent> intent)
{
    if (intent == m_detectedIntent)
        return;
    m_detectedIntent = std::move(intent);
    Q_EMIT detectedIntentChanged();
}

// Gives an invalid variant when there is no suggestion. Any consequence other than reviewFirst is
// reported as "safe".
QVariant SpotlightViewModel::detectedIntentValue() const
{
    if (!m_detectedIntent)
        return {};
    const DetectedIntent &intent = *m_detectedIntent;
    return QVariantMap {
        { u"kind"_s, DetectedIntent::rawValue(intent.kind) },
        { u"label"_s, intent.label },
        { u"sourceApp"_s, optionalText(intent.sourceApp) },
        { u"detail"_s, optionalText(intent.detail) },
        { u"actionTitle"_s, intent.actionTitle },
        { u"systemImage"_s, intent.systemImage },
        { u"consequence"_s,
            intent.consequence == DetectedIntent::Consequence::reviewFirst ? u"reviewFirst"_s : u"safe"_s },
        { u"prompt"_s, intent.prompt },
    };
}

// The counter moves even when no suggestion is showing, a case in which setDetectedIntent returns
// without a signal.
void SpotlightViewModel::withdrawDetectedIntent()
{
    ++m_intentGeneration;
    setDetectedIntent(std::nullopt);
}

void SpotlightViewModel::acceptDetectedIntent()
{
    if (!m_detectedIntent)
        return;
    // Cleared before the request goes, so the suggestion is gone as the turn starts.
    const QString prompt = std::exchange(m_detectedIntent, std::nullopt)->prompt;
    Q_EMIT detectedIntentChanged();
    setQuery(prompt);
    send();
}

// The flag goes up before the coroutine starts, so a second call does nothing until runRecapture
// lowers it.
void SpotlightViewModel::recaptureScreenContext()
{
    if (m_isCapturingContext)
        return;
    setCapturingContext(true);
    setScreenContextFailed(false);
    QCoro::connect(runRecapture(), this, [] {});
}

QCoro::Task<void> SpotlightViewModel::runRecapture()
{
    // A newer panel-open refresh supersedes this read's result (but not its end).
    const quint64 generation = ++m_screenRefreshGeneration;
    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    screen->beginCapture(false);
    std::optional<CapturedContext> read;
    try {
        auto waiting = readScreenWithinBudget(screen, m_env.clock, m_lifetime.get_token());
        read = co_await waiting;
    } catch (const CancelledError &) {
        co_return; // the view model is gone
    }
    if (!self)
        co_return;
    // If another refresh has raised the counter during the wait, this result is dropped, yet the
    // capturing flag below is still lowered.
    if (generation == m_screenRefreshGeneration) {
        if (read && !read->isBlank()) {
            // A missing or blank read is reported as unreadable text only when capture is
            // permitted; without permission no message is set here.
            publishScreenRead(*read);
        } else if (screen->screenCaptureGranted()) {
            setDocumentError(noReadableTextError);
        }
    }
    setCapturingContext(false);
}

void SpotlightViewModel::closeNoteFlow()
{
    m_reviewFlows->closeNoteReview();
    QCoro::connect(rereadScreenAfterNote(), this, [] {});
}

// Returns nullopt both when there is no screen source and when the wait is cancelled.
QCoro::Task<std::optional<CapturedContext>> SpotlightViewModel::noteScreenRead()
{
    if (!m_env.screen)
        co_return std::nullopt;
    try {
        auto waiting = readScreenWithinBudget(m_env.screen, m_env.clock, m_lifetime.get_token());
        co_return co_await waiting;
    } catch (const CancelledError &) {
        co_return std::nullopt;
    }
}

// The text of this read is discarded; the wait only makes sure the capture has ended before
// refreshScreenContext runs.
QCoro::Task<void> SpotlightViewModel::rereadScreenAfterNote()
{
    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    screen->beginCapture(false);
    try {
        auto waiting = readScreenWithinBudget(screen, m_env.clock, m_lifetime.get_token());
        (void)co_await waiting;
    } catch (const CancelledError &) {
        co_return; // the view model is gone
    }
    if (!self)
        co_return;
    co_await refreshScreenContext();
}

void SpotlightViewModel::enableWebSearch()
{
    // In automatic mode, or with a model that can already search on request, the selection stays.
    // Otherwise the model is replaced before search is turned on.
    if (!m_autoModelEnabled && !m_selectedModel.searchesWebOnRequest())
        setSelectedModel(defaultCapableModel());
    setWebSearchEnabled(true);
}

void SpotlightViewModel::setFreshnessNudgeDismissed(bool dismissed)
{
    if (dismissed == m_freshnessNudgeDismissed)
        return;
    m_freshnessNudgeDismissed = dismissed;
    Q_EMIT freshnessNudgeDismissedChanged();
}

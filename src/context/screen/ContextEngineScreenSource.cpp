/*
 * Adapts the context engine to the screen port that a conversation turn uses. Reading, waiting,
 * listing and picking go to the one engine held by reference, so a read started here replaces one
 * started on that engine elsewhere. A turn begins a read, awaits its result and hands that to the
 * prompt methods, which take it as an argument and store nothing.
 */
#include "context/screen/ContextEngineScreenSource.h"

#include "context/screen/ContextBlocks.h"
#include "context/screen/ContextEngine.h"
#include "context/screen/ScreenQuestion.h"

ContextEngineScreenSource::ContextEngineScreenSource(ContextEngine &engine)
    : m_engine(engine)
{
}

ContextEngineScreenSource &ContextEngineScreenSource::shared()
{
    static ContextEngineScreenSource source(ContextEngine::shared());
    return source;
}

void ContextEngineScreenSource::beginCapture(bool imageOnly)
{
    // With no earlier target this passes an empty optional, which leaves the choice of application
    // to the engine.
    m_engine.beginCapture(m_engine.lastTargetApp(), imageOnly);
}

void ContextEngineScreenSource::cancelCapture()
{
    m_engine.cancelCapture();
}

QCoro::Task<std::optional<CapturedContext>> ContextEngineScreenSource::awaitCapture(std::stop_token stop)
{
    return m_engine.awaitCapture(std::move(stop));
}

std::optional<QString> ContextEngineScreenSource::lastTargetAppName() const
{
    const std::optional<RunningApplication> app = m_engine.lastTargetApp();
    // An empty name counts as no name, so a caller that gets a value has text to show.
    if (!app || app->localizedName.isEmpty())
        return std::nullopt;
    return app->localizedName;
}

bool ContextEngineScreenSource::screenCaptureGranted() const
{
    return m_engine.screenCaptureGranted();
}

QCoro::Task<QList<ContextEngine::CapturableItem>> ContextEngineScreenSource::listCapturableItems()
{
    return m_engine.listCapturableItems();
}

QCoro::Task<std::optional<CapturedContext>> ContextEngineScreenSource::capture(ContextEngine::CapturableItem item)
{
    return m_engine.capture(std::move(item));
}

bool ContextEngineScreenSource::questionRefersToScreen(const QString &question) const
{
    // The leading :: selects the free function; without it the call would resolve to this method
    // and recurse without end.
    return ::questionRefersToScreen(question);
}

QString ContextEngineScreenSource::firstTurnPrompt(const QString &question,
    const std::optional<CapturedContext> &context, const QList<AttachedDocument> &documents) const
{
    return ContextBlocks::composeUserMessage(question, context, documents);
}

std::optional<QString> ContextEngineScreenSource::screenRefreshBlock(
    const std::optional<CapturedContext> &context, const QString &question) const
{
    return ContextBlocks::rereadNotice(context, question);
}

QString ContextEngineScreenSource::documentBlock(const AttachedDocument &document) const
{
    return ContextBlocks::promptBlock(document);
}

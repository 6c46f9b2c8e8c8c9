// The screen context of the next message: the read the shell starts when the panel opens, and the
// flags the composer draws from it.
#include "conversation/SpotlightViewModel.h"

#include "conversation/StoredMessageText.h"
#include "conversation/TurnContextReads.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/WithTimeout.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

void SpotlightViewModel::setScreenContextFailed(bool failed)
{
    if (failed == m_screenContextFailed)
        return;
    m_screenContextFailed = failed;
    Q_EMIT screenContextFailedChanged();
}

void SpotlightViewModel::setScreenContextAppName(std::optional<QString> name)
{
    if (name == m_screenContextAppName)
        return;
    m_screenContextAppName = std::move(name);
    Q_EMIT screenContextAppNameChanged();
}

void SpotlightViewModel::setFullDocumentContextCaptured(bool captured)
{
    if (captured == m_fullDocumentContextCaptured)
        return;
    m_fullDocumentContextCaptured = captured;
    Q_EMIT fullDocumentContextCapturedChanged();
}

void SpotlightViewModel::setScreenContextCaptured(bool captured)
{
    if (captured == m_screenContextCaptured)
        return;
    m_screenContextCaptured = captured;
    Q_EMIT screenContextCapturedChanged();
}

void SpotlightViewModel::setCapturingContext(bool capturing)
{
    if (capturing == m_isCapturingContext)
        return;
    m_isCapturingContext = capturing;
    Q_EMIT isCapturingContextChanged();
}

void SpotlightViewModel::setScreenSecretWarning(const QString &warning)
{
    if (warning == m_screenSecretWarning)
        return;
    m_screenSecretWarning = warning;
    Q_EMIT screenSecretWarningChanged();
}

void SpotlightViewModel::noteScreenContext(const CapturedContext &context)
{
    if (!m_conversationSourceApp && !context.appName.isEmpty())
        m_conversationSourceApp = context.appName;
    if (!m_conversationSourceDomain && context.sourceDomain)
        m_conversationSourceDomain = context.sourceDomain;
    for (const QString &label : context.detectedSecrets) {
        if (!m_conversationDetectedSecrets.contains(label))
            m_conversationDetectedSecrets.append(label);
    }
}

QCoro::Task<std::optional<CapturedContext>> SpotlightViewModel::readScreenWithinBudget(
    TurnScreenSource *screen, Clock *clock, std::stop_token lifetime)
{
    try {
        auto capture = [screen](std::stop_token stop) { return screen->awaitCapture(stop); };
        auto waiting = withTimeout(TurnContextReads::screenBudget, std::move(capture), std::move(lifetime), *clock);
        co_return co_await waiting;
    } catch (const TimeoutError &) {
        co_return std::nullopt;
    }
}

void SpotlightViewModel::publishScreenRead(const CapturedContext &read)
{
    setScreenContextAppName(read.appName);
    noteScreenContext(read);
    setFullDocumentContextCaptured(read.source == CapturedContext::Source::accessibility);
    setScreenContextCaptured(true);
    if (!read.detectedSecrets.isEmpty())
        setScreenSecretWarning(screenSecretWarningText(read.detectedSecrets));
}

QCoro::Task<void> SpotlightViewModel::readTargetWindow()
{
    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    const std::stop_token lifetime = m_lifetime.get_token();
    std::optional<CapturedContext> read;
    if (screen->lastTargetAppName()) {
        screen->beginCapture(false);
        try {
            auto waiting = readScreenWithinBudget(screen, m_env.clock, lifetime);
            read = co_await waiting;
        } catch (const CancelledError &) {
            co_return;
        }
    }
    if (!self || lifetime.stop_requested())
        co_return;
    setCapturingContext(false);
    if (read && !read->ocrText.trimmed().isEmpty()) {
        publishScreenRead(*read);
        co_return;
    }
    setScreenContextFailed(false);
    if (screen->screenCaptureGranted())
        setDocumentError(u"Couldn't find readable text in that browser window. Try a page with visible text, or use "
                         "the screen picker to choose a different window."_s);
}

QCoro::Task<void> SpotlightViewModel::refreshScreenContext()
{
    setScreenContextFailed(false);
    setScreenContextAppName(std::nullopt);
    setFullDocumentContextCaptured(false);
    setScreenContextCaptured(false);
    setScreenSecretWarning(QString());

    // A conversation in progress keeps its own context; a newer refresh supersedes this one.
    const quint64 generation = ++m_screenRefreshGeneration;
    const auto stale = [this, generation] {
        return hasConversationContent() || m_isInChatMode || m_isStreaming || generation != m_screenRefreshGeneration;
    };
    if (stale())
        co_return;
    if (!Settings::shared().value(SettingsKeys::screenContextEnabled))
        co_return;

    // Nothing of this object is touched until it is known to be alive again.
    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    const std::stop_token lifetime = m_lifetime.get_token();
    std::optional<CapturedContext> read;
    try {
        auto waiting = readScreenWithinBudget(screen, m_env.clock, lifetime);
        read = co_await waiting;
    } catch (const CancelledError &) {
        co_return;
    }
    if (!self || lifetime.stop_requested() || stale())
        co_return;

    if (read && !read->isBlank()) {
        publishScreenRead(*read);
        co_return;
    }
    setScreenContextAppName(screen->lastTargetAppName());
    setFullDocumentContextCaptured(false);
    setScreenContextFailed(true);
}

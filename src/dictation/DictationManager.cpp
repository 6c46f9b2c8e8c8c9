/*
 * Runs a dictation from key press to composer text as a small state machine. start() settles
 * microphone permission, beginCapture() picks the route and opens the capture, and stop() turns
 * the clip into a Transcription job that transcribe() carries through clean-up, insertion and, in
 * ask mode, sending. The job keeps its own copy of route, settings, generation and base text,
 * because a new dictation can begin while an earlier one still waits for its model rewrite. State
 * changes reach the panel through publish(), so flags are set before it is called.
 */
#include "dictation/DictationManager.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "dictation/DictationAudio.h"
#include "dictation/DictationAudioCapture.h"
#include "dictation/DictationCleanup.h"
#include "dictation/DictationLogging.h"
#include "dictation/DictationSmartCleanup.h"
#include "dictation/LocalTranscriber.h"
#include "dictation/TranscriptionClient.h"
#include "models/AccountTokenProvider.h"
#include "dictation/DictationState.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Takes the clip by value so that it stays alive while the coroutine is suspended.
QCoro::Task<QString> transcribeByRoute(DictationManager::Clip clip, DictationManager::Route route, LocalTranscriber &local)
{
    if (clip.isFile() && route == DictationManager::Route::byoKey)
        co_return co_await TranscriptionClient::transcribeWithOpenAI(clip.filePath);
    if (clip.isFile() && route == DictationManager::Route::managed)
        co_return co_await TranscriptionClient::transcribeManaged(clip.filePath);
    if (route == DictationManager::Route::local && clip.isFile())
        co_return co_await local.transcribeFile(clip.filePath);
    if (route == DictationManager::Route::local)
        co_return co_await local.transcribe(clip.samples, clip.sampleRate);
    // Reached when a cloud route gets live samples, since the cloud calls take a file path.
    throw std::runtime_error("On-device dictation is not available on this computer");
}

void deleteClipFile(const DictationManager::Clip &clip)
{
    if (clip.isFile())
        QFile::remove(clip.filePath); // a failure to delete is ignored
}

} // namespace

DictationManager::DictationManager(Hooks hooks, DictationState *state, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_state(state)
    , m_audioLevels(DictationAudio::silentMeter())
{
    if (!m_hooks.makeCapture) {
        // The capture may report a failure after the manager is gone; the guarded pointer turns
        // that into a no-op.
        QPointer<DictationManager> self(this);
        m_hooks.makeCapture = [self](Route route) {
            return DictationAudioCapture::forRoute(route, [self](const QString &description, const Capture *capture) {
                if (self)
                    self->engineStartFailed(description, capture);
            });
        };
    }
    m_meter.setInterval(40);
    connect(&m_meter, &QTimer::timeout, this, &DictationManager::meterTick);
    publish();
}

// Running transcriptions use this object, so they are cancelled before its members go.
DictationManager::~DictationManager()
{
    m_tasks.cancelAll();
}

DictationManager &DictationManager::shared()
{
    // Not deleted here, which lets the two handlers below keep a plain pointer to it.
    static DictationManager *instance = [] {
        auto *manager = new DictationManager(Hooks {}, &DictationState::shared());
        DictationState::shared().setStopHandler([manager] { manager->stop(); });
        DictationState::shared().setErrorClearer([manager] { manager->setError(std::nullopt); });
        return manager;
    }();
    return *instance;
}

void DictationManager::setComposerHooks(std::function<QString()> query, std::function<void(const QString &)> setQuery,
    std::function<void()> dropDetectedIntent, std::function<void()> send)
{
    m_hooks.query = std::move(query);
    m_hooks.setQuery = std::move(setQuery);
    m_hooks.dropDetectedIntent = std::move(dropDetectedIntent);
    m_hooks.send = std::move(send);
}

QString DictationManager::noRouteText()
{
    return u"Turn on on-device dictation in Settings \u203a AI \u2014 it's free and runs offline"_s;
}

// Copies the whole state to the panel, if there is one, and then signals the change. Callers
// finish a group of flag changes first, so observers do not see half of it.
void DictationManager::publish()
{
    if (m_state) {
        m_state->setRecording(m_isRecording, m_isAskSession);
        m_state->setTranscribing(m_isTranscribing);
        m_state->setAudioLevels(m_audioLevels);
        m_state->setLastError(m_lastError);
    }
    Q_EMIT changed();
}

LocalTranscriber &DictationManager::localTranscriber() const
{
    return m_hooks.localTranscriber ? *m_hooks.localTranscriber : LocalTranscriber::shared();
}

void DictationManager::setError(std::optional<QString> error)
{
    m_lastError = std::move(error);
    publish();
}

// Prefers the on-device model, then an OpenAI key, then the signed-in account: with both a
// complete model and a key, the answer is local. Without a hook, the transcriber is not asked
// about its files on a computer that cannot run it.
std::optional<DictationManager::Route> DictationManager::availableRoute() const
{
    const bool localReady = m_hooks.localModelComplete
        ? m_hooks.localModelComplete()
        : LocalTranscriber::supported() && localTranscriber().modelFilesComplete();
    if (localReady)
        return Route::local;
    // The team's or the user's own OpenAI key, known without reading it (it is read where it is sent).
    if (KeychainStore::hasProviderKey(AIProvider::openAI))
        return Route::byoKey;
    const bool signedIn
        = m_hooks.isAuthenticated ? m_hooks.isAuthenticated() : AccountTokenProvider::shared().isAuthenticated();
    if (signedIn)
        return Route::managed;
    return std::nullopt;
}

// Ignored while a dictation records or transcribes. Otherwise it takes a new generation number,
// which makes the answer to an older permission prompt stale, and sets m_recordingRequested, which
// stop() clears if the key is released before the prompt is answered.
void DictationManager::start(bool askSession)
{
    if (m_isRecording || m_isTranscribing)
        return;
    ++m_generation;
    m_recordingRequested = true;
    m_isAskSession = askSession;
    const MicrophoneStatus status = m_hooks.microphoneStatus ? m_hooks.microphoneStatus() : MicrophoneStatus::authorized;
    switch (status) {
    case MicrophoneStatus::authorized:
        beginCapture();
        return;
    case MicrophoneStatus::notDetermined:
        if (m_hooks.requestMicrophone) {
            QPointer<DictationManager> self(this);
            const quint64 generation = m_generation;
            m_hooks.requestMicrophone([self, generation](bool granted) {
                if (self)
                    self->permissionAnswered(granted, generation);
            });
            publish();
        } else {
            // With no way to ask, the capture is tried anyway and reports its own failure.
            beginCapture();
        }
        return;
    case MicrophoneStatus::denied:
    case MicrophoneStatus::restricted:
        m_recordingRequested = false;
        m_isAskSession = false;
        setError(u"Microphone access is off \u2014 enable it in your desktop's Settings \u203a Privacy \u203a Microphone"_s);
        return;
    }
}

void DictationManager::permissionAnswered(bool granted, quint64 generation)
{
    if (generation != m_generation)
        return; // a newer press asked again
    if (!granted) {
        m_isAskSession = false;
        setError(u"Microphone access denied"_s);
        return;
    }
    // False when the key was released during the prompt; permission is then granted but nothing is
    // recorded.
    if (m_recordingRequested)
        beginCapture();
}

// Picks the route, starts loading the on-device model, remembers the composer text and opens the
// capture. Recording is flagged only once a capture exists; the other exits clear the request and
// the ask flag.
void DictationManager::beginCapture()
{
    if (!m_recordingRequested)
        return;
    const std::optional<Route> route = availableRoute();
    if (!route) {
        m_recordingRequested = false;
        m_isAskSession = false;
        setError(noRouteText());
        return;
    }
    m_activeRoute = *route;
    if (m_hooks.warmUp) {
        m_hooks.warmUp(*route);
    } else if (*route == Route::local) {
        // Load the model while the user speaks; a failure shows when the clip is transcribed.
        LocalTranscriber *local = &localTranscriber();
        m_tasks.track(TaskHandle::start([local](std::stop_token) -> QCoro::Task<void> {
            try {
                co_await local->ensureLoaded();
            } catch (const std::exception &) {
                // the transcription reports it
            }
        }));
    }
    m_lastError.reset();

    // Taken before recording, as the transcript is later appended to this text and not to what the
    // field holds by then.
    m_baseText = m_hooks.query ? m_hooks.query() : QString();
    if (m_hooks.dropDetectedIntent)
        m_hooks.dropDetectedIntent();

    CaptureResult made = m_hooks.makeCapture(*route);
    if (!made.capture) {
        // An empty failure text ends the attempt without showing an error.
        if (!made.failure.isEmpty())
            m_lastError = made.failure;
        m_recordingRequested = false;
        m_isAskSession = false;
        publish();
        return;
    }
    m_capture = std::move(made.capture);
    m_isRecording = true;
    startMetering();
    publish();
}

void DictationManager::startMetering()
{
    // Resets the bars to silence, so a new recording does not begin with old levels.
    stopMetering();
    m_meter.start();
}

void DictationManager::stopMetering()
{
    m_meter.stop();
    m_audioLevels = DictationAudio::silentMeter();
}

// Moves the bars on by one reading; without a reading they stay as they are. Just the levels are
// passed on, sparing a full publish() on every tick.
void DictationManager::meterTick()
{
    if (!m_capture)
        return;
    const std::optional<double> decibels = m_capture->levelDecibels();
    if (!decibels)
        return;
    m_audioLevels = DictationAudio::shifted(m_audioLevels, DictationAudio::barValue(*decibels));
    if (m_state)
        m_state->setAudioLevels(m_audioLevels);
}

// Ends a recording and hands its clip to transcribe(), or withdraws a request still waiting for
// permission. During a transcription it leaves the ask flag alone, since that job is still
// running.
void DictationManager::stop()
{
    m_recordingRequested = false;
    if (m_isRecording && m_capture) {
        // Moved out first, so a meter tick or a late engine failure finds no current capture while
        // this one finishes.
        std::unique_ptr<Capture> capture = std::move(m_capture);
        m_isRecording = false;
        stopMetering();
        std::optional<Clip> clip = capture->finish();
        capture.reset();
        // Too short to use: back to idle without an error.
        if (!clip) {
            m_isAskSession = false;
            publish();
            return;
        }
        m_isTranscribing = true;
        publish();
        const bool ask = m_isAskSession;
        const bool smart = Settings::shared().value(SettingsKeys::dictationSmartCleanup);
        const Route route = m_activeRoute;
        // The route chosen at the start is kept, so a model or key that turns up meanwhile does
        // not redirect this clip.
        Transcription job { std::move(*clip), route, smart, ask, m_generation, m_baseText };
        m_tasks.track(TaskHandle::start([this, job = std::move(job)](std::stop_token) mutable -> QCoro::Task<void> {
            co_await transcribe(std::move(job));
        }));
        return;
    }
    if (!m_isTranscribing) {
        m_isAskSession = false;
        publish();
    }
}

void DictationManager::toggle()
{
    if (m_isRecording) {
        stop();
        return;
    }
    if (!m_isTranscribing)
        start(false);
}

// Transcribes the clip, applies the rule clean-up and writes the field, then optionally replaces
// that text with a model rewrite. Errors from the transcriber end the job with a message; errors
// from the rewrite keep the rule-cleaned text. The clip file is removed on either path by
// endTranscription().
QCoro::Task<void> DictationManager::transcribe(Transcription job)
{
    // Refers into job, which the coroutine owns, so it stays valid across the awaits.
    const Clip &clip = job.clip;
    const Route route = job.route;
    const bool ask = job.ask;
    const quint64 generation = job.generation;
    QString text;
    try {
        QCoro::Task<QString> transcription = m_hooks.transcribe ? m_hooks.transcribe(clip, route) : transcribeByRoute(clip, route, localTranscriber());
        text = co_await std::move(transcription);
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        qCCritical(lcDictation).noquote() << "Transcription failed:" << description;
        // Set before endTranscription(), whose publish() makes it visible.
        if (generation == m_generation)
            m_lastError = description;
        endTranscription(clip, generation);
        co_return;
    }
    qCDebug(lcDictation) << "Transcribed" << text.size() << "characters";

    const QString cleaned = DictationCleanup::cleanTranscript(text);
    const bool wrote = insertTranscript(job.baseText, cleaned);
    // From here start() is allowed again although the rewrite may still be running, which is why
    // later steps compare generations. Ask mode stays in the transcribing state until the end.
    if (!ask && generation == m_generation) {
        // Typing: the field holds the words now, the transcribing look ends.
        m_isTranscribing = false;
        publish();
    }
    if (!job.smartCleanup) {
        // An empty transcript writes nothing and therefore sends nothing.
        if (ask && wrote && m_hooks.send)
            m_hooks.send();
    } else if (wrote) {
        try {
            // g++ 12 mishandles co_await inside a conditional expression: one await per statement.
            QString rewrite;
            if (m_hooks.smartCleanup) {
                QCoro::Task<QString> asked = m_hooks.smartCleanup(cleaned, route);
                rewrite = co_await std::move(asked);
            } else {
                QCoro::Task<QString> asked = DictationSmartCleanup::rewrite(cleaned, route);
                rewrite = co_await std::move(asked);
            }
            if (rewrite != cleaned)
                applyCleanup(job.baseText, cleaned, rewrite);
        } catch (const std::exception &) {
            qCInfo(lcDictation) << "Smart clean-up failed; the rule-cleaned text stays";
        }
        // Sent after the rewrite, so the question goes out in its improved form when there is one.
        if (ask && m_hooks.send)
            m_hooks.send(); // also after a failed clean-up
    }
    endTranscription(clip, generation);
}

// Deletes the clip file whichever generation it belongs to, but clears the flags only for the
// newest.
void DictationManager::endTranscription(const Clip &clip, quint64 generation)
{
    deleteClipFile(clip);
    if (generation != m_generation) {
        publish();
        return; // a newer dictation owns the flags now
    }
    m_isTranscribing = false;
    m_isAskSession = false;
    publish();
}

QString DictationManager::composedText(const QString &text) const
{
    return composedText(m_baseText, text);
}

// "Note: " and "buy milk" give "Note: buy milk".
QString DictationManager::composedText(const QString &baseText, const QString &text)
{
    const QString base = baseText.trimmed();
    return base.isEmpty() ? text : base + u' ' + text;
}

// Returns whether there was text to insert; blank text leaves the field as it is.
bool DictationManager::insertTranscript(const QString &baseText, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (m_hooks.setQuery)
        m_hooks.setQuery(composedText(baseText, trimmed));
    return true;
}

// Swaps the rule-cleaned text for the rewrite. If dictation wrote "Hi see you" and the user has
// since added "!", the comparison fails and the rewrite is dropped. An empty rewrite is dropped
// too.
void DictationManager::applyCleanup(const QString &baseText, const QString &written, const QString &rewrite)
{
    const QString trimmed = rewrite.trimmed();
    if (trimmed.isEmpty() || !m_hooks.query || !m_hooks.setQuery)
        return;
    // Only while the field holds exactly what dictation wrote: an edit since then stays.
    if (m_hooks.query() == composedText(baseText, written))
        m_hooks.setQuery(composedText(baseText, trimmed));
}

// Takes effect only for the capture now recording. The pointer is compared and not followed, so a
// late report about an earlier capture is ignored.
void DictationManager::engineStartFailed(const QString &description, const Capture *capture)
{
    if (!m_isRecording || !capture || m_capture.get() != capture)
        return;
    m_capture.reset();
    m_isRecording = false;
    m_recordingRequested = false;
    m_isAskSession = false;
    stopMetering();
    qCCritical(lcDictation).noquote() << "Audio engine failed to start:" << description;
    // Also publishes the flags cleared above.
    setError(u"Couldn't open the microphone \u2014 "_s + description);
}

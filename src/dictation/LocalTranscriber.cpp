/*
 * Turns recordings into text with a speech model on this machine, and downloads, loads, unloads
 * and deletes that model. A transcription first gets the recognizer from ensureLoaded(), which
 * returns the loaded one, joins a load under way or starts one; it then arms the idle timer and
 * recognises on the executor. File reading, checksum checks, model loading and recognition all go
 * through that executor. The installed flag in the settings is kept apart from the files on disk,
 * and reconcileInstalledFlag() brings it back in line with them.
 */
#include "dictation/LocalTranscriber.h"

#include "base/async/Sleep.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/SerialExecutor.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "dictation/DictationLogging.h"
#include "dictation/SpeechAudio.h"
#include "models/local/ModelHubListing.h"

#include <QDir>
#include <QSysInfo>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

QString transcriberErrorText(LocalTranscriberError::Kind kind)
{
    switch (kind) {
    case LocalTranscriberError::Kind::unsupportedHardware:
        return u"On-device dictation needs a 64-bit x86 processor"_s;
    case LocalTranscriberError::Kind::empty:
        // Leaves the switch for the shared return below, so the function has a sentence for
        // whatever value it is given.
        break;
    }
    return u"Didn't catch that \u2014 try again"_s;
}

// Deletes `folder` whole; true when nothing is left there. Failures are logged with the path.
bool removeFolder(const QString &folder, bool logSuccess)
{
    // symlink_status() looks at the link itself, so a link whose target is gone still counts as
    // present and is removed.
    const std::filesystem::path path = folder.toStdString();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return true;
    std::filesystem::remove_all(path, error);
    if (error) {
        qCCritical(lcLocalASR).noquote()
            << QString::asprintf("Could not remove %s: %s", qUtf8Printable(folder), error.message().c_str());
        return false;
    }
    if (logSuccess)
        qCInfo(lcLocalASR).noquote() << QString::asprintf("Removed Parakeet weights at %s", qUtf8Printable(folder));
    return true;
}

} // namespace

LocalTranscriberError::LocalTranscriberError(Kind kind)
    : std::runtime_error(transcriberErrorText(kind).toStdString())
    , m_kind(kind)
{
}

LocalTranscriber::LocalTranscriber()
    : LocalTranscriber(Options {})
{
}

// m_self is a shared pointer to this object's address. Timers and loads hold weak pointers to it
// and can so tell whether the object still exists.
LocalTranscriber::LocalTranscriber(Options options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &systemClock())
    , m_executor(std::make_unique<SerialExecutor>(u"LocalASR"_s))
    , m_self(std::make_shared<LocalTranscriber *>(this))
{
}

LocalTranscriber::~LocalTranscriber()
{
    // Reset first, so that from here on a timer or load that locks its weak pointer finds the
    // object gone; then the pending work is told to stop.
    m_self.reset();
    m_unloadTask.cancel();
    if (m_loading)
        m_loading->stop.request_stop();
}

LocalTranscriber &LocalTranscriber::shared()
{
    static auto *instance = new LocalTranscriber(); // lives until the process ends
    return *instance;
}

bool LocalTranscriber::supported()
{
    // The runtime is probed only when processor and build already fit.
    return builtForThisMachine() && SpeechRecognizer::runtimeAvailable();
}

bool LocalTranscriber::builtForThisMachine()
{
    return QSysInfo::currentCpuArchitecture() == u"x86_64"_s && SpeechRecognizer::runtimeBuilt();
}

LocalSpeechModel LocalTranscriber::model() const
{
    return m_options.model ? *m_options.model : LocalSpeechModel::parakeet();
}

QString LocalTranscriber::cacheRoot() const
{
    return m_options.hubCacheRoot.isEmpty() ? ModelHubCache::defaultRoot() : m_options.hubCacheRoot;
}

// The two-letter code of the locale's language if it is in the list: de_AT gives "de", while
// Japanese, which is not listed, and the C locale give nothing.
std::optional<QString> LocalTranscriber::languageHint(const QLocale &locale)
{
    static const QStringList known { u"en"_s, u"es"_s, u"fr"_s, u"de"_s, u"it"_s, u"pt"_s, u"ro"_s, u"nl"_s, u"da"_s,
        u"sv"_s, u"fi"_s, u"hu"_s, u"et"_s, u"lv"_s, u"lt"_s, u"mt"_s, u"pl"_s, u"cs"_s, u"sk"_s, u"sl"_s, u"hr"_s,
        u"bs"_s, u"ru"_s, u"uk"_s, u"be"_s, u"bg"_s, u"sr"_s, u"el"_s };
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return std::nullopt;
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    if (!known.contains(code))
        return std::nullopt;
    return code;
}

QCoro::Task<LocalTranscriber::Recognizer> LocalTranscriber::ensureLoaded(Progress progress)
{
    // A pending idle unload is dropped first, so it cannot take the model from the call that is
    // asking for it. Callers that want the model released later arm the timer again with
    // scheduleUnload().
    m_unloadTask.cancel();
    m_unloadTask = {};
    if (m_recognizer) {
        Recognizer loaded = m_recognizer; // g++ 12 moves from a member named in co_return
        co_return loaded;
    }
    if (m_loading) {
        // Join the load under way; this call's progress handler is not used.
        OneShot<Recognizer> mine;
        // The list holds a copy that shares its state with this one; runLoad() resumes it with the
        // recognizer or the error.
        m_loading->joined.push_back(mine);
        Recognizer joined = co_await mine.wait();
        co_return joined;
    }
    auto load = std::make_shared<Load>();
    // Set before runLoad() can wait, so a call arriving during the load joins it instead of
    // starting a second download.
    m_loading = load;
    Recognizer loaded = co_await runLoad(load, std::move(progress));
    co_return loaded;
}

// Downloads what is missing, checks it and opens the model, then hands one result to the starter
// and to all calls that joined. Errors are held back until the joined calls have been resumed;
// thrown at once, they would leave those calls waiting.
QCoro::Task<LocalTranscriber::Recognizer> LocalTranscriber::runLoad(std::shared_ptr<Load> load, Progress progress)
{
    // The load may still be waiting when the object is destroyed, so the object is looked up again
    // through this before the result is stored.
    const std::weak_ptr<LocalTranscriber *> self = m_self;
    const auto start = m_clock->now();
    const LocalSpeechModel speechModel = model();
    const QString root = cacheRoot();
    Recognizer recognizer;
    std::exception_ptr error;
    try {
        if (QSysInfo::currentCpuArchitecture() != u"x86_64"_s)
            throw LocalTranscriberError(LocalTranscriberError::Kind::unsupportedHardware);
        // A first download pins the small files (kept in git, so the hub publishes no SHA-256 for
        // them) against the hub's listing; files already complete load without any request.
        QHash<QString, QString> pins;
        if (!modelFilesComplete()) {
            auto pinning = ModelHubListing::pinSmallFiles(Endpoints::shared().modelHub, speechModel.repositoryID,
                speechModel.revision, speechModel.files, load->stop.get_token());
            const ModelHubListing::Pins pinned = co_await pinning;
            pins = pinned.sha256;
        }
        ModelHubClient client(Endpoints::shared().modelHub, ModelHubCache(root));
        auto downloading = client.snapshot(speechModel.repositoryID, speechModel.revision, speechModel.files, progress,
            load->stop.get_token(), pins);
        const QString folder = co_await downloading;
        // Captures copies and not this, since it runs on the executor.
        auto open = [speechModel, folder, root] {
            // Only the bytes verified at download reach the runtime; a changed file is deleted.
            const ModelHubCache cache(root);
            for (const QString &file : speechModel.files) {
                if (cache.holdsRecordedBytes(speechModel.repositoryID, QDir(folder).filePath(file)))
                    continue;
                qCWarning(lcLocalASR).noquote() << "Refused" << file << "- it does not match its checksum";
                // The whole repository folder goes, not just the one file. The installed flag is
                // not touched here; reconcileInstalledFlag() clears it once the files are found
                // missing.
                removeFolder(cache.repositoryFolder(speechModel.repositoryID), false);
                throw SpeechRecognizerError(
                    u"The on-device speech model file %1 no longer matched the checksum it was downloaded with, "
                    "so it was deleted. Install on-device dictation again."_s.arg(file)
                        .toStdString());
            }
            return SpeechRecognizer::load(speechModel, folder);
        };
        recognizer = co_await m_executor->run(std::move(open));
    } catch (...) {
        error = std::current_exception();
    }

    const auto alive = self.lock();
    // A load that finished after unload() or the destructor asked it to stop counts as cancelled,
    // so its model is not kept.
    if (!error && (!alive || load->stop.stop_requested()))
        error = std::make_exception_ptr(CancelledError {});
    if (alive) {
        // unload() may have dropped this load and a newer one may have taken its place; that one
        // must stay registered.
        if (m_loading == load)
            m_loading.reset();
        if (!error) {
            m_recognizer = recognizer;
            const double seconds = std::chrono::duration<double>(m_clock->now() - start).count();
            qCInfo(lcLocalASR).noquote() << QString::asprintf("Parakeet loaded in %.*fs", 1, seconds);
        }
    }
    // Resumed after the members are settled, so a joined call that asks for the model again sees
    // the final state.
    for (OneShot<Recognizer> &joined : load->joined) {
        if (error)
            joined.resumeWithError(error);
        else
            joined.resume(recognizer);
    }
    if (error)
        std::rethrow_exception(error);
    co_return recognizer;
}

void LocalTranscriber::scheduleUnload()
{
    // Each use restarts the countdown, so the delay runs from the latest one.
    m_unloadTask.cancel();
    std::weak_ptr<LocalTranscriber *> self = m_self;
    m_unloadTask = startDelayedCall(*m_clock, idleUnloadDelay, [self] {
        if (const auto alive = self.lock())
            (*alive)->unload();
    });
}

void LocalTranscriber::unload()
{
    if (m_loading) {
        // The stopped load is also forgotten at once; otherwise the next ensureLoaded() would join
        // it and be given its cancellation.
        m_loading->stop.request_stop();
        m_loading.reset();
    }
    if (!m_recognizer)
        return;
    // Drops this object's hold on the model. A recognition under way has its own copy of the
    // handle and can finish.
    m_recognizer.reset();
    m_unloadTask.cancel();
    m_unloadTask = {};
    qCInfo(lcLocalASR) << "Parakeet unloaded.";
}

QCoro::Task<void> LocalTranscriber::install(Progress progress)
{
    // A failed or cancelled load throws here, so the flag is set only after the model has been
    // opened.
    co_await ensureLoaded(std::move(progress));
    Settings::shared().setValue(SettingsKeys::localDictationInstalled, true);
    qCInfo(lcLocalASR) << "On-device dictation installed.";
}

void LocalTranscriber::remove()
{
    // The flag is cleared first, so it reads false even if the folder cannot be deleted. Unloading
    // comes before the deletion and also stops a load that is still fetching files.
    Settings::shared().setValue(SettingsKeys::localDictationInstalled, false);
    unload();
    const LocalSpeechModel speechModel = model();
    // Without a valid repository ID there is no folder to name, so nothing is deleted.
    if (!ModelHubCache::split(speechModel.repositoryID))
        return;
    const ModelHubCache cache(cacheRoot());
    removeFolder(cache.repositoryFolder(speechModel.repositoryID), true);
}

// True when the cache knows a commit for the revision and has each of the model's files for it.
// The recorded checksums are compared later, when the model is opened.
bool LocalTranscriber::modelFilesComplete() const
{
    const LocalSpeechModel speechModel = model();
    const ModelHubCache cache(cacheRoot());
    const std::optional<QString> commit = cache.commitFor(speechModel.repositoryID, speechModel.revision);
    if (!commit)
        return false;
    for (const QString &file : speechModel.files) {
        if (!cache.cachedFile(speechModel.repositoryID, *commit, file))
            return false;
    }
    return true;
}

void LocalTranscriber::reconcileInstalledFlag() const
{
    // Corrects both ways: files without the flag set it, and a flag without the files clears it.
    const bool onDisk = modelFilesComplete();
    if (Settings::shared().value(SettingsKeys::localDictationInstalled) == onDisk)
        return;
    Settings::shared().setValue(SettingsKeys::localDictationInstalled, onDisk);
    qCInfo(lcLocalASR).noquote() << QString::asprintf(
        "On-device dictation flag corrected to %d from disk.", onDisk ? 1 : 0);
}

QCoro::Task<QString> LocalTranscriber::transcribe(const std::vector<float> &samples, double sampleRate)
{
    // Not a coroutine: the caller's samples are read here, before anything waits, so they need no
    // copy that outlives the call; the converted clip is what the coroutine keeps.
    return transcribeAtModelRate(SpeechAudio::toModelRate(samples, sampleRate));
}

QCoro::Task<QString> LocalTranscriber::transcribeAtModelRate(std::optional<std::vector<float>> samples16k)
{
    // The model is loaded before the clip is looked at, so a load error is reported ahead of a
    // failed conversion.
    Recognizer recognizer = co_await ensureLoaded();
    // Armed before recognition starts. If the timer fires during a long clip, the local recognizer
    // still holds the model.
    scheduleUnload();
    if (!samples16k)
        throw SpeechRecognizerError("The recording could not be converted for on-device dictation.");
    QString text = co_await recognize(std::move(recognizer), std::move(*samples16k));
    co_return text;
}

QCoro::Task<QString> LocalTranscriber::transcribeFile(QString path)
{
    Recognizer recognizer = co_await ensureLoaded();
    scheduleUnload();
    auto read = [path] { return SpeechAudio::readFile(path); };
    // Reading runs on the executor, so decoding a long file does not block the caller.
    std::optional<std::vector<float>> samples = co_await m_executor->run(std::move(read));
    if (!samples)
        throw SpeechRecognizerError("The recording could not be read for on-device dictation.");
    QString text = co_await recognize(std::move(recognizer), std::move(*samples));
    co_return text;
}

QCoro::Task<QString> LocalTranscriber::recognize(Recognizer recognizer, std::vector<float> samples16k)
{
    // Short clips are filled up with silence at the end: one of 100 samples gains minimumSamples -
    // 100 zeros, and a longer one is left alone.
    if (samples16k.size() < minimumSamples)
        samples16k.resize(minimumSamples, 0.0f);
    // The model finds the language itself; the hint is worked out for the log only.
    const std::optional<QString> hint = languageHint(m_options.locale ? m_options.locale() : QLocale::system());
    qCDebug(lcLocalASR) << "Recognising" << samples16k.size() << "samples, language" << hint.value_or(u"none"_s);
    // The closure owns the samples and a handle to the model, so both last until the executor has
    // run it.
    auto run = [recognizer, samples = std::move(samples16k)] { return recognizer->recognize(samples); };
    const QString raw = co_await m_executor->run(std::move(run));
    co_return finish(raw);
}

QString LocalTranscriber::finish(const QString &text) const
{
    // Text of nothing but white space counts as no speech and throws, so callers do not receive an
    // empty string. " hello " returns "hello" and logs 5 chars; the words themselves stay out of
    // the log.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw LocalTranscriberError(LocalTranscriberError::Kind::empty);
    qCDebug(lcLocalASR).noquote() << QString::asprintf("Local transcription: %lld chars", qlonglong(trimmed.size()));
    return trimmed;
}

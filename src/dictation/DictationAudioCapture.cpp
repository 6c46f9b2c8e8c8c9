/*
 * Records the default microphone on a thread of its own and turns the input into one clip. start()
 * picks a format, builds the worker, moves it to the thread and opens the input there; incoming
 * bytes then pass through float conversion and mono mixing to the sample buffer or the clip
 * encoder. finish() stops the input on that same thread, joins the thread, and only then reads the
 * result and deletes the worker. While recording, the level crosses threads as an atomic.
 */
#include "dictation/DictationAudioCapture.h"

#include "dictation/DictationClipEncoder.h"
#include "dictation/DictationClips.h"
#include "dictation/DictationLogging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCaptureBufferFrames = 2048;

/// Float samples of one buffer, whatever sample format the input delivers.
std::vector<float> captureFloats(const QByteArray &bytes, const QAudioFormat &format)
{
    const int width = format.bytesPerSample();
    if (width <= 0)
        return {};
    // Integer division drops a trailing partial sample; readInput() passes whole frames, so none
    // is left over there.
    const qsizetype count = bytes.size() / width;
    std::vector<float> out(static_cast<std::size_t>(count));
    const char *data = bytes.constData();
    switch (format.sampleFormat()) {
    case QAudioFormat::Float:
        std::memcpy(out.data(), data, std::size_t(count) * sizeof(float));
        break;
    case QAudioFormat::Int16:
        for (qsizetype i = 0; i < count; ++i) {
            qint16 v;
            std::memcpy(&v, data + i * 2, 2);
            // Full scale maps to -1 up to just below 1: -32768 becomes -1, 16384 becomes 0.5. The
            // 32-bit case follows the same pattern, dividing as double because a float cannot hold
            // every 32-bit value.
            out[std::size_t(i)] = float(v) / 32768.0F;
        }
        break;
    case QAudioFormat::Int32:
        for (qsizetype i = 0; i < count; ++i) {
            qint32 v;
            std::memcpy(&v, data + i * 4, 4);
            out[std::size_t(i)] = float(double(v) / 2147483648.0);
        }
        break;
    case QAudioFormat::UInt8:
        // Unsigned samples have their silence at 128, so 128 becomes 0 and 0 becomes -1.
        for (qsizetype i = 0; i < count; ++i)
            out[std::size_t(i)] = (float(quint8(data[i])) - 128.0F) / 128.0F;
        break;
    default:
        // With no floats to mix, mixToMono() returns zeros for the block, so an unknown format is
        // recorded as silence of the right length.
        return {};
    }
    return out;
}

} // namespace

/// The input and what it feeds, all on the capture's thread.
struct DictationAudioCapture::Worker : QObject {
    QAudioDevice device;
    QAudioFormat format;
    DictationAudioCapture::Form form = DictationAudioCapture::Form::samples;
    std::unique_ptr<QAudioSource> source;
    // Belongs to source, so it is cleared before source is destroyed.
    QIODevice *input = nullptr;
    // Bytes of a frame that has not fully arrived, kept for the next read.
    QByteArray pending;
    DictationSampleBuffer samples;
    std::unique_ptr<DictationClipEncoder> encoder;
    QString clipPath;
    // Written on the worker thread for each block and read by levelDecibels() from the caller's
    // thread.
    std::atomic<float> level { 0 };
    std::atomic<bool> failed { false };
    std::function<void(const QString &)> onEngineFailure;

    // Runs on the worker thread, so that the audio source is created where its signals are
    // handled. An empty result means success.
    QString open()
    {
        source = std::make_unique<QAudioSource>(device, format);
        // The size has to be set before start() to take effect. It is given in bytes: stereo float
        // has 8 bytes per frame, so 2048 frames are 16384 bytes.
        source->setBufferSize(kCaptureBufferFrames * format.bytesPerFrame());
        QObject::connect(source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            // The exchange lets only the first failure through, however often the state changes
            // afterwards.
            if (state == QAudio::StoppedState && source && source->error() != QAudio::NoError && !failed.exchange(true)
                && onEngineFailure)
                onEngineFailure(u"the input stopped with an error"_s);
        });
        input = source->start();
        if (!input || source->error() != QAudio::NoError)
            return u"the input could not be started"_s;
        QObject::connect(input, &QIODevice::readyRead, this, [this] { readInput(); });
        return {};
    }

    void readInput()
    {
        if (!input)
            return;
        pending += input->readAll();
        const int frameBytes = format.bytesPerFrame();
        if (frameBytes <= 0)
            return;
        // Rounds down to whole frames: with 4-byte frames and 10 bytes pending, 8 are processed
        // and 2 wait. Without this, the channels would be swapped or split from the next block on.
        const qsizetype whole = pending.size() / frameBytes * frameBytes;
        if (whole == 0)
            return;
        const QByteArray bytes = pending.left(whole);
        pending.remove(0, whole);
        const std::vector<float> floats = captureFloats(bytes, format);
        const std::size_t frames = std::size_t(whole / frameBytes);
        std::vector<float> mono = DictationAudio::mixToMono(floats, format.channelCount(), frames, true);
        level.store(std::sqrt(DictationAudio::meanSquare(mono)));
        if (form == DictationAudioCapture::Form::file) {
            if (encoder)
                encoder->write(mono);
        } else {
            samples.append(std::move(mono), double(format.sampleRate()));
        }
    }

    void stop()
    {
        // Takes what the device has already delivered, so the end of the recording is not lost.
        if (input)
            readInput();
        if (source) {
            // Disconnected before stopping, so that a deliberate stop cannot reach the failure
            // handler.
            QObject::disconnect(source.get(), nullptr, this, nullptr);
            source->stop();
        }
        input = nullptr;
        source.reset();
    }
};

QString DictationAudioCapture::noInputDeviceText()
{
    return u"No microphone is available"_s;
}

DictationManager::CaptureResult DictationAudioCapture::start(
    Form form, std::function<void(const QString &, const DictationManager::Capture *)> engineFailed)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    QAudioFormat format = device.preferredFormat();
    if (device.isNull() || format.sampleRate() <= 0 || format.channelCount() <= 0)
        return { nullptr, noInputDeviceText() };
    // Float input is preferred because it needs no conversion; otherwise the device's own format
    // stays and captureFloats() converts it.
    QAudioFormat floats = format;
    floats.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(floats))
        format = floats;

    std::unique_ptr<DictationAudioCapture> capture(new DictationAudioCapture);
    capture->m_thread = std::make_unique<QThread>();
    capture->m_thread->setObjectName(u"DictationCapture"_s);
    // Has no parent, since a QObject with a parent cannot be moved to another thread. Once start()
    // has handed it to the capture, finish() deletes it.
    auto *worker = new Worker;
    worker->device = device;
    worker->format = format;
    worker->form = form;
    worker->samples.reserveMinute(format.sampleRate());
    capture->m_worker = worker;

    if (form == Form::file) {
        worker->clipPath = DictationClips::createClipFile();
        if (worker->clipPath.isEmpty()) {
            delete worker;
            // Cleared because the capture's destructor calls finish(), which would otherwise use
            // the deleted worker.
            capture->m_worker = nullptr;
            qCCritical(lcDictation) << "Recorder init failed: the private clip folder is not available";
            return { nullptr, u"Couldn't start recording"_s };
        }
        QString error;
        worker->encoder = DictationClipEncoder::open(worker->clipPath, format.sampleRate(), error);
        if (!worker->encoder) {
            QFile::remove(worker->clipPath);
            delete worker;
            capture->m_worker = nullptr;
            qCCritical(lcDictation).noquote() << "Recorder init failed:" << error;
            return { nullptr, error };
        }
    }

    DictationAudioCapture *raw = capture.get();
    QPointer<QObject> mainContext(QCoreApplication::instance());
    // The capture's address is only passed along here, never dereferenced, so a queued report may
    // arrive after the capture is gone.
    worker->onEngineFailure = [engineFailed, raw, mainContext](const QString &description) {
        if (!engineFailed || !mainContext)
            return;
        // Reported on the main thread; the manager ignores it for a capture it no longer holds.
        QMetaObject::invokeMethod(mainContext, [engineFailed, raw, description] { engineFailed(description, raw); },
            Qt::QueuedConnection);
    };
    // Everything that sets up the worker comes before this; from here on, its input is handled on
    // the capture thread.
    worker->moveToThread(capture->m_thread.get());
    capture->m_thread->start();
    QString failure;
    // Blocks until open() has returned, which makes the reference to the local string valid.
    // Calling this from the capture thread itself would deadlock.
    QMetaObject::invokeMethod(worker, [worker, &failure] { failure = worker->open(); }, Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        qCCritical(lcDictation).noquote() << "Audio input failed to start:" << failure;
        // Stops and joins the thread and, in file form, removes the clip file, which is still too
        // short to keep.
        capture->finish();
        return { nullptr, u"Couldn't open the microphone \u2014 "_s + failure };
    }
    return { std::move(capture), QString() };
}

DictationManager::CaptureResult DictationAudioCapture::forRoute(DictationManager::Route route,
    std::function<void(const QString &, const DictationManager::Capture *)> engineFailed)
{
    if (route != DictationManager::Route::local)
        return start(Form::file, std::move(engineFailed));
    // The callback is copied here, not moved, because the fallback below may need it again.
    DictationManager::CaptureResult live = start(Form::samples, engineFailed);
    // Without a device the file form would fail in the same way, so only other failures lead to
    // the second attempt.
    if (live.capture || live.failure == noInputDeviceText())
        return live;
    qCCritical(lcDictation).noquote() << "Input tap failed, falling back to file capture:" << live.failure;
    return start(Form::file, std::move(engineFailed));
}

DictationAudioCapture::~DictationAudioCapture()
{
    // A capture dropped without finish() still has to join its thread, and nobody will receive its
    // clip, so the file is deleted.
    if (!m_finished) {
        const std::optional<DictationManager::Clip> clip = finish();
        if (clip && clip->isFile())
            QFile::remove(clip->filePath);
    }
}

double DictationAudioCapture::inputRate() const
{
    return m_worker ? double(m_worker->format.sampleRate()) : 0;
}

std::optional<double> DictationAudioCapture::levelDecibels() const
{
    if (!m_worker || m_finished)
        return std::nullopt;
    return DictationAudio::decibelsOfLevel(m_worker->level.load());
}

std::optional<DictationManager::Clip> DictationAudioCapture::finish()
{
    if (m_finished)
        return std::nullopt;
    // Set before the work, so a second call, including the destructor's, returns nothing instead
    // of repeating the teardown.
    m_finished = true;
    if (!m_worker)
        return std::nullopt;
    Worker *worker = m_worker;
    // From here on inputRate() gives 0 and levelDecibels() gives nothing.
    m_worker = nullptr;
    // The audio source has to be stopped and destroyed on the thread it lives on, while the event
    // loop still runs to take the call.
    if (m_thread->isRunning())
        QMetaObject::invokeMethod(worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // After this no other thread touches the worker, so its encoder and samples can be read here
    // and it can be deleted from this thread.
    m_thread->wait();

    std::optional<DictationManager::Clip> clip;
    if (worker->form == Form::file) {
        const double seconds = worker->encoder ? worker->encoder->seconds() : 0;
        // The encoder is finished even when the clip turns out too short; the file is kept only if
        // both checks pass.
        const bool written = worker->encoder && worker->encoder->finish();
        if (written && seconds >= DictationAudio::shortestClipSeconds) {
            DictationManager::Clip file;
            file.filePath = worker->clipPath;
            clip = std::move(file);
        } else {
            QFile::remove(worker->clipPath); // too short (or unwritable): gone at once
        }
    } else {
        DictationSampleBuffer::Recording recording = worker->samples.take();
        if (DictationAudio::isLongEnough(recording.samples.size(), recording.sampleRate)) {
            DictationManager::Clip live;
            live.samples = std::move(recording.samples);
            live.sampleRate = recording.sampleRate;
            clip = std::move(live);
        }
    }
    delete worker;
    return clip;
}

/*
 * Turns mono float samples into an AAC clip through a chain of FFmpeg stages: resampler, sample
 * queue, encoder and container writer. open() builds the chain or returns null, write() pushes
 * samples through it and encodes the full frames, and finish() empties the stages in the same
 * order before it writes the trailer. Codec holds the FFmpeg objects that all three share. A
 * failure is remembered in m_failed and makes later writes return false, but finish() can still
 * end and close the file.
 */
#include "dictation/DictationClipEncoder.h"

#include "dictation/FfmpegLibrary.h"

#include <vector>

using namespace Qt::StringLiterals;

// Owns the FFmpeg objects of one clip. They start null and open() fills them in step by step, so
// an early return there releases just what exists so far.
struct DictationClipEncoder::Codec {
    explicit Codec(const FfmpegLibrary &library)
        : av(library)
    {
    }

    const FfmpegLibrary &av;
    AVFormatContext *format = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    SwrContext *resampler = nullptr;
    AVAudioFifo *fifo = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // Timestamp of the next frame, counted in samples at the output rate: 0, 1024, 2048 for frames
    // of 1024.
    std::int64_t nextPts = 0;
    bool headerWritten = false;

    // Copes with a half-built chain. The output is closed first because avformat_free_context()
    // does not do it; after finish() pb is already null and is skipped.
    ~Codec()
    {
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        if (fifo)
            av.av_audio_fifo_free(fifo);
        av.swr_free(&resampler);
        av.avcodec_free_context(&encoder);
        if (format) {
            if (format->pb)
                av.avio_closep(&format->pb);
            av.avformat_free_context(format);
        }
    }
};

namespace {

QString clipEncoderError(const FfmpegLibrary &av, const char *step, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return u"Couldn't start recording: %1 (%2)"_s.arg(QString::fromUtf8(step), QString::fromUtf8(text));
}

} // namespace

DictationClipEncoder::DictationClipEncoder(std::unique_ptr<Codec> codec)
    : m_codec(std::move(codec))
{
}

// Defined here because unique_ptr needs the complete Codec to destroy it.
DictationClipEncoder::~DictationClipEncoder() = default;

std::unique_ptr<DictationClipEncoder> DictationClipEncoder::open(const QString &path, int inputRate, QString &error)
{
    const FfmpegLibrary *library = FfmpegLibrary::get();
    if (!library) {
        error = u"Couldn't start recording: this computer has no FFmpeg libraries"_s;
        return nullptr;
    }
    const FfmpegLibrary &av = *library;
    auto codec = std::make_unique<Codec>(av);
    const QByteArray file = path.toUtf8();
    // The container is named outright, so the extension of the path does not decide it.
    int rc = av.avformat_alloc_output_context2(&codec->format, nullptr, "ipod", file.constData());
    if (rc < 0 || !codec->format) {
        error = clipEncoderError(av, "container", rc);
        return nullptr;
    }
    const AVCodec *aac = av.avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        error = u"Couldn't start recording: this computer has no AAC encoder"_s;
        return nullptr;
    }
    codec->encoder = av.avcodec_alloc_context3(aac);
    codec->encoder->sample_rate = outputRate;
    codec->encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->encoder->bit_rate = 32000;
    codec->encoder->profile = FF_PROFILE_AAC_LOW;
    codec->encoder->time_base = AVRational { 1, outputRate };
    av.av_channel_layout_default(&codec->encoder->ch_layout, 1);
    // Such a container keeps the codec setup in its header instead of in the packets. The flag has
    // to be set before avcodec_open2(), and the parameters copied after it, for the stream to
    // carry that setup.
    if (codec->format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = av.avcodec_open2(codec->encoder, aac, nullptr)) < 0) {
        error = clipEncoderError(av, "encoder", rc);
        return nullptr;
    }
    codec->stream = av.avformat_new_stream(codec->format, nullptr);
    codec->stream->time_base = codec->encoder->time_base;
    av.avcodec_parameters_from_context(codec->stream->codecpar, codec->encoder);

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // With a single channel, packed and planar floats have the same layout, which lets write()
    // pass a plain float vector as the output plane.
    rc = av.swr_alloc_set_opts2(&codec->resampler, &mono, AV_SAMPLE_FMT_FLTP, outputRate, &mono, AV_SAMPLE_FMT_FLT,
        inputRate, 0, nullptr);
    if (rc < 0 || (rc = av.swr_init(codec->resampler)) < 0) {
        error = clipEncoderError(av, "resampler", rc);
        return nullptr;
    }
    codec->fifo = av.av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, outputRate);
    codec->frame = av.av_frame_alloc();
    codec->packet = av.av_packet_alloc();
    if (!codec->fifo || !codec->frame || !codec->packet) {
        error = u"Couldn't start recording: out of memory"_s;
        return nullptr;
    }
    // Opened after the encoder and resampler are ready, so a failure in those leaves the file
    // untouched.
    if ((rc = av.avio_open(&codec->format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0) {
        error = clipEncoderError(av, "file", rc);
        return nullptr;
    }
    if ((rc = av.avformat_write_header(codec->format, nullptr)) < 0) {
        error = clipEncoderError(av, "header", rc);
        return nullptr;
    }
    codec->headerWritten = true;
    return std::unique_ptr<DictationClipEncoder>(new DictationClipEncoder(std::move(codec)));
}

bool DictationClipEncoder::write(std::span<const float> mono)
{
    if (m_failed || m_finished)
        return false;
    if (mono.empty())
        return true;
    const FfmpegLibrary &av = m_codec->av;
    // An upper bound that includes what the resampler still holds from earlier calls. From 48 kHz,
    // 4800 samples come out as about 1600.
    const int capacity = av.swr_get_out_samples(m_codec->resampler, int(mono.size()));
    std::vector<float> resampled(std::size_t(std::max(capacity, 0)) + 32);
    auto *out = reinterpret_cast<std::uint8_t *>(resampled.data());
    const auto *in = reinterpret_cast<const std::uint8_t *>(mono.data());
    const int produced = av.swr_convert(m_codec->resampler, &out, int(resampled.size()), &in, int(mono.size()));
    if (produced < 0) {
        m_failed = true;
        return false;
    }
    void *planes[1] = { resampled.data() };
    if (av.av_audio_fifo_write(m_codec->fifo, planes, produced) < produced) {
        m_failed = true;
        return false;
    }
    // Counted before encoding, so seconds() includes samples still waiting in the queue.
    m_written += produced;
    return encodeQueued(false);
}

// Encodes the queue frame by frame. With 2500 samples queued and frames of 1024, two frames go out
// and 452 samples wait for the next call; when flushing, a third frame carries those 452 and 572
// samples of silence. A failure sets m_failed and returns false.
bool DictationClipEncoder::encodeQueued(bool flushing)
{
    Codec &c = *m_codec;
    const FfmpegLibrary &av = c.av;
    const int frameSize = c.encoder->frame_size > 0 ? c.encoder->frame_size : 1024;
    // Moves finished packets to the file until the encoder wants more input (EAGAIN) or has ended
    // (EOF); both count as success.
    const auto drain = [&c, &av]() {
        for (;;) {
            const int rc = av.avcodec_receive_packet(c.encoder, c.packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            // Writing the header may have changed the stream's time base, so timestamps are
            // converted for each packet.
            av.av_packet_rescale_ts(c.packet, c.encoder->time_base, c.stream->time_base);
            c.packet->stream_index = c.stream->index;
            if (av.av_interleaved_write_frame(c.format, c.packet) < 0)
                return false;
        }
    };
    while (av.av_audio_fifo_size(c.fifo) >= frameSize || (flushing && av.av_audio_fifo_size(c.fifo) > 0)) {
        const int take = std::min(frameSize, av.av_audio_fifo_size(c.fifo));
        // The encoder may still refer to the previous buffer, so every round takes a new one; this
        // also clears the fields, which are then set again.
        av.av_frame_unref(c.frame);
        c.frame->nb_samples = frameSize;
        c.frame->format = AV_SAMPLE_FMT_FLTP;
        c.frame->sample_rate = DictationClipEncoder::outputRate;
        av.av_channel_layout_copy(&c.frame->ch_layout, &c.encoder->ch_layout);
        if (av.av_frame_get_buffer(c.frame, 0) < 0)
            return !(m_failed = true);
        av.av_samples_set_silence(c.frame->data, 0, frameSize, 1, AV_SAMPLE_FMT_FLTP);
        if (av.av_audio_fifo_read(c.fifo, reinterpret_cast<void **>(c.frame->data), take) < take)
            return !(m_failed = true);
        c.frame->pts = c.nextPts;
        c.nextPts += frameSize;
        if (av.avcodec_send_frame(c.encoder, c.frame) < 0 || !drain())
            return !(m_failed = true);
    }
    return true;
}

// A second call repeats the first result. After an earlier failure the flush is skipped, but the
// trailer is still tried and the file closed.
bool DictationClipEncoder::finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    Codec &c = *m_codec;
    const FfmpegLibrary &av = c.av;
    if (!m_failed) {
        // What the resampler still holds, then the encoder's own delay.
        std::vector<float> tail(4096);
        auto *out = reinterpret_cast<std::uint8_t *>(tail.data());
        const int produced = av.swr_convert(c.resampler, &out, int(tail.size()), nullptr, 0);
        if (produced > 0) {
            void *planes[1] = { tail.data() };
            av.av_audio_fifo_write(c.fifo, planes, produced);
            m_written += produced;
        }
        // The null frame announces the end of input, so it must follow the last real frame; the
        // loop below then collects the remaining packets.
        if (!encodeQueued(true) || av.avcodec_send_frame(c.encoder, nullptr) < 0)
            m_failed = true;
        while (!m_failed) {
            const int rc = av.avcodec_receive_packet(c.encoder, c.packet);
            if (rc == AVERROR_EOF || rc == AVERROR(EAGAIN))
                break;
            if (rc < 0) {
                m_failed = true;
                break;
            }
            av.av_packet_rescale_ts(c.packet, c.encoder->time_base, c.stream->time_base);
            c.packet->stream_index = c.stream->index;
            if (av.av_interleaved_write_frame(c.format, c.packet) < 0)
                m_failed = true;
        }
    }
    if (c.headerWritten && av.av_write_trailer(c.format) < 0)
        m_failed = true;
    if (c.format->pb)
        av.avio_closep(&c.format->pb);
    return !m_failed;
}

// 24000 samples give 1.5 seconds; the silence that pads the last frame is not counted.
double DictationClipEncoder::seconds() const
{
    return double(m_written) / double(outputRate);
}

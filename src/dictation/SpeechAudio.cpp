/*
 * Produces mono 16 kHz float samples, either from samples already in memory or by demuxing and
 * decoding a file with FFmpeg. Both routes push their input through a resampler with the same
 * appending helper and end with a call that has no input, which fetches the samples the resampler
 * still holds. A failed step gives up the whole result, so callers get a complete clip or nothing.
 * The FFmpeg functions come from a library table that may be null, and both routes check it before
 * building any FFmpeg object.
 */
#include "dictation/SpeechAudio.h"

#include "dictation/FfmpegLibrary.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// swr_free wants the address of the pointer and nulls it; here that is the by-value parameter. The
// table is used unchecked because a Resampler is created only after the same lookup succeeded.
struct ResamplerFree {
    void operator()(SwrContext *context) const { FfmpegLibrary::get()->swr_free(&context); }
};
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;

// How many input samples the resampler takes at a time.
constexpr std::size_t resampleBlock = 4096;

// Appends what `resampler` makes of `count` input samples (null: what it still holds).
bool convertInto(
    const FfmpegLibrary &av, SwrContext *resampler, const std::uint8_t **input, int count, std::vector<float> &out)
{
    // An upper bound for this call's output, which counts samples buffered from earlier calls as
    // well as `count`.
    const int capacity = av.swr_get_out_samples(resampler, count);
    if (capacity < 0)
        return false;
    const std::size_t start = out.size();
    // Grown to the bound plus 32 spare samples, then cut back to what was really written. With
    // 1000 samples present and a bound of 1400, the vector becomes 2432 long; if 1365 are produced
    // it ends at 2365.
    out.resize(start + std::size_t(capacity) + 32);
    auto *target = reinterpret_cast<std::uint8_t *>(out.data() + start);
    const int produced = av.swr_convert(resampler, &target, capacity + 32, input, count);
    if (produced < 0)
        return false;
    out.resize(start + std::size_t(produced));
    return true;
}

} // namespace

namespace SpeechAudio {

std::optional<std::vector<float>> toModelRate(const std::vector<float> &samples, double sampleRate)
{
    // Checked before rounding, so that the conversion to int below cannot overflow or meet a NaN.
    if (!std::isfinite(sampleRate) || sampleRate <= 0 || sampleRate > 1e6)
        return std::nullopt;
    // Rounding comes before the comparison: 15999.6 Hz counts as 16000 and the samples are
    // returned unresampled.
    const int rate = int(std::lround(sampleRate));
    if (samples.empty() || rate == modelRate)
        return samples;
    const FfmpegLibrary *library = FfmpegLibrary::get();
    if (!library)
        return std::nullopt;
    const FfmpegLibrary &av = *library;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *raw = nullptr;
    if (av.swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, modelRate, &mono, AV_SAMPLE_FMT_FLT, rate, 0, nullptr)
        < 0)
        return std::nullopt;
    Resampler resampler(raw);
    if (av.swr_init(resampler.get()) < 0)
        return std::nullopt;
    std::vector<float> out;
    // Expected length plus one block of slack, because convertInto briefly overshoots. 48000
    // samples at 48 kHz reserve 16000 + 4096 = 20096.
    out.reserve(std::size_t(double(samples.size()) * modelRate / rate) + resampleBlock);
    // A block at a time: the resampler's own buffers stay the size of a block instead of growing to
    // the whole clip (fresh memory on every call), and the output is the same.
    for (std::size_t at = 0; at < samples.size(); at += resampleBlock) {
        const auto *in = reinterpret_cast<const std::uint8_t *>(samples.data() + at);
        // The last block may be short: 10000 samples go in as 4096, 4096 and 1808.
        if (!convertInto(av, resampler.get(), &in, int(std::min(resampleBlock, samples.size() - at)), out))
            return std::nullopt;
    }
    // Without this flush the end of the clip would be missing.
    if (!convertInto(av, resampler.get(), nullptr, 0, out))
        return std::nullopt;
    return out;
}

std::optional<std::vector<float>> readFile(const QString &path)
{
    const FfmpegLibrary *library = FfmpegLibrary::get();
    if (!library)
        return std::nullopt;
    const FfmpegLibrary &av = *library;
    AVFormatContext *format = nullptr;
    if (av.avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    // The guard stores the address of the local pointer, since FFmpeg's closing functions take a
    // pointer to a pointer. The decoder, packet and frame guards below work the same way, and
    // reverse destruction closes the input last.
    const std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> formatGuard(
        &format, av.avformat_close_input);
    if (av.avformat_find_stream_info(format, nullptr) < 0)
        return std::nullopt;
    const AVCodec *codec = nullptr;
    const int stream = av.av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return std::nullopt;
    AVCodecContext *decoder = av.avcodec_alloc_context3(codec);
    const std::unique_ptr<AVCodecContext *, void (*)(AVCodecContext **)> decoderGuard(
        &decoder, av.avcodec_free_context);
    // The stream's parameters must be copied into the context before the decoder is opened.
    if (!decoder || av.avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0
        || av.avcodec_open2(decoder, codec, nullptr) < 0)
        return std::nullopt;

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *raw = nullptr;
    // The input side is taken from the opened decoder, so this has to follow avcodec_open2. Mixing
    // to mono, sample format conversion and rate change all happen in this one resampler.
    if (av.swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, modelRate, &decoder->ch_layout, decoder->sample_fmt,
            decoder->sample_rate, 0, nullptr)
        < 0)
        return std::nullopt;
    Resampler resampler(raw);
    if (av.swr_init(resampler.get()) < 0)
        return std::nullopt;

    AVPacket *packet = av.av_packet_alloc();
    const std::unique_ptr<AVPacket *, void (*)(AVPacket **)> packetGuard(&packet, av.av_packet_free);
    AVFrame *frame = av.av_frame_alloc();
    const std::unique_ptr<AVFrame *, void (*)(AVFrame **)> frameGuard(&frame, av.av_frame_free);
    if (!packet || !frame)
        return std::nullopt;

    std::vector<float> out;
    // Takes frames until the decoder has none ready. EAGAIN (it wants another packet) and EOF (it
    // is fully flushed) are both normal ends; other negative codes are failures.
    auto drain = [&]() {
        while (true) {
            const int rc = av.avcodec_receive_frame(decoder, frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            const auto **input = const_cast<const std::uint8_t **>(frame->extended_data);
            const bool converted = convertInto(av, resampler.get(), input, frame->nb_samples, out);
            av.av_frame_unref(frame);
            if (!converted)
                return false;
        }
    };
    while (av.av_read_frame(format, packet) >= 0) {
        // Worked out before the unref below, which resets the packet's fields.
        const bool ours = packet->stream_index == stream;
        // The decoder is drained after each packet of our stream, so it has room for the next one
        // and a refused packet can be treated as an error.
        const bool sent = !ours || av.avcodec_send_packet(decoder, packet) >= 0;
        av.av_packet_unref(packet);
        if (!sent || (ours && !drain()))
            return std::nullopt;
    }
    // A null packet tells the decoder that no more input comes, which releases its delayed frames.
    // They must reach the resampler before it is flushed.
    av.avcodec_send_packet(decoder, nullptr);
    if (!drain() || !convertInto(av, resampler.get(), nullptr, 0, out))
        return std::nullopt;
    return out;
}

} // namespace SpeechAudio

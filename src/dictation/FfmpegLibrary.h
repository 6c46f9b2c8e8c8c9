// The FFmpeg functions dictation uses, looked up the first time a clip is encoded or read rather than
// linked: linked, FFmpeg and the many codec libraries it depends on are mapped into every start
// (about 11 MiB resident) for recordings that may never happen.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

// Each function with the library that holds it.
#define QUORVEL_FFMPEG_FUNCTIONS(F)                                                                                    \
    F(avutil, av_frame_alloc)                                                                                          \
    F(avutil, av_frame_free)                                                                                           \
    F(avutil, av_frame_unref)                                                                                          \
    F(avutil, av_frame_get_buffer)                                                                                     \
    F(avutil, av_strerror)                                                                                             \
    F(avutil, av_channel_layout_default)                                                                               \
    F(avutil, av_channel_layout_copy)                                                                                  \
    F(avutil, av_samples_set_silence)                                                                                  \
    F(avutil, av_audio_fifo_alloc)                                                                                     \
    F(avutil, av_audio_fifo_free)                                                                                      \
    F(avutil, av_audio_fifo_write)                                                                                     \
    F(avutil, av_audio_fifo_read)                                                                                      \
    F(avutil, av_audio_fifo_size)                                                                                      \
    F(swresample, swr_alloc_set_opts2)                                                                                 \
    F(swresample, swr_init)                                                                                            \
    F(swresample, swr_free)                                                                                            \
    F(swresample, swr_get_out_samples)                                                                                 \
    F(swresample, swr_convert)                                                                                         \
    F(avcodec, avcodec_alloc_context3)                                                                                 \
    F(avcodec, avcodec_free_context)                                                                                   \
    F(avcodec, avcodec_parameters_to_context)                                                                          \
    F(avcodec, avcodec_parameters_from_context)                                                                        \
    F(avcodec, avcodec_open2)                                                                                          \
    F(avcodec, avcodec_find_encoder)                                                                                   \
    F(avcodec, avcodec_get_name)                                                                                       \
    F(avcodec, avcodec_send_packet)                                                                                    \
    F(avcodec, avcodec_receive_frame)                                                                                  \
    F(avcodec, avcodec_send_frame)                                                                                     \
    F(avcodec, avcodec_receive_packet)                                                                                 \
    F(avcodec, av_packet_alloc)                                                                                        \
    F(avcodec, av_packet_free)                                                                                         \
    F(avcodec, av_packet_unref)                                                                                        \
    F(avcodec, av_packet_rescale_ts)                                                                                   \
    F(avformat, avformat_open_input)                                                                                   \
    F(avformat, avformat_close_input)                                                                                  \
    F(avformat, avformat_find_stream_info)                                                                             \
    F(avformat, av_find_best_stream)                                                                                   \
    F(avformat, av_read_frame)                                                                                         \
    F(avformat, avformat_alloc_output_context2)                                                                        \
    F(avformat, avformat_new_stream)                                                                                   \
    F(avformat, avformat_write_header)                                                                                 \
    F(avformat, av_interleaved_write_frame)                                                                            \
    F(avformat, av_write_trailer)                                                                                      \
    F(avformat, avformat_free_context)                                                                                 \
    F(avformat, avio_open)                                                                                             \
    F(avformat, avio_closep)

/// @brief FFmpeg's functions, called through the members of the same names.
struct FfmpegLibrary {
// Turns one entry of the list into one pointer member and ignores the library, which matters only
// for the lookup. The entry (avutil, av_frame_alloc) becomes a member av_frame_alloc of type
// decltype(&::av_frame_alloc), starting as null. The type comes from FFmpeg's own header, so a
// changed signature shows up when callers are compiled. The leading :: is needed because the
// member has the same name as the function. decltype does not evaluate its operand, so naming the
// function here creates no link dependency.
#define QUORVEL_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    // The same list declares the members here and drives the dlsym() lookups in load(), so the two
    // cannot drift apart. To use another function, add one entry with the library that exports it
    // and include the header that declares it above. Each entry is a requirement: if the installed
    // library lacks that one symbol, get() returns null and none of the functions can be used.
    // Call through the table, as in library->av_frame_alloc(); a plain av_frame_alloc() would
    // refer to the symbol directly and need FFmpeg at link time.
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_MEMBER)
#undef QUORVEL_FFMPEG_MEMBER

    /// The functions, loaded on the first call (from any thread); null when a library of the
    /// version this build was made against, or one of its functions, is missing (logged once).
    [[nodiscard]] static const FfmpegLibrary *get();
};

// The part of the speech runtime's C interface the on-device transcriber uses, declared from the
// runtime's documented C API of the pinned release (scripts/npm-packages.txt). The runtime ships
// no header; the configuration structs are passed by pointer, so their layout must be exactly the
// release's (every field in order, also the ones we leave zero).
#pragma once

#include <cstdint>

extern "C" {

// Filled by position in SpeechRecognizer::load as { 16000, 80 }, so the rate must stay first and
// the feature count second. Swapping the two would still compile, since both are int32_t.
struct SherpaOnnxFeatureConfig {
    int32_t sample_rate;
    int32_t feature_dim;
};

struct SherpaOnnxHomophoneReplacerConfig {
    const char *dict_dir;
    const char *lexicon;
    const char *rule_fsts;
};

// Also filled by position: the loader passes the first three entries of the model's file list as
// encoder, decoder and joiner, so this order and the list's order have to agree.
struct SherpaOnnxOfflineTransducerModelConfig {
    const char *encoder;
    const char *decoder;
    const char *joiner;
};
// Shared by the model families that are described by one path. Layout depends on the types and
// order of the fields and not on the struct's name, so a single declaration can stand for several
// members of the model configuration.
struct SherpaOnnxOfflineOneFileModelConfig {
    const char *model;
};
struct SherpaOnnxOfflineWhisperModelConfig {
    const char *encoder;
    const char *decoder;
    const char *language;
    const char *task;
    int32_t tail_paddings;
    int32_t enable_token_timestamps;
    int32_t enable_segment_timestamps;
};
struct SherpaOnnxOfflineCanaryModelConfig {
    const char *encoder;
    const char *decoder;
    const char *src_lang;
    const char *tgt_lang;
    int32_t use_pnc;
};
struct SherpaOnnxOfflineCohereTranscribeModelConfig {
    const char *encoder;
    const char *decoder;
    const char *language;
    int32_t use_punct;
    int32_t use_itn;
};
struct SherpaOnnxOfflineEncoderDecoderModelConfig {
    const char *encoder;
    const char *decoder;
};
struct SherpaOnnxOfflineMoonshineModelConfig {
    const char *preprocessor;
    const char *encoder;
    const char *uncached_decoder;
    const char *cached_decoder;
    const char *merged_decoder;
};
struct SherpaOnnxOfflineLMConfig {
    const char *model;
    float scale;
};
struct SherpaOnnxOfflineSenseVoiceModelConfig {
    const char *model;
    const char *language;
    int32_t use_itn;
};
struct SherpaOnnxOfflineFunASRNanoModelConfig {
    const char *encoder_adaptor;
    const char *llm;
    const char *embedding;
    const char *tokenizer;
    const char *system_prompt;
    const char *user_prompt;
    int32_t max_new_tokens;
    float temperature;
    float top_p;
    int32_t seed;
    const char *language;
    int32_t itn;
    const char *hotwords;
};
struct SherpaOnnxOfflineQwen3ASRModelConfig {
    const char *conv_frontend;
    const char *encoder;
    const char *decoder;
    const char *tokenizer;
    int32_t max_total_len;
    int32_t max_new_tokens;
    float temperature;
    float top_p;
    int32_t seed;
    const char *hotwords;
};

// The nested structs are embedded by value, so a field added, dropped or resized in one of them
// moves the offset of what follows, up to the outer decoding_method. The loader zeroes the whole
// block and then fills either `transducer` or `nemo_ctc`, plus the shared tokens, num_threads,
// provider and model_type.
struct SherpaOnnxOfflineModelConfig {
    SherpaOnnxOfflineTransducerModelConfig transducer;
    SherpaOnnxOfflineOneFileModelConfig paraformer;
    SherpaOnnxOfflineOneFileModelConfig nemo_ctc;
    SherpaOnnxOfflineWhisperModelConfig whisper;
    SherpaOnnxOfflineOneFileModelConfig tdnn;
    // Path of the token file. It sits outside the per-family structs because both kinds the loader
    // knows set it here.
    const char *tokens;
    int32_t num_threads;
    int32_t debug;
    const char *provider;
    const char *model_type;
    const char *modeling_unit;
    const char *bpe_vocab;
    const char *telespeech_ctc;
    SherpaOnnxOfflineSenseVoiceModelConfig sense_voice;
    SherpaOnnxOfflineMoonshineModelConfig moonshine;
    SherpaOnnxOfflineEncoderDecoderModelConfig fire_red_asr;
    SherpaOnnxOfflineOneFileModelConfig dolphin;
    SherpaOnnxOfflineOneFileModelConfig zipformer_ctc;
    SherpaOnnxOfflineCanaryModelConfig canary;
    SherpaOnnxOfflineOneFileModelConfig wenet_ctc;
    SherpaOnnxOfflineOneFileModelConfig omnilingual;
    SherpaOnnxOfflineOneFileModelConfig medasr;
    SherpaOnnxOfflineFunASRNanoModelConfig funasr_nano;
    SherpaOnnxOfflineOneFileModelConfig fire_red_asr_ctc;
    SherpaOnnxOfflineQwen3ASRModelConfig qwen3_asr;
    SherpaOnnxOfflineCohereTranscribeModelConfig cohere_transcribe;
};

// The strings are borrowed pointers: whoever fills this struct keeps their storage alive while
// SherpaOnnxCreateOfflineRecognizer runs. In SpeechRecognizer::load that storage is the local
// `paths` vector.
struct SherpaOnnxOfflineRecognizerConfig {
    SherpaOnnxFeatureConfig feat_config;
    SherpaOnnxOfflineModelConfig model_config;
    SherpaOnnxOfflineLMConfig lm_config;
    const char *decoding_method;
    int32_t max_active_paths;
    const char *hotwords_file;
    float hotwords_score;
    const char *rule_fsts;
    const char *rule_fars;
    float blank_penalty;
    SherpaOnnxHomophoneReplacerConfig hr;
};

// Opaque handles: they are never defined here and are used through pointers alone, so each must go
// back to its matching Destroy function and cannot be deleted in C++.
struct SherpaOnnxOfflineRecognizer;
struct SherpaOnnxOfflineStream;

/// Only the leading field is read; the runtime allocates and frees the whole result.
struct SherpaOnnxOfflineRecognizerResultText {
    // Read as UTF-8 and checked for null by the recognizer. It belongs to the result, so it has to
    // be copied before the result is destroyed.
    const char *text;
};

// These declarations supply the types for the function pointers in SherpaLibrary, which are filled
// by dlsym. A signature that differs from the library's is therefore caught by neither compiler
// nor linker and would show up as a bad call at run time.
const char *SherpaOnnxGetVersionStr();
// The loader takes a null return as the sign that the model could not be loaded.
const SherpaOnnxOfflineRecognizer *SherpaOnnxCreateOfflineRecognizer(const SherpaOnnxOfflineRecognizerConfig *config);
void SherpaOnnxDestroyOfflineRecognizer(const SherpaOnnxOfflineRecognizer *recognizer);
const SherpaOnnxOfflineStream *SherpaOnnxCreateOfflineStream(const SherpaOnnxOfflineRecognizer *recognizer);
void SherpaOnnxDestroyOfflineStream(const SherpaOnnxOfflineStream *stream);
// `n` counts samples, not bytes: one second at 16 kHz is 16000.
void SherpaOnnxAcceptWaveformOffline(const SherpaOnnxOfflineStream *stream, int32_t sample_rate, const float *samples,
    int32_t n);
void SherpaOnnxDecodeOfflineStream(const SherpaOnnxOfflineRecognizer *recognizer, const SherpaOnnxOfflineStream *stream);
const SherpaOnnxOfflineRecognizerResultText *SherpaOnnxGetOfflineStreamResult(const SherpaOnnxOfflineStream *stream);
void SherpaOnnxDestroyOfflineRecognizerResult(const SherpaOnnxOfflineRecognizerResultText *result);

} // extern "C"

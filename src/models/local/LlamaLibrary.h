// The llama.cpp functions the on-device model uses, looked up the first time a model is loaded or
// checked rather than linked: linked, the runtime and its ggml libraries are loaded and relocated
// by every start, for a model that many people never install.
#pragma once

#include <ggml-backend.h>
#include <ggml.h>
#include <llama.h>

#define QUORVEL_LLAMA_FUNCTIONS(F)                                                                                     \
    F(llama_log_set)                                                                                                   \
    F(llama_backend_init)                                                                                              \
    F(llama_model_default_params)                                                                                      \
    F(llama_model_load_from_file)                                                                                      \
    F(llama_model_free)                                                                                                \
    F(llama_model_get_vocab)                                                                                           \
    F(llama_model_chat_template)                                                                                       \
    F(llama_model_n_ctx_train)                                                                                         \
    F(llama_chat_apply_template)                                                                                       \
    F(llama_tokenize)                                                                                                  \
    F(llama_token_to_piece)                                                                                            \
    F(llama_vocab_is_eog)                                                                                              \
    F(llama_context_default_params)                                                                                    \
    F(llama_init_from_model)                                                                                           \
    F(llama_free)                                                                                                      \
    F(llama_decode)                                                                                                    \
    F(llama_batch_get_one)                                                                                             \
    F(llama_sampler_chain_default_params)                                                                              \
    F(llama_sampler_chain_init)                                                                                        \
    F(llama_sampler_chain_add)                                                                                         \
    F(llama_sampler_init_greedy)                                                                                       \
    F(llama_sampler_init_temp)                                                                                         \
    F(llama_sampler_init_dist)                                                                                         \
    F(llama_sampler_sample)                                                                                            \
    F(llama_sampler_free)                                                                                              \
    F(ggml_backend_dev_count)                                                                                          \
    F(ggml_backend_load_all)                                                                                           \
    F(ggml_backend_load_all_from_path)                                                                                 \
    F(ggml_blck_size)                                                                                                  \
    F(ggml_type_size)

/// @brief llama.cpp's functions (and ggml's under it), called through the members of the same names.
struct LlamaLibrary {
#define QUORVEL_LLAMA_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_LLAMA_FUNCTIONS(QUORVEL_LLAMA_MEMBER)
#undef QUORVEL_LLAMA_MEMBER

    /// The functions, loaded on the first call (from any thread); null when the library this build
    /// was made against (its exact file name), or one of its functions, is missing (logged once).
    [[nodiscard]] static const LlamaLibrary *get();
    /// Another function of the library or of the ggml libraries it loads; null when it is missing
    /// or the library did not open.
    [[nodiscard]] static void *symbol(const char *name);
};

// A language model in GGUF form, run on the CPU by llama.cpp.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>

/// @brief A failure to load or run the on-device model. `what()` is the sentence for the user.
class LocalLLMError : public std::exception {
public:
    explicit LocalLLMError(const QString &message)
        : m_message(message.toStdString())
    {
    }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// @brief A loaded model with its tokenizer and chat template.
///
/// Blocking: load and generate on a worker thread. One generation at a time per model (each gets a
/// fresh context, so nothing carries over between calls).
class LlamaModel {
public:
    /// Loads the GGUF file at `path`; throws LocalLLMError.
    [[nodiscard]] static std::shared_ptr<LlamaModel> load(const QString &path);
    ~LlamaModel();
    LlamaModel(const LlamaModel &) = delete;
    LlamaModel &operator=(const LlamaModel &) = delete;

    /// The model's whole answer to one user message, its chat template applied with thinking off,
    /// at most `maxTokens` new tokens sampled at `temperature` (0 or less: always the likeliest).
    /// The text is as generated (reasoning blocks included). Throws LocalLLMError.
    [[nodiscard]] QString generate(const QString &prompt, int maxTokens, float temperature);

    /// What the last generation took, for the log and the benchmark.
    struct Timing {
        int promptTokens = 0;
        int generatedTokens = 0;
        double generationSeconds = 0.0; ///< from the first sampled token to the last
    };
    [[nodiscard]] Timing lastTiming() const { return m_timing; }

    /// The threads a generation decodes with: the physical cores this process may run on less one,
    /// at least one and at most eight.
    [[nodiscard]] static int decodeThreads();

private:
    struct Handle;
    explicit LlamaModel(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
    Timing m_timing;
};

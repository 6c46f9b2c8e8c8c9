// One loaded on-device speech model of the speech runtime.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

/// @brief Which model a recognizer loads: its kind and its files in the runtime's order.
struct LocalSpeechModel {
    enum class Kind {
        nemoTransducer, ///< files: encoder, decoder, joiner, tokens
        nemoCtc, ///< files: model, tokens
    };
    Kind kind = Kind::nemoTransducer;
    QString repositoryID;
    QString revision;
    QStringList files;

    /// Parakeet TDT 0.6B v3 (int8) of the speech runtime's model collection, at the hub's "main".
    [[nodiscard]] static LocalSpeechModel parakeet();
};

/// @brief The failure of a load or a recognition; `what()` is the sentence for the user.
class SpeechRecognizerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// @brief A loaded model: recognises 16 kHz mono samples. Thread-compatible: one call at a time.
class SpeechRecognizer {
public:
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer &) = delete;
    SpeechRecognizer &operator=(const SpeechRecognizer &) = delete;

    /// Whether the runtime loads and reports the pinned release. The first call opens it.
    [[nodiscard]] static bool runtimeAvailable();
    /// Whether this build was made with the runtime, known without opening it.
    [[nodiscard]] static bool runtimeBuilt();
    /// Loads `model` from `folder` (every file of `model.files` in it). Blocking; throws
    /// SpeechRecognizerError.
    [[nodiscard]] static std::shared_ptr<SpeechRecognizer> load(const LocalSpeechModel &model, const QString &folder);

    /// The recognised text of 16 kHz mono samples (untrimmed). Blocking.
    [[nodiscard]] QString recognize(const std::vector<float> &samples) const;

private:
    SpeechRecognizer() = default;
    struct Runtime;
    std::unique_ptr<Runtime> m_runtime;
};

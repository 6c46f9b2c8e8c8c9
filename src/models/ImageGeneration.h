// Image generation with the user's own (or the team's) OpenAI or Gemini key.
#pragma once

#include "models/AIModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>

/// The services that can draw an image.
enum class ImageProvider { openAI, gemini };

/// @brief A failed image generation; `what()` is the sentence for the user.
class ImageGenerationError : public std::exception {
public:
    enum class Case { missingAPIKey, httpError, emptyPrompt, noImageReturned };

    [[nodiscard]] static ImageGenerationError missingAPIKey(ImageProvider provider);
    /// `body` is shown as given; callers mask it first.
    [[nodiscard]] static ImageGenerationError httpError(int status, QString body);
    [[nodiscard]] static ImageGenerationError emptyPrompt();
    [[nodiscard]] static ImageGenerationError noImageReturned();

    [[nodiscard]] Case kind() const noexcept { return m_case; }
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    ImageGenerationError(Case kind, QString message);

    Case m_case;
    int m_status = 0;
    std::string m_message;
};

/// Whether a request text asks for a picture (rather than, say, code that draws one).
[[nodiscard]] bool imagePromptIntent(const QString &text);

/// The service to draw with for the selected chat model: for the Gemini models Gemini first, else
/// OpenAI first; whichever has a key (the team's or the user's). Reads the keyring at every call.
[[nodiscard]] std::optional<ImageProvider> availableImageProvider(AIModel model);

/// The prompt as sent: trimmed, and cut near 24000 characters when it estimates above 6000 tokens.
/// Throws emptyPrompt when nothing is left.
[[nodiscard]] QString preparedImagePrompt(const QString &prompt);

/// The bytes of one image drawn by Gemini.
QCoro::Task<QByteArray> generateImageWithGemini(QString prompt);
/// The bytes of one image drawn by OpenAI at `size` ("1024x1024").
QCoro::Task<QByteArray> generateImageWithOpenAI(QString prompt, QString size);

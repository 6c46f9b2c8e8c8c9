// One read of what the user is looking at: the text of the frontmost application's window or page.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief One screen read, copied freely.
struct CapturedContext {
    /// How the text was obtained.
    enum class Source {
        /// From the accessibility tree (the whole-page read of a browser).
        accessibility,
        /// From text recognition on a screenshot, or nothing could be read.
        screenOCR,
    };

    /// Name of the application that was read; "Unknown" when it has none.
    QString appName;
    /// Host of the page read: lower-cased, a leading "www." removed. Page read only.
    std::optional<QString> sourceDomain;
    /// The text read, after credential masking. Empty when nothing could be read.
    QString ocrText;
    Source source = Source::screenOCR;
    /// Labels of the credential rules that matched the unmasked text, each once, in rule order.
    /// Never the secret text itself.
    QStringList detectedSecrets;
    /// A screenshot for models that take images; absent when credentials were found.
    std::optional<AnthropicClient::InlineImage> screenshot;
    /// The page's title, masked like the text. Page read only.
    std::optional<QString> pageTitle;

    /// True when the text is empty once whitespace is trimmed from both ends.
    [[nodiscard]] bool isBlank() const { return ocrText.trimmed().isEmpty(); }

    /// The read that stands for "nothing could be read" of the named application.
    [[nodiscard]] static CapturedContext empty(QString appName)
    {
        CapturedContext context;
        context.appName = std::move(appName);
        return context;
    }

    friend bool operator==(const CapturedContext &, const CapturedContext &) = default;
};

#include "models/ImageGeneration.h"

#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"
#include "base/text/TokenEstimate.h"
#include "models/Transport.h"

#include <QtCore/QJsonArray>

#include <array>

using namespace Qt::StringLiterals;

ImageGenerationError::ImageGenerationError(Case kind, QString message)
    : m_case(kind)
    , m_message(message.toStdString())
{
}

ImageGenerationError ImageGenerationError::missingAPIKey(ImageProvider provider)
{
    return ImageGenerationError(Case::missingAPIKey,
        provider == ImageProvider::openAI ? u"Add your OpenAI API key in Settings to generate images."_s
                                          : u"Add your Google Gemini API key in Settings to generate images."_s);
}

ImageGenerationError ImageGenerationError::httpError(int status, QString body)
{
    ImageGenerationError error(Case::httpError, u"Image generation failed (HTTP %1): "_s.arg(status) + body);
    error.m_status = status;
    return error;
}

ImageGenerationError ImageGenerationError::emptyPrompt()
{
    return ImageGenerationError(Case::emptyPrompt, u"Describe the image you'd like Quorvel to create."_s);
}

ImageGenerationError ImageGenerationError::noImageReturned()
{
    return ImageGenerationError(
        Case::noImageReturned, u"The image service returned no image. Try rephrasing your request."_s);
}

namespace {

template <size_t N> bool containsAny(const QString &text, const std::array<QStringView, N> &needles)
{
    for (const QStringView needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

constexpr std::array<QStringView, 12> exclusions { u"swift", u"python", u"javascript", u"code", u"function", u"css",
    u"html", u"react", u"api", u"library", u"framework", u"in java" };
constexpr std::array<QStringView, 20> phrases { u"draw me", u"draw a", u"draw an", u"generate an image",
    u"generate a image", u"create an image", u"make an image", u"create a picture", u"make a picture", u"image of",
    u"picture of", u"a photo of", u"an illustration of", u"generate an illustration", u"design a logo", u"logo for",
    u"icon for", u"paint a", u"paint me", u"render an image" };
constexpr std::array<QStringView, 12> verbs { u"draw", u"generate", u"create", u"make", u"design", u"paint", u"render",
    u"illustrate", u"sketch", u"imagine", u"produce", u"show me" };
constexpr std::array<QStringView, 14> nouns { u"image", u"picture", u"photo", u"drawing", u"illustration", u"artwork",
    u"art ", u"logo", u"icon", u"painting", u"wallpaper", u"poster", u"sketch", u"portrait" };

std::optional<QString> openAIKey()
{
    return KeychainStore::providerKey(AIProvider::openAI);
}
std::optional<QString> geminiKey()
{
    return KeychainStore::providerKey(AIProvider::gemini);
}

/// The checks shared by both services; the reply body when it is a 200 answer.
QByteArray acceptedBody(const HttpReply &reply)
{
    if (reply.response.status <= 0)
        throw ImageGenerationError::httpError(-1, u"No HTTP response"_s);
    if (reply.response.status != 200) {
        const QString text
            = QByteArrayView(reply.body).isValidUtf8() ? QString::fromUtf8(reply.body) : u"unknown error"_s;
        throw ImageGenerationError::httpError(reply.response.status, PrivacyRedactor::redact(text));
    }
    return reply.body;
}

QByteArray decodedImage(const std::optional<QString> &base64)
{
    if (!base64)
        throw ImageGenerationError::noImageReturned();
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64->isEmpty())
        throw ImageGenerationError::noImageReturned();
    return *decoded;
}

std::optional<QString> geminiImageData(const QJsonObject &reply)
{
    using namespace JsonCoding;
    const auto candidates = optionalArray(reply, u"candidates"_s);
    if (!candidates)
        return std::nullopt;
    for (const QJsonValue &candidate : *candidates) {
        if (!candidate.isObject())
            throw JsonDecodeError(u"candidates"_s);
        const auto content = optionalObject(candidate.toObject(), u"content"_s);
        if (!content)
            continue;
        const auto parts = optionalArray(*content, u"parts"_s);
        if (!parts)
            continue;
        for (const QJsonValue &part : *parts) {
            if (!part.isObject())
                throw JsonDecodeError(u"parts"_s);
            const auto inlineData = optionalObject(part.toObject(), u"inlineData"_s);
            if (!inlineData)
                continue;
            if (auto data = optionalString(*inlineData, u"data"_s))
                return data;
        }
    }
    return std::nullopt;
}

std::optional<QString> openAIImageData(const QJsonObject &reply)
{
    const QJsonArray data = JsonCoding::requireArray(reply, u"data"_s);
    if (data.isEmpty())
        return std::nullopt;
    if (!data.first().isObject())
        throw JsonDecodeError(u"data"_s);
    return JsonCoding::optionalString(data.first().toObject(), u"b64_json"_s);
}

} // namespace

bool imagePromptIntent(const QString &text)
{
    const QString lower = text.toLower();
    if (containsAny(lower, exclusions))
        return false;
    if (containsAny(lower, phrases))
        return true;
    return containsAny(lower, verbs) && containsAny(lower, nouns);
}

std::optional<ImageProvider> availableImageProvider(AIModel model)
{
    const bool geminiChatModel = model == AIModel::geminiPro35 || model == AIModel::geminiFlashLite;
    const bool hasOpenAI = openAIKey().has_value();
    const bool hasGemini = geminiKey().has_value();
    if (geminiChatModel) {
        if (hasGemini)
            return ImageProvider::gemini;
        if (hasOpenAI)
            return ImageProvider::openAI;
        return std::nullopt;
    }
    if (hasOpenAI)
        return ImageProvider::openAI;
    if (hasGemini)
        return ImageProvider::gemini;
    return std::nullopt;
}

QString preparedImagePrompt(const QString &prompt)
{
    QString text = prompt.trimmed();
    if (estimatedTokenCount(text) > 6000) {
        text.truncate(24000);
        const qsizetype lastBreak = text.lastIndexOf(u'\n');
        if (lastBreak >= 0) {
            const QString beforeBreak = text.left(lastBreak);
            if (estimatedTokenCount(beforeBreak) > 2999)
                text = beforeBreak;
        }
    }
    if (text.isEmpty())
        throw ImageGenerationError::emptyPrompt();
    return text;
}

QCoro::Task<QByteArray> generateImageWithGemini(QString prompt)
{
    const std::optional<QString> key = geminiKey();
    if (!key)
        throw ImageGenerationError::missingAPIKey(ImageProvider::gemini);
    const QString text = preparedImagePrompt(prompt);

    OrderedJson part = OrderedJson::object();
    part.insert(u"text"_s, text);
    OrderedJson parts = OrderedJson::array();
    parts.append(std::move(part));
    OrderedJson content = OrderedJson::object();
    content.insert(u"parts"_s, std::move(parts));
    OrderedJson contents = OrderedJson::array();
    contents.append(std::move(content));
    OrderedJson modalities = OrderedJson::array();
    modalities.append(u"TEXT"_s).append(u"IMAGE"_s);
    OrderedJson config = OrderedJson::object();
    config.insert(u"responseModalities"_s, std::move(modalities));
    OrderedJson body = OrderedJson::object();
    body.insert(u"contents"_s, std::move(contents)).insert(u"generationConfig"_s, std::move(config));

    HttpRequest request = HttpRequest::make(
        Endpoints::appending(Endpoints::shared().gemini, u"v1beta/models/gemini-2.5-flash-image:generateContent"),
        "POST", body.toJson());
    request.request.setTransferTimeout(120000);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("x-goog-api-key", key->toUtf8());
    const HttpReply reply = co_await sendWithOneRetry(std::move(request));
    co_return decodedImage(geminiImageData(JsonCoding::parseObject(acceptedBody(reply))));
}

QCoro::Task<QByteArray> generateImageWithOpenAI(QString prompt, QString size)
{
    const std::optional<QString> key = openAIKey();
    if (!key)
        throw ImageGenerationError::missingAPIKey(ImageProvider::openAI);
    const QString text = preparedImagePrompt(prompt);

    OrderedJson body = OrderedJson::object();
    body.insert(u"model"_s, u"gpt-image-1"_s).insert(u"prompt"_s, text).insert(u"size"_s, size).insert(u"n"_s, 1);
    HttpRequest request = HttpRequest::make(
        Endpoints::appending(Endpoints::shared().openAI, u"v1/images/generations"), "POST", body.toJson());
    request.request.setTransferTimeout(120000);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", QByteArray("Bearer " + key->toUtf8()));
    const HttpReply reply = co_await sendWithOneRetry(std::move(request));
    co_return decodedImage(openAIImageData(JsonCoding::parseObject(acceptedBody(reply))));
}

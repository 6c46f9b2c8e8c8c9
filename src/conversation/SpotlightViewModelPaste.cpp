// Pasted text and images: the panel's paste key attaches what would not fit the composer.
#include "conversation/SpotlightViewModel.h"

#include "context/documents/PastedContent.h"
#include "models/InlineImage.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

using namespace Qt::StringLiterals;

namespace {

// Turns clipboard content into attached documents. handlePaste has the content classified and
// passes it to the file, image or text path, and its result says whether the paste was used up
// here. Both attach methods check the item limit first and clear an earlier document error once
// they have something to attach.
constexpr int pastedImageSide = 2576;
constexpr double pastedImageQuality = 0.92;

QString pasteLimitText()
{
    // The number is wording only; canAttachMoreDocuments() decides the limit.
    return u"You can attach up to 5 items per message."_s;
}

} // namespace

void SpotlightViewModel::attachPastedText(const QString &text)
{
    if (!canAttachMoreDocuments()) {
        setDocumentError(pasteLimitText());
        return;
    }
    const QString trimmed = text.trimmed();
    // Text of nothing but whitespace is dropped silently, and an error already showing stays.
    if (trimmed.isEmpty())
        return;
    setDocumentError(QString());
    AttachedDocument document;
    document.filename = u"Pasted from clipboard"_s;
    document.text = trimmed;
    document.kind = AttachedDocument::Kind::pasted;
    appendAttachedDocument(std::move(document));
}

void SpotlightViewModel::attachPastedImage(const QImage &image)
{
    if (!canAttachMoreDocuments()) {
        setDocumentError(pasteLimitText());
        return;
    }
    std::optional<AnthropicClient::InlineImage> encoded = jpegInlineImage(image, pastedImageSide, pastedImageQuality);
    if (!encoded) {
        setDocumentError(u"Could not read that image."_s);
        return;
    }
    setDocumentError(QString());
    AttachedDocument document;
    document.filename = u"Pasted image"_s;
    document.kind = AttachedDocument::Kind::image;
    document.image = std::move(encoded);
    appendAttachedDocument(std::move(document));
}

bool SpotlightViewModel::handlePaste(const QMimeData *data)
{
    // At the limit or during streaming the paste is declined before the data is looked at, and no
    // message is set.
    if (!canAttachMoreDocuments() || isStreaming())
        return false;
    if (!data) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        // The clipboard owns this data and may replace it once the event loop runs, so it is
        // classified right away. The pointer can still be null when it reaches classify().
        data = clipboard ? clipboard->mimeData() : nullptr;
    }
    const PastedContent::Paste paste = PastedContent::classify(data);
    if (const auto *file = std::get_if<QUrl>(&paste)) {
        attachFiles(*file);
        return true;
    }
    if (const auto *image = std::get_if<QImage>(&paste)) {
        attachPastedImage(*image);
        return true;
    }
    // Counts as handled, so the error is the paste's whole effect.
    if (std::holds_alternative<PastedContent::UnreadableImage>(paste)) {
        setDocumentError(u"Could not read that image."_s);
        return true;
    }
    if (const auto *text = std::get_if<PastedContent::LongText>(&paste)) {
        attachPastedText(text->text);
        return true;
    }
    return false;
}

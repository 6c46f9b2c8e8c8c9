// The chip that stands for an @-mention inside a sent message: the source's glyph and label on a
// faint rounded capsule, drawn once per source and kept for the process.
#pragma once

#include "composer/ComposerVocabulary.h"
#include "platform/text/AttributedText.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

namespace MentionTokenImage {
/// The resource file of a logo image ("GmailLogo"), its ".svg" before its ".png"; none when the
/// build carries neither.
[[nodiscard]] std::optional<QString> logoFile(const QString &asset);
/// That file as the address QML shows it by ("qrc:/…"); empty for no asset or no image.
[[nodiscard]] QString logoUrl(const std::optional<QString> &asset);
/// "Gmail", "Calendar", "To-dos", ...
[[nodiscard]] QString label(MentionSource source);
/// The mark at the chip's left: the source's logo from the resources when there is one, else its
/// symbol in white at 80%; 13 by 13 points at `devicePixelRatio`.
[[nodiscard]] QImage glyph(MentionSource source, qreal devicePixelRatio);
/// The chip: ceil(label width) + 33 points wide, 21 high, at `devicePixelRatio`. Never fails.
[[nodiscard]] QImage make(MentionSource source, qreal devicePixelRatio = 2);
/// The chip of `source` from the process's cache, drawn on first use (any thread).
[[nodiscard]] const QImage &cached(MentionSource source);
/// The image address QML shows a chip by ("image://mentionchip/gmail").
[[nodiscard]] QString imageSource(MentionSource source);
/// Marks each mention of `text` (its segments) to be drawn as its chip, in place in the line.
void placeChips(AttributedText &text);
} // namespace MentionTokenImage

/// @brief Serves the cached chips as "image://mentionchip/<source name>".
class MentionChipImageProvider : public QQuickImageProvider {
public:
    MentionChipImageProvider();
    static constexpr const char *providerId = "mentionchip";
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

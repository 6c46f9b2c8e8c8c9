// What shows under the text of an answer: the context row, the tool chips, the vault notices, the
// search-paused notice or the attribution line, the web sources and the generated image.
#pragma once

#include "conversation/ConversationTurn.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace AnswerRowsLogic {

/// The open address of a vault note by its path; none without a vault.
using NoteLink = std::function<std::optional<QUrl>(const QString &notePath)>;

/// The turn's contexts with its cited vault notes merged into the notes context (appended after
/// the others when it has none); unchanged without citations.
[[nodiscard]] QList<TurnContext> answerContexts(const ConversationTurn &turn, const NoteLink &noteLink);
/// "N note(s) matched loosely — use /recall to include them." (only 1 is singular).
[[nodiscard]] QString looseMatchNotice(int count);
/// "N matching note(s) stayed on this computer — its/their workspace is set to on-device only."
[[nodiscard]] QString onDeviceNotice(int count);
inline constexpr char16_t searchPausedText[] = u"Search paused — results may be incomplete.";
/// A source row's caption: the title when present (even empty), else the address.
[[nodiscard]] QString sourceCaption(const WebSource &source);
/// The address a source row opens: http and https only; none otherwise (the row is inert).
[[nodiscard]] std::optional<QUrl> sourceLink(const WebSource &source);

/// Whether the bytes read as an image (its header and size); the image block shows only then.
[[nodiscard]] bool decodesAsImage(const QByteArray &data);

/// The rows for QML: { contexts (TurnContextRowLogic::describe, or empty), toolActivities,
/// looseMatchNotice, onDeviceNotice, searchPaused (bool), attribution, sources: [ { id, number,
/// caption, url, link ("" when inert) } ], hasImage }. A live answer shows the paused notice when
/// `searchWasPaused`, a finished one the attribution summary; never both.
[[nodiscard]] QVariantMap describe(
    const ConversationTurn &turn, bool live, bool searchWasPaused, const NoteLink &noteLink);

} // namespace AnswerRowsLogic

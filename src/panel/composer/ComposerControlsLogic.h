// What the composer's controls show and allow: the model menu's rows, the tool buttons, the
// header and toolbar buttons, the chips in front of the field, the source icon stack and the
// texts of the source chooser and the command palette.
#pragma once

#include "models/AIModel.h"
#include "composer/ComposerVocabulary.h"

#include <QList>
#include <QString>

#include <functional>

namespace ModelMenuLogic {

/// The tooltip of a model that may not receive the conversation's Gmail or Calendar data.
[[nodiscard]] QString googleBlockedNotice();

/// @brief What the rows depend on.
struct Inputs {
    bool autoModelEnabled = true;
    AIModel selectedModel = AIModel::gpt6Luna;
    bool conversationHoldsGoogleData = false;
    /// Whether the model has a route now (direct or relay).
    std::function<bool(AIModel)> hasRoute;
    /// Whether the model may receive Google data (takes images on its route).
    std::function<bool(AIModel)> takesGoogleData;
};

/// @brief One model row.
struct Row {
    AIModel model = AIModel::gpt6Luna;
    QString label;
    bool checked = false; ///< the checkmark shows
    bool enabled = true;
    QString tooltip; ///< empty for none
};

[[nodiscard]] bool isGoogleBlocked(AIModel model, const Inputs &inputs);
[[nodiscard]] Row row(AIModel model, const Inputs &inputs);
/// The sixteen rows in catalogue order.
[[nodiscard]] QList<Row> rows(const Inputs &inputs);
/// The closed menu's text: "Auto", else the selected model's short name.
[[nodiscard]] QString menuLabel(const Inputs &inputs);
[[nodiscard]] QString menuTooltip(bool autoModelEnabled);

} // namespace ModelMenuLogic

namespace ToolButtonLogic {

/// @brief One tool button's look and whether it takes clicks.
struct State {
    bool enabled = true;
    bool busy = false; ///< a spinner replaces the glyph
    bool active = false; ///< the glyph is bright (0.72) rather than dim (0.28)
    friend bool operator==(const State &, const State &) = default;
};

/// Whether the next request searches the web: a Sonar model chosen by hand, or web search on and
/// a model that can search.
[[nodiscard]] bool webSearchCovered(bool autoModelEnabled, AIModel selected, bool webSearchEnabled);
[[nodiscard]] State attach(bool isStreaming, bool canAttachMore, bool hasDocuments, int loadingDocumentCount);
[[nodiscard]] State capture(bool isStreaming, bool canAttachMore, bool isCapturing, bool hasScreenCapture);
[[nodiscard]] State web(bool isStreaming, bool autoModelEnabled, AIModel selected, bool webSearchEnabled);
[[nodiscard]] State expand(bool isStreaming);
[[nodiscard]] inline double glyphOpacity(bool active) { return active ? 0.72 : 0.28; }

} // namespace ToolButtonLogic

namespace HeaderLogic {

[[nodiscard]] inline bool titleEnabled(const QString &recentPromptTitle, bool isStreaming)
{
    return !recentPromptTitle.isEmpty() && !isStreaming;
}
[[nodiscard]] QString historyTooltip(bool showingHistory);
[[nodiscard]] QString pinTooltip(bool isPinned);
/// The main bar's pin title: "Unpin" or "Pin".
[[nodiscard]] QString pinTitle(bool isPinned);
/// "Settings · Update available" while an update waits, else "Settings".
[[nodiscard]] QString settingsTitle(bool updateAvailable);

} // namespace HeaderLogic

namespace ChipLogic {

/// "Gmail", "Calendar", "To-dos", …
[[nodiscard]] QString displayName(MentionSource source);

/// @brief The sources chip and its icon stack.
struct SourcesChip {
    QList<MentionSource> shown; ///< at most three
    QString count; ///< "+N" when not all are shown, else empty
    QString tooltip;
    QString accessibilityLabel;
    double trailingPadding = 7;
};
[[nodiscard]] SourcesChip sourcesChip(const QList<MentionSource> &mentioned);
/// The command chip's tooltip.
[[nodiscard]] QString commandTooltip(SlashCommand command);

} // namespace ChipLogic

namespace SuggestionTextLogic {

/// The chooser's second header line for `query` and its number of rows.
[[nodiscard]] QString chooserSubtitle(const QString &query, int rowCount);
/// The palette's second header line.
[[nodiscard]] QString paletteSubtitle(const QString &query, int rowCount);
/// A chooser row's tooltip: "Add @name to this message", or the hint while unavailable.
[[nodiscard]] QString chooserTooltip(MentionSource source, const ComposerAvailability &availability);
[[nodiscard]] QString groupTitle(SlashSuggestion::Kind kind);
/// The badge word, upper case ("ACTION").
[[nodiscard]] QString badge(SlashSuggestion::Kind kind);

/// @brief One heading of the palette.
struct Group {
    SlashSuggestion::Kind kind;
    int count = 0;
    int firstIndex = 0; ///< position of its first row in the list
};
/// The kinds present, in kind order.
[[nodiscard]] QList<Group> groups(const QList<SlashSuggestion> &rows);

} // namespace SuggestionTextLogic

// The action row under an assistant answer: which buttons show, the Insert button's tooltip and
// text, the refine table, and the timing label's texts. Pure functions; the button models hold the
// little state there is.
#pragma once

#include "panel/answer/TasteFeedbackKind.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace AnswerActionsLogic {

/// What the row of one answer shows.
struct ActionRow {
    /// False while the answer streams: the buttons are transparent, ignore clicks and are hidden
    /// from accessibility, and the row keeps its minimum height.
    bool buttonsShown = true;
    /// The Insert button: only while a field is remembered.
    bool showsInsert = false;
    /// The refine menu: under the latest text answer, while the taste setting is on.
    bool showsRefine = false;
    /// The taste banner: under the latest text answer while the notice is due.
    bool showsTasteBanner = false;
};

/// The minimum height of the row, in points.
inline constexpr int rowMinimumHeight = 24;

/// Not live, no generated image, and the last turn.
[[nodiscard]] bool isLatestTextAnswer(bool live, bool hasGeneratedImage, bool isLastTurn);

[[nodiscard]] ActionRow actionRow(
    bool live, bool latestTextAnswer, bool tasteEnabled, bool hasInsertTarget, bool showsTasteNotice);

/// "Insert into “label” in App", or "Insert into the field you were typing in App".
[[nodiscard]] QString insertTooltip(const std::optional<QString> &label, const QString &appName);

/// The text Insert pastes: plain text of a Markdown answer, else the text itself.
[[nodiscard]] QString insertText(const QString &text, bool isMarkdown);

/// One refinement the menu offers.
struct RefineRow {
    TasteFeedbackLogic::Kind kind;
    QString menuTitle;
    QString displayText;
    QString prompt;
};

/// Simpler, Shorter, More detail, in menu order.
[[nodiscard]] const QList<RefineRow> &refineRows();

/// The request a refine choice sends: none for kinds the menu does not offer, or while an answer
/// streams (a refinement never interrupts a running answer).
[[nodiscard]] std::optional<RefineRow> refineRequest(TasteFeedbackLogic::Kind kind, bool isStreaming);

/// "2m 5s", "3.4s", "43s". Empty for a duration that is not finite or absurdly long.
[[nodiscard]] QString formatTurnDuration(double seconds);

/// "Thought for 3.4s · answered in 12s" / "Took 3.4s", or the compact "3.4s · 12s" / "3.4s"; none
/// without a thinking time.
[[nodiscard]] std::optional<QString> turnTimingSummary(
    std::optional<double> thinkingSeconds, std::optional<double> answerSeconds, bool compact);

/// The timing label's tooltip: the model's name, or "Quorvel".
[[nodiscard]] QString timingTooltip(const std::optional<QString> &modelName);

/// Which candidate of the timing label fits: the full text, the compact one, or nothing.
enum class TimingFit { full, compact, none };
[[nodiscard]] TimingFit timingFit(double fullWidth, double compactWidth, double availableWidth);

/// The pressed look of the small buttons: the label's scale and opacity.
[[nodiscard]] double pressedScale(bool pressed, bool reduceMotion, double scale);
[[nodiscard]] double pressedOpacity(bool pressed);

} // namespace AnswerActionsLogic

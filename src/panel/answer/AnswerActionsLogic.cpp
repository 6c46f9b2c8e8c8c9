/*
 * Decides which actions and timing texts accompany an answer, from plain values and without
 * keeping state. isLatestTextAnswer() yields a flag that actionRow() takes, and
 * turnTimingSummary() builds both the full and the compact text that timingFit() can choose
 * between by width.
 */
#include "panel/answer/AnswerActionsLogic.h"

#include "context/insert/FieldInserter.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace AnswerActionsLogic {

bool isLatestTextAnswer(bool live, bool hasGeneratedImage, bool isLastTurn)
{
    return !live && !hasGeneratedImage && isLastTurn;
}

ActionRow actionRow(bool live, bool latestTextAnswer, bool tasteEnabled, bool hasInsertTarget, bool showsTasteNotice)
{
    ActionRow row;
    // The flags are set independently: showsInsert follows the target alone, even while
    // buttonsShown is false.
    row.buttonsShown = !live;
    row.showsInsert = hasInsertTarget;
    row.showsRefine = latestTextAnswer && tasteEnabled;
    row.showsTasteBanner = latestTextAnswer && showsTasteNotice;
    return row;
}

QString insertTooltip(const std::optional<QString> &label, const QString &appName)
{
    if (label && !label->isEmpty())
        return u"Insert into “"_s + *label + u"” in "_s + appName;
    return u"Insert into the field you were typing in "_s + appName;
}

QString insertText(const QString &text, bool isMarkdown)
{
    return isMarkdown ? FieldInserter::plainTextFromMarkdown(text) : text;
}

const QList<RefineRow> &refineRows()
{
    using Kind = TasteFeedbackLogic::Kind;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<RefineRow> rows {
        { Kind::simpler, u"Simpler"_s, u"Simpler, please"_s,
            u"Explain that again in simpler words. Keep the same facts, numbers, and caveats; only make the "
            u"wording plainer."_s },
        { Kind::shorter, u"Shorter"_s, u"Shorter, please"_s,
            u"Make that shorter. Keep the conclusion and anything it depends on, including caveats."_s },
        { Kind::longer, u"More detail"_s, u"More detail, please"_s, u"Go into more detail on that."_s },
    };
    return rows;
}

std::optional<RefineRow> refineRequest(TasteFeedbackLogic::Kind kind, bool isStreaming)
{
    // Gives no request while an answer is streaming, nor for a kind that has no row.
    for (const RefineRow &row : refineRows()) {
        if (row.kind == kind)
            return isStreaming ? std::nullopt : std::optional<RefineRow>(row);
    }
    return std::nullopt;
}

QString formatTurnDuration(double seconds)
{
    // Finite and far below the integer range; anything else gets no text.
    if (!std::isfinite(seconds) || seconds > 1e9)
        return {};
    if (seconds >= 60) {
        // Drops the fraction rather than rounding, so the seconds part stays below 60: 125.7 gives
        // "2m 5s".
        const auto whole = static_cast<qint64>(std::trunc(seconds));
        return QString::number(whole / 60) + u"m "_s + QString::number(whole % 60) + u's';
    }
    // Short times keep one decimal, and a negative one shows as "0.0s"; from 10 seconds on they
    // are rounded, so 12.6 gives "13s".
    if (seconds < 10)
        return QString::asprintf("%.1fs", std::max(seconds, 0.0));
    return QString::number(static_cast<qint64>(std::round(seconds))) + u's';
}

std::optional<QString> turnTimingSummary(
    std::optional<double> thinkingSeconds, std::optional<double> answerSeconds, bool compact)
{
    if (!thinkingSeconds)
        return std::nullopt;
    const QString thought = formatTurnDuration(*thinkingSeconds);
    // An empty text means the duration cannot be shown. The whole summary is then dropped, as it
    // is below for the answer's time.
    if (thought.isEmpty())
        return std::nullopt;
    if (!answerSeconds)
        return compact ? thought : QString(u"Took "_s + thought);
    const QString answered = formatTurnDuration(*answerSeconds);
    if (answered.isEmpty())
        return std::nullopt;
    if (compact)
        return QString(thought + u" · "_s + answered);
    // With 3.2 and 12.6 seconds this reads "Thought for 3.2s · answered in 13s", and the compact
    // form above "3.2s · 13s".
    return QString(u"Thought for "_s + thought + u" · answered in "_s + answered);
}

QString timingTooltip(const std::optional<QString> &modelName)
{
    return modelName && !modelName->isEmpty() ? *modelName : u"Quorvel"_s;
}

TimingFit timingFit(double fullWidth, double compactWidth, double availableWidth)
{
    // Tries the wider text first, and an exact fit counts: widths of 120 and 60 in a space of 100
    // give compact.
    if (fullWidth <= availableWidth)
        return TimingFit::full;
    if (compactWidth <= availableWidth)
        return TimingFit::compact;
    return TimingFit::none;
}

double pressedScale(bool pressed, bool reduceMotion, double scale)
{
    // Reduced motion removes only the scaling; pressedOpacity() still dims the button, so a press
    // stays visible.
    return pressed && !reduceMotion ? scale : 1.0;
}

double pressedOpacity(bool pressed)
{
    return pressed ? 0.85 : 1.0;
}

} // namespace AnswerActionsLogic

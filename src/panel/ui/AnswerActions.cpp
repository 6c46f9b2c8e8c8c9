/*
 * Gives the QML action row its decisions by combining stored settings and live state with the
 * rules in AnswerActionsLogic. The refine menu makes a round trip: refineItems hands out each kind
 * as an integer, and refineAnswer takes that integer back, checks it against the rules and
 * resubmits through the view model. The object holds no state of its own, so QML has to call again
 * when an input changes.
 */
#include "AnswerActions.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/answer/AnswerActionsLogic.h"

#include "panel/ui/SpotlightPanel.h"

#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace AnswerActionsLogic;

namespace {

std::optional<double> seconds(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // An undefined or null from QML, or a value that does not convert to a number, counts as not
    // known, whereas a real 0 stays 0.
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return number;
}

} // namespace

AnswerActions::AnswerActions(QObject *parent)
    : QObject(parent)
{
}

AnswerActions *AnswerActions::create(QQmlEngine *, QJSEngine *)
{
    return new AnswerActions; // the engine owns it
}

int AnswerActions::rowMinimumHeight() const
{
    // The qualified name is needed: inside the class the bare one means this method. The same
    // holds for the other calls below that name the namespace.
    return AnswerActionsLogic::rowMinimumHeight;
}

QVariantMap AnswerActions::row(
    bool live, bool hasGeneratedImage, bool isLastTurn, bool hasInsertTarget, bool showsTasteNotice) const
{
    const bool latest = isLatestTextAnswer(live, hasGeneratedImage, isLastTurn);
    // The setting is read afresh on each call, but a change to it does not make QML call again by
    // itself.
    const bool tasteEnabled = Settings::shared().value(SettingsKeys::intelligenceTasteEnabled);
    const ActionRow shown = actionRow(live, latest, tasteEnabled, hasInsertTarget, showsTasteNotice);
    return {
        { u"buttonsShown"_s, shown.buttonsShown },
        { u"showsInsert"_s, shown.showsInsert },
        { u"showsRefine"_s, shown.showsRefine },
        { u"showsTasteBanner"_s, shown.showsTasteBanner },
    };
}

QVariantList AnswerActions::refineItems() const
{
    QVariantList items;
    for (const RefineRow &refine : refineRows()) {
        items.append(QVariantMap { { u"title"_s, refine.menuTitle }, { u"kind"_s, int(refine.kind) } });
    }
    return items;
}

void AnswerActions::refineAnswer(QObject *viewModel, int kind) const
{
    // The cast gives null for a null pointer as well as for an object of another type, and both
    // end the call quietly.
    auto *model = qobject_cast<SpotlightViewModel *>(viewModel);
    if (!model)
        return;
    const std::optional<RefineRow> request
        = refineRequest(static_cast<TasteFeedbackLogic::Kind>(kind), model->isStreaming());
    if (!request)
        return;
    // The submit call is given only the display text, so the reaction and the prompt are placed on
    // the model before it. The user's turn can then show the short text while the query holds the
    // full prompt.
    model->setPendingTasteReaction(static_cast<TasteFeedbackLogic::Kind>(kind));
    model->setQuery(request->prompt);
    model->submit(request->displayText, false);
}

void AnswerActions::openKeySettings() const
{
    // The panel stays while the settings window takes the keyboard.
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->setAllowsResignKeyWithoutDismiss(true);
    EventBus::shared().post(EventNames::openSettingsRequested);
    // A zero timer runs only once control is back in the event loop, so the section request is
    // posted after the open request and after this method has returned.
    QTimer::singleShot(0, [] { EventBus::shared().post(EventNames::settingsSectionRequested, QStringLiteral("ai")); });
}

QString AnswerActions::timingText(const QVariant &thinkingSeconds, const QVariant &answerSeconds, bool compact) const
{
    return turnTimingSummary(seconds(thinkingSeconds), seconds(answerSeconds), compact).value_or(QString());
}

QString AnswerActions::timingTooltip(const QString &modelName) const
{
    // An empty name is turned into an absent one, which leaves the fallback text to the rule.
    return AnswerActionsLogic::timingTooltip(modelName.isEmpty() ? std::nullopt : std::optional(modelName));
}

QString AnswerActions::timingFit(double fullWidth, double compactWidth, double availableWidth) const
{
    // The none case leaves the switch to share the last return, which also gives QML a valid word
    // for a value outside the enum.
    switch (AnswerActionsLogic::timingFit(fullWidth, compactWidth, availableWidth)) {
    case TimingFit::full:
        return u"full"_s;
    case TimingFit::compact:
        return u"compact"_s;
    case TimingFit::none:
        break;
    }
    return u"none"_s;
}

double AnswerActions::pressedScale(bool pressed, bool reduceMotion, double scale) const
{
    return AnswerActionsLogic::pressedScale(pressed, reduceMotion, scale);
}

double AnswerActions::pressedOpacity(bool pressed) const
{
    return AnswerActionsLogic::pressedOpacity(pressed);
}

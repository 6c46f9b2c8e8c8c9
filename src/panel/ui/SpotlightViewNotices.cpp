// The notices under the bar as the screens draw them: the notice slot and its hairline, each
// row's texts and states, the intent card, and what the dismiss buttons change.
#include "panel/ui/SpotlightView.h"

#include "conversation/SpotlightViewModel.h"
#include "panel/composer/BelowBarNoticeLogic.h"

using namespace Qt::StringLiterals;

namespace {

bool hasSecretWarning(const SpotlightViewModel *vm)
{
    return vm && !vm->screenSecretWarning().isEmpty();
}

} // namespace

bool SpotlightView::showsNoticeHairline() const
{
    return BelowBarNoticeLogic::showsNoticeHairline(
        SpotlightViewLogic::belowBarAffordance(inputs()), hasSecretWarning(m_viewModel));
}

QString SpotlightView::noticeSlot() const
{
    return SpotlightViewLogic::affordanceName(BelowBarNoticeLogic::noticeSlot(
        SpotlightViewLogic::belowBarAffordance(inputs()), hasSecretWarning(m_viewModel)));
}

QString SpotlightView::secretWarningText() const
{
    return m_viewModel ? m_viewModel->screenSecretWarning() : QString();
}

QVariantMap SpotlightView::recaptureNotice() const
{
    const auto t = BelowBarNoticeLogic::recaptureTexts(m_viewModel ? m_viewModel->screenContextAppName() : std::nullopt,
        m_viewModel && m_viewModel->isCapturingContext());
    return {
        { u"text"_s, t.text },
        { u"buttonTitle"_s, t.buttonTitle },
        { u"buttonTooltip"_s, t.buttonTooltip },
        { u"buttonSymbol"_s, t.buttonSymbol },
        { u"showsSpinner"_s, t.showsSpinner },
        { u"buttonEnabled"_s, t.buttonEnabled },
    };
}

QVariantMap SpotlightView::freshnessNotice() const
{
    const SpotlightViewInputs in = inputs();
    const bool canEnable = BelowBarNoticeLogic::canEnableWebSearch(in.autoModelEnabled, in.selectedModel);
    const QString label = BelowBarNoticeLogic::modelLabel(in.autoModelEnabled, in.selectedModel);
    const auto t = BelowBarNoticeLogic::freshnessTexts(label, canEnable);
    return {
        { u"canEnableWebSearch"_s, canEnable },
        { u"modelLabel"_s, label },
        { u"text"_s, t.text },
        { u"buttonTitle"_s, t.buttonTitle },
        { u"buttonTooltip"_s, t.buttonTooltip },
    };
}

QVariantMap SpotlightView::intentSuggestion() const
{
    if (!m_viewModel || !m_viewModel->detectedIntent())
        return {};
    const DetectedIntent &intent = *m_viewModel->detectedIntent();
    return {
        { u"sourceLine"_s, BelowBarNoticeLogic::intentSourceLine(intent.sourceApp, intent.detail) },
        { u"label"_s, intent.label },
        { u"actionTitle"_s, intent.actionTitle },
        { u"systemImage"_s, intent.systemImage },
        { u"reviewFirst"_s, intent.consequence == DetectedIntent::Consequence::reviewFirst },
        { u"actionTooltip"_s, BelowBarNoticeLogic::intentActionTooltip(intent.consequence, intent.actionTitle) },
    };
}

bool SpotlightView::showsIntentSuggestionCard() const
{
    const SpotlightViewInputs in = inputs();
    return BelowBarNoticeLogic::showsIntentSuggestionCard(
        in.isInChatMode, SpotlightViewLogic::belowBarAffordance(in), in.hasDetectedIntent);
}

QString SpotlightView::dismissTooltip() const
{
    return BelowBarNoticeLogic::dismissTooltip();
}

void SpotlightView::dismissNotice(const QString &notice)
{
    if (!m_viewModel)
        return;
    if (notice == u"intentSuggestion")
        m_viewModel->withdrawDetectedIntent();
    else if (notice == u"recapture")
        m_viewModel->setScreenContextFailed(false);
    else if (notice == u"freshnessWarning")
        m_viewModel->setFreshnessNudgeDismissed(true);
    else if (notice == u"secretWarning")
        m_viewModel->clearScreenSecretWarning();
}

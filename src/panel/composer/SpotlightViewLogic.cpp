#include "panel/composer/SpotlightViewLogic.h"

#include "panel/composer/AttachmentStripLogic.h"
#include "panel/composer/ComposerControlsLogic.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SpotlightViewLogic {

namespace {

using S = SpotlightBodySection;

/// Trims spaces and tabs only: a line break keeps the query "not empty".
bool isBlankIgnoringSpacesAndTabs(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

/// The review flow in front, in the order both section choices give them.
std::optional<SpotlightBodySection> flowSection(const SpotlightViewInputs &in)
{
    if (in.noteFlow)
        return S::note;
    if (in.folderDeleteFlow)
        return S::folderDelete;
    if (in.vaultCreateFlow)
        return S::vaultCreate;
    if (in.calendarDeleteFlow)
        return S::calendarDelete;
    if (in.memoryChangeFlow)
        return S::memoryChange;
    if (in.repoFlow)
        return S::repo;
    if (in.slackPostFlow)
        return S::slack;
    return std::nullopt;
}

} // namespace

bool isConversationVisible(const SpotlightViewInputs &in)
{
    return in.hasConversationContent || in.isStreaming || in.hasStreamingText;
}

std::optional<SpotlightBodySection> currentBodySection(const SpotlightViewInputs &in)
{
    if (in.slashSuggestionCount > 0)
        return S::skills;
    if (in.showingRelease)
        return S::release;
    if (in.showingProjects)
        return S::projects;
    if (const auto flow = flowSection(in))
        return flow;
    if (in.showingHistory)
        return S::history;
    if (in.showingClipboard)
        return S::clipboard;
    if (in.showingActions)
        return S::actions;
    if (!isConversationVisible(in))
        return std::nullopt;
    if (in.isStreaming && !in.hasConversationContent)
        return std::nullopt;
    return S::response;
}

bool webSearchCovered(const SpotlightViewInputs &in)
{
    return ToolButtonLogic::webSearchCovered(in.autoModelEnabled, in.selectedModel, in.webSearchEnabled);
}

std::optional<BelowBarAffordance> belowBarAffordance(const SpotlightViewInputs &in)
{
    using A = BelowBarAffordance;
    if (currentBodySection(in))
        return std::nullopt;
    if (in.applicationSuggestionCount > 0 || in.attachedDocumentCount > 0 || in.loadingDocumentCount >= 1)
        return std::nullopt;
    if (in.hasScreenSecretWarning)
        return A::secretWarning;
    if (in.screenContextFailed)
        return A::recapture;
    if (in.intentDetectionEnabled && in.hasDetectedIntent && isBlankIgnoringSpacesAndTabs(in.query))
        return A::intentSuggestion;
    if (!webSearchCovered(in) && !in.freshnessNudgeDismissed && asksForFreshInfo(in.query.toLower()))
        return A::freshnessWarning;
    if (in.isInChatMode)
        return std::nullopt;
    if (in.screenContextCaptured)
        return A::capturedContext;
    if (in.contextStripDismissed)
        return std::nullopt;
    if (in.contextChipCount > 1)
        return A::capturedContext;
    return std::nullopt;
}

QString affordanceName(std::optional<BelowBarAffordance> affordance)
{
    if (!affordance)
        return {};
    using A = BelowBarAffordance;
    switch (*affordance) {
    case A::secretWarning:
        return u"secretWarning"_s;
    case A::recapture:
        return u"recapture"_s;
    case A::intentSuggestion:
        return u"intentSuggestion"_s;
    case A::freshnessWarning:
        return u"freshnessWarning"_s;
    case A::capturedContext:
        return u"capturedContext"_s;
    }
    return {};
}

QString headerTitle(const SpotlightViewInputs &in)
{
    if (!in.conversationTitle.isEmpty())
        return in.conversationTitle;
    return in.recentPromptTitle.isEmpty() ? u"New conversation"_s : in.recentPromptTitle;
}

bool isWaiting(const SpotlightViewInputs &in)
{
    return in.isStreaming && !in.hasConversationContent;
}

bool showsDragHandle(const SpotlightViewInputs &in)
{
    return in.messageBody.isEmpty() && !isWaiting(in) && !in.isRecording && !in.isTranscribing;
}

bool isAwaitingFirstText(const SpotlightViewInputs &in)
{
    return in.isStreaming && !in.hasStreamingText;
}

AssistantActivity currentStatus(const SpotlightViewInputs &in)
{
    return AnswerAreaLogic::currentStatus(in.isGeneratingImage, in.activeToolStatus, in.isSearchingWeb);
}

bool coversPanelCard(SpotlightBodySection section)
{
    switch (section) {
    case S::note:
    case S::folderDelete:
    case S::vaultCreate:
    case S::calendarDelete:
    case S::memoryChange:
    case S::slack:
        return true;
    default:
        return false;
    }
}

double sectionHeight(SpotlightBodySection section, const SpotlightViewInputs &in, double measuredResponseHeight,
    bool hasProgressActivity, double suggestionPanelHeight)
{
    if (hasProgressActivity)
        return 56;
    switch (section) {
    case S::note:
    case S::folderDelete:
    case S::vaultCreate:
    case S::calendarDelete:
    case S::memoryChange:
    case S::slack:
        return 300;
    case S::projects:
    case S::repo:
    case S::history:
    case S::clipboard:
    case S::actions:
    case S::release:
        return 360;
    case S::response: {
        const double h = std::min(maxResponseHeight, std::max(measuredResponseHeight, 64.0));
        return isAwaitingFirstText(in) ? std::max(h, 120.0) : h;
    }
    case S::skills:
        break;
    }
    return suggestionPanelHeight;
}

double applicationPanelHeight(int count)
{
    return std::min(60.0 * count + 24, 372.0);
}

namespace {

ContentHeight compactContentHeight(const SpotlightViewInputs &in, const HeightInputs &h)
{
    using A = BelowBarAffordance;
    // The attachment strip sits under the bar, above any section: its hairline and its 30 points.
    const bool strip = AttachmentStripLogic::showsAttachmentStrip(
        currentBodySection(in), in.attachedDocumentCount, in.loadingDocumentCount);
    const double base = h.measuredSearchBarHeight + rootMargin + (strip ? 1 + attachmentStripHeight : 0);
    if (in.applicationSuggestionCount >= 1)
        return ContentHeight { base + 10 + applicationPanelHeight(in.applicationSuggestionCount), false };
    if (const auto section = currentBodySection(in)) {
        return ContentHeight { base + 1
                + sectionHeight(
                    *section, in, h.measuredResponseHeight, h.sectionHasProgressActivity, h.suggestionPanelHeight),
            true };
    }
    const auto affordance = belowBarAffordance(in);
    if (!affordance)
        return ContentHeight { base, true };
    switch (*affordance) {
    case A::secretWarning:
    case A::freshnessWarning:
        return ContentHeight { base + 1 + 58, true };
    case A::recapture:
        return ContentHeight { base + 1 + 40, true };
    case A::intentSuggestion:
        return ContentHeight { base + 10 + 52, true };
    case A::capturedContext: {
        const bool showsStrip = !in.contextStripDismissed && in.contextChipCount > 1;
        return ContentHeight { base + 1 + (showsStrip ? 36 : 32), true };
    }
    }
    return ContentHeight { base, true };
}

} // namespace

std::optional<ContentHeight> contentHeight(const SpotlightViewInputs &in, const HeightInputs &h)
{
    if (in.isInChatMode || h.isManuallyResizing)
        return std::nullopt;
    ContentHeight height = compactContentHeight(in, h);
    height.height = std::max(height.height, h.alertHeight + rootMargin);
    return height;
}

bool delaysApplicationReport(int oldCount, int newCount, const SpotlightViewInputs &in)
{
    return newCount < oldCount && !in.hasConversationContent && !currentBodySection(in);
}

std::optional<double> updatedSearchBarHeight(double stored, double measured)
{
    const double h = std::max(measured, defaultSearchBarHeight);
    if (std::abs(h - stored) < 1)
        return std::nullopt;
    return h;
}

void clampSuggestionHighlight(SuggestionHighlight &highlight, int count)
{
    highlight.index = count >= 1 ? std::min(count - 1, highlight.index) : 0;
    highlight.source = SuggestionHighlight::Source::keyboard;
    highlight.lastPointerLocation.reset();
}

QueryReaction queryChanged(const QString &newQuery, int applicationSuggestionCount, bool hasDetectedIntent)
{
    return { applicationSuggestionCount > 0, !newQuery.isEmpty() && hasDetectedIntent };
}

std::optional<SpotlightBodySection> chatModeSection(const SpotlightViewInputs &in)
{
    if (in.showingRelease)
        return S::release;
    if (in.showingHistory)
        return S::history;
    if (in.showingClipboard)
        return S::clipboard;
    if (in.showingProjects)
        return S::projects;
    return flowSection(in);
}

bool borderBeamActive(const SpotlightViewInputs &in, bool isPanelVisible)
{
    if (!isPanelVisible || !in.isStreaming)
        return false;
    const auto kind = currentStatus(in).kind;
    return kind == AssistantActivity::Case::thinking || kind == AssistantActivity::Case::creatingImage;
}

} // namespace SpotlightViewLogic

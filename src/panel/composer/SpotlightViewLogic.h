// The root view's choices: what shows under the bar, the one notice below it, the section heights
// and the content height reported to the shell, and the small predicates the bar reads. The view
// model's state comes in as plain values so the rules stand on their own.
#pragma once

#include "models/AIModel.h"
#include "panel/markdown/AnswerAreaLogic.h"

#include <QString>

#include <optional>

/// @brief What shows under the composer bar.
enum class SpotlightBodySection {
    skills,
    projects,
    note,
    folderDelete,
    vaultCreate,
    calendarDelete,
    memoryChange,
    repo,
    slack,
    history,
    clipboard,
    actions,
    release,
    response,
};

/// @brief The single notice or suggestion under the bar.
enum class BelowBarAffordance { secretWarning, recapture, intentSuggestion, freshnessWarning, capturedContext };

/// @brief The view-model state and view readings the root view's rules read.
struct SpotlightViewInputs {
    // Running request and conversation.
    bool hasConversationContent = false; ///< turns not empty, else hasStreamingText
    bool isStreaming = false;
    bool hasStreamingText = false;
    bool isInChatMode = false;
    bool isGeneratingImage = false;
    bool isSearchingWeb = false;
    std::optional<QString> activeToolStatus;
    QString recentPromptTitle;
    /// The conversation's title as History lists it (from its first request); empty before one.
    QString conversationTitle;

    // Screens and review flows (a flow counts while its state is present).
    bool showingRelease = false;
    bool showingProjects = false;
    bool showingHistory = false;
    bool showingClipboard = false;
    bool showingActions = false;
    bool noteFlow = false;
    bool folderDeleteFlow = false;
    bool vaultCreateFlow = false;
    bool calendarDeleteFlow = false;
    bool memoryChangeFlow = false;
    bool repoFlow = false;
    bool slackPostFlow = false;

    // Documents and screen context.
    int attachedDocumentCount = 0;
    int loadingDocumentCount = 0;
    bool hasScreenSecretWarning = false;
    bool screenContextFailed = false;
    bool screenContextCaptured = false;
    bool hasDetectedIntent = false;
    bool freshnessNudgeDismissed = false;
    bool contextStripDismissed = false;
    int contextChipCount = 0; ///< chips of the captured-context indicator

    // Model choice.
    bool autoModelEnabled = true;
    AIModel selectedModel = AIModel::claudeSonnet55;
    bool webSearchEnabled = true;

    // The composer.
    QString query;
    QString messageBody;
    int slashSuggestionCount = 0;
    int applicationSuggestionCount = 0;
    bool intentDetectionEnabled = true;
    bool isRecording = false;
    bool isTranscribing = false;
};

/// @brief A height report for the shell.
struct ContentHeight {
    double height = 0;
    bool animated = true;
    friend bool operator==(const ContentHeight &, const ContentHeight &) = default;
};

/// @brief The highlight of the open suggestion list.
struct SuggestionHighlight {
    enum class Source { keyboard, pointer };
    int index = 0;
    Source source = Source::keyboard;
    std::optional<std::pair<double, double>> lastPointerLocation;
    friend bool operator==(const SuggestionHighlight &, const SuggestionHighlight &) = default;
};

namespace SpotlightViewLogic {

inline constexpr double maxResponseHeight = 420;
inline constexpr double defaultSearchBarHeight = 50;
inline constexpr double rootMargin = 96;
/// The attachment strip's row under the bar (its hairline comes on top).
inline constexpr double attachmentStripHeight = 30;

[[nodiscard]] bool isConversationVisible(const SpotlightViewInputs &in);
[[nodiscard]] std::optional<SpotlightBodySection> currentBodySection(const SpotlightViewInputs &in);
[[nodiscard]] bool webSearchCovered(const SpotlightViewInputs &in);
[[nodiscard]] std::optional<BelowBarAffordance> belowBarAffordance(const SpotlightViewInputs &in);
/// The case name ("secretWarning", …), or "" for none.
[[nodiscard]] QString affordanceName(std::optional<BelowBarAffordance> affordance);
/// The conversation's title by History's rule, else the prompt being sent, else "New conversation".
[[nodiscard]] QString headerTitle(const SpotlightViewInputs &in);
/// A request runs and nothing of it is on screen yet.
[[nodiscard]] bool isWaiting(const SpotlightViewInputs &in);
/// The empty-field drag handle shows: empty body, not waiting, not dictating.
[[nodiscard]] bool showsDragHandle(const SpotlightViewInputs &in);

/// A turn runs but no answer text has arrived.
[[nodiscard]] bool isAwaitingFirstText(const SpotlightViewInputs &in);
[[nodiscard]] AssistantActivity currentStatus(const SpotlightViewInputs &in);
/// The review and confirmation cards drawn over the panel's card rather than in its column.
[[nodiscard]] bool coversPanelCard(SpotlightBodySection section);
/// The height of an open section. `hasProgressActivity`: the section's flow shows its progress
/// row; `suggestionPanelHeight`: the height of the suggestion panel (for skills).
[[nodiscard]] double sectionHeight(SpotlightBodySection section, const SpotlightViewInputs &in,
    double measuredResponseHeight, bool hasProgressActivity, double suggestionPanelHeight);

/// @brief What the content-height report reads besides the inputs.
struct HeightInputs {
    double measuredSearchBarHeight = defaultSearchBarHeight;
    double measuredResponseHeight = 0;
    bool isManuallyResizing = false;
    bool sectionHasProgressActivity = false;
    double suggestionPanelHeight = 0;
    /// The height of the alert card on screen (0 without one): the panel grows to hold it.
    double alertHeight = 0;
};
/// The compact panel's content height; none in chat mode or while the user resizes by hand.
[[nodiscard]] std::optional<ContentHeight> contentHeight(const SpotlightViewInputs &in, const HeightInputs &h);
/// Height of the floating list of n application suggestions.
[[nodiscard]] double applicationPanelHeight(int count);
/// Whether a shrinking application list waits 0.24 s before its report.
[[nodiscard]] bool delaysApplicationReport(int oldCount, int newCount, const SpotlightViewInputs &in);
/// The measured bar height to store, or none when the change is under a point (no new report).
[[nodiscard]] std::optional<double> updatedSearchBarHeight(double stored, double measured);

/// Keeps the highlight inside a list of `count` rows and hands it back to the keyboard.
void clampSuggestionHighlight(SuggestionHighlight &highlight, int count);

/// @brief What a change of the query does.
struct QueryReaction {
    bool resetsHighlight = false; ///< application suggestions show: back to the first row, keyboard
    bool withdrawsIntent = false; ///< typing withdraws a detected intent
    friend bool operator==(const QueryReaction &, const QueryReaction &) = default;
};
[[nodiscard]] QueryReaction queryChanged(
    const QString &newQuery, int applicationSuggestionCount, bool hasDetectedIntent);

/// What row 2 of the chat-mode column shows (none: the transcript). Its own precedence: actions
/// have no place there.
[[nodiscard]] std::optional<SpotlightBodySection> chatModeSection(const SpotlightViewInputs &in);

/// The border beam runs while the panel is visible, a request streams and the assistant thinks
/// or creates an image.
[[nodiscard]] bool borderBeamActive(const SpotlightViewInputs &in, bool isPanelVisible);

} // namespace SpotlightViewLogic

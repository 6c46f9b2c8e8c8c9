// The answer area's rules: its height between a floor and a ceiling, when a measured height is
// reported, the follow-the-bottom scrolling, and what the assistant is shown doing.
#pragma once

#include <QString>

#include <optional>

/// @brief What the assistant is doing while a request runs.
struct AssistantActivity {
    enum class Case { usingTool, thinking, searchingWeb, creatingImage };
    Case kind = Case::thinking;
    QString toolStatus; ///< usingTool: the tool's status text
    friend bool operator==(const AssistantActivity &, const AssistantActivity &) = default;
};

/// @brief Follow-the-bottom state of the conversation list.
struct ConversationScrollState {
    /// @brief The scroll view's geometry, in points.
    struct Geometry {
        double contentHeight = 0;
        double viewportHeight = 0;
        double offset = 0;
        double bottomInset = 0;
        friend bool operator==(const Geometry &, const Geometry &) = default;
    };
    enum class Phase { idle, tracking, interacting, decelerating, animating };

    bool isFollowing = true;
    bool isUserScrolling = false;
};

namespace AnswerAreaLogic {

inline constexpr double minResponseHeight = 64;
inline constexpr double maxResponseHeight = 420;
/// Within this distance of the bottom a drag resumes following.
inline constexpr double followThreshold = 80;

/// The area's height for a measured content height: never below 64, never above 420.
double clampedResponseHeight(double measured);
/// Whether a newly measured height is stored and reported: it must differ by a point or more, raw and
/// clamped.
bool acceptsMeasuredHeight(double stored, double measured);

/// The number of turns changed. Returns whether to scroll to the bottom (on the next main-queue turn,
/// if still following then).
bool turnCountChanged(ConversationScrollState &state, bool lastTurnIsUser);
void scrollPhaseChanged(ConversationScrollState &state, ConversationScrollState::Phase phase);
/// The scroll geometry changed. Returns whether to scroll to the bottom now.
bool scrollGeometryChanged(ConversationScrollState &state, const ConversationScrollState::Geometry &old,
    const ConversationScrollState::Geometry &now);

/// The activity shown: an image first, then a running tool, then a web search, else thinking.
AssistantActivity currentStatus(
    bool isGeneratingImage, const std::optional<QString> &activeToolStatus, bool isSearchingWeb);
/// Whether the live turn shows its own activity label (not "thinking" once text has arrived).
bool liveTurnShowsActivity(const AssistantActivity &activity, bool hasText);

} // namespace AnswerAreaLogic

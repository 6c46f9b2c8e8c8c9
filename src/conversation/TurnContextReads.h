// The three context reads of a turn (screen, memory with the vault, document passages), what decides
// how they run, and the screenshot a layout turn sends.
#pragma once

#include "conversation/TurnPorts.h"

#include "models/ConversationMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class Clock;

namespace TurnContextReads {

/// How long the turn waits for the screen read.
inline constexpr std::chrono::seconds screenBudget { 8 };
/// Characters of the previous user message the memory read is given.
inline constexpr qsizetype previousExcerptCharacters = 600;
inline constexpr int vaultBudget = 6000;
inline constexpr int forcedVaultBudget = 12000;
/// The longer side a layout screenshot is scaled down to.
inline constexpr int layoutScreenshotSide = 1024;

/// What the reads found, and when each ended on the turn's clock.
struct Results {
    std::optional<CapturedContext> screen;
    MemoryTurnRead memory;
    std::optional<QString> passages;
    std::chrono::nanoseconds screenEndedAt {};
    std::chrono::nanoseconds memoryEndedAt {};
    std::chrono::nanoseconds documentsEndedAt {};
};

/// What the reads of one turn are asked for.
struct Plan {
    QString modelText;
    bool isCompose = false;
    std::optional<QString> previousUserExcerpt;
    /// The memory read waits for the screen read (its recall query needs the page title).
    bool memoryWaitsForScreen = false;
    bool vaultRecall = false;
    bool vaultForced = false;
    /// The conversation's long documents, those attached now included.
    QStringList documentIDs;
    /// The long documents attached with this request.
    QSet<QString> freshDocumentIDs;
};

/// Whether the memory read waits for the screen: never when recall is forced; when the request
/// points at something ("this", "that", "here", ...); else only for a compose request with fewer
/// than two significant terms.
[[nodiscard]] bool memoryWaitsForScreen(
    const TurnMemorySource &memory, const QString &modelText, bool isCompose, bool vaultForced);

/// Whether vault recall runs: a connected vault, and either forced or switched on with more than
/// one search term.
[[nodiscard]] bool vaultRecallRuns(
    const TurnMemorySource &memory, const QString &modelText, bool forced, bool recallEnabled);

/// The last 600 characters of the last user message, without injected context; none without one.
[[nodiscard]] std::optional<QString> previousUserExcerpt(
    const QList<AnthropicClient::Message> &messages, const TurnMemorySource &memory);

/// The memory request the plan makes, with the page title when the read waited for the screen.
[[nodiscard]] MemoryRecallRequest memoryRequest(const Plan &plan, const std::optional<CapturedContext> &screen);

/// Runs the three reads together as children of the turn; a screen read past its budget counts as
/// none. Cancelled with `stop`.
[[nodiscard]] QCoro::Task<std::shared_ptr<Results>> read(Plan plan, TurnScreenSource *screen, TurnMemorySource *memory,
    TurnDocumentSource *documents, Clock *clock, std::stop_token stop);

/// The screenshot of a layout turn: scaled to 1024 pixels on its longer side and re-encoded as a
/// JPEG (quality 0.85) when it is larger, else unchanged (also when it does not decode). Runs off
/// the main thread.
[[nodiscard]] QCoro::Task<AnthropicClient::InlineImage> layoutScreenshot(AnthropicClient::InlineImage image);

} // namespace TurnContextReads

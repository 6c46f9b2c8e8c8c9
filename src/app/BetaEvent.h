// The coarse usage events of the opt-in beta measurement and their stored records.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include "onboarding/BetaJob.h"

#include <optional>

/// The service an action went to (the words of the action ledger's services).
enum class ActionRecordService { slack, github, notes, tasks, email, linear };
/// The kind of a context chip the user corrected.
enum class ContextChipKind { window, project, slack, github, notes, linear };

[[nodiscard]] QString betaWord(BetaJob job);
[[nodiscard]] QString betaWord(ActionRecordService service);
[[nodiscard]] QString betaWord(ContextChipKind kind);

/// @brief One event as reported: its name and its text properties. Only counts and fixed words.
struct BetaEvent {
    enum class PayAnswer { yes, maybe, no };
    [[nodiscard]] static QString word(PayAnswer answer);
    [[nodiscard]] static std::optional<PayAnswer> payAnswer(const QString &word);

    [[nodiscard]] static BetaEvent sessionStarted(bool assisted);
    [[nodiscard]] static BetaEvent workflowCompleted(BetaJob job, int sources, bool corrected);
    [[nodiscard]] static BetaEvent workflowAbandoned(std::optional<BetaJob> job, ActionRecordService service);
    [[nodiscard]] static BetaEvent contextCorrected(ContextChipKind kind);
    [[nodiscard]] static BetaEvent actionFailed(ActionRecordService service);
    [[nodiscard]] static BetaEvent willingnessToPay(PayAnswer answer);

    QString name;
    QMap<QString, QString> properties;
};

/// @brief One recorded event: a line of "beta-events.jsonl".
struct BetaEventRecord {
    QString name;
    QMap<QString, QString> properties;
    QDateTime at; ///< whole seconds, UTC
    int day = 0;

    friend bool operator==(const BetaEventRecord &, const BetaEventRecord &) = default;

    /// The compact line without its line feed: keys sorted, "at" as ISO-8601 UTC with whole seconds.
    [[nodiscard]] QByteArray toJsonLine() const;
    /// Reads a line; nothing unless all four keys are present and well typed.
    [[nodiscard]] static std::optional<BetaEventRecord> fromJsonLine(QByteArrayView line);
};

// The onboarding's vocabularies (tasks, work sources, steps) and every text and rule its screens
// derive from the view's state. Pure functions over plain values.
#pragma once

#include "onboarding/BetaJob.h"
#include "platform/permissions/PermissionProbes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// A work source a task draws on.
enum class BetaService { slack, notes, github };

namespace OnboardingLogic {

/// @brief The fixed attributes of one task.
struct JobInfo {
    BetaJob job;
    QString rawValue;
    QString title;
    QString detail;
    QString icon;
    QList<BetaService> services;
    BetaService primaryService;
    QString promptTitle;
    QString prompt;
};

/// @brief The fixed attributes of one work source.
struct ServiceInfo {
    BetaService service;
    QString rawValue;
    QString displayName;
    QString settingsCard;
    QString logo;
    QString description;
};

enum class StepKind { meet, job, setup, tryIt };

struct Step {
    StepKind kind;
    QString railTitle;
    QString railDetail;
};

/// @brief A ready-made prompt of the try-it step.
struct StarterCard {
    QString title;
    QString prompt;
    QString icon;
};

/// Whether a source counts as connected now.
using Connected = std::function<bool(BetaService)>;

/// The three tasks in declaration order.
[[nodiscard]] const QList<JobInfo> &jobs();
[[nodiscard]] const JobInfo &job(BetaJob job);
[[nodiscard]] std::optional<BetaJob> jobFromRaw(const QString &raw);
[[nodiscard]] const QList<ServiceInfo> &services();
[[nodiscard]] const ServiceInfo &service(BetaService service);
[[nodiscard]] std::optional<BetaService> serviceFromRaw(const QString &raw);

[[nodiscard]] const QList<Step> &steps();
[[nodiscard]] inline int lastStep() { return int(steps().size()) - 1; }
/// The step index kept inside the list.
[[nodiscard]] int clampStep(int step);
/// "SETUP 1 OF 4".
[[nodiscard]] QString headerText(int step);
/// "Step 1 of 4".
[[nodiscard]] QString progressValue(int step);
/// The primary button's label: what comes next.
[[nodiscard]] QString primaryLabel(int step);

inline const QString screenPrompt = QStringLiteral("Summarize what\u2019s on my screen");
[[nodiscard]] const QList<StarterCard> &screenPrompts();

/// The primary service of the selected task is connected: the try-it step's task form.
[[nodiscard]] bool usesTaskForm(std::optional<BetaJob> selected, const Connected &connected);
/// The prompt of the last step's primary button: the task's own prompt only when its primary
/// service is connected, else the screen prompt.
[[nodiscard]] QString starterPrompt(std::optional<BetaJob> selected, const Connected &connected);
/// How many of the selected task's sources are connected; 0 without a task.
[[nodiscard]] int connectedServiceCount(std::optional<BetaJob> selected, const Connected &connected);

/// The set-up step's permission line (accessibility and capture only).
[[nodiscard]] QString screenAccessLine(const PermissionSnapshot &snapshot);
/// The set-up step's sources line for a chosen task.
[[nodiscard]] QString sourcesLine(BetaJob selected, const Connected &connected);
/// The try-it step's screen form body.
[[nodiscard]] QString screenFormBody(const PermissionSnapshot &snapshot);
/// The try-it step's link back to set-up: "Connect Slack to try “…”".
[[nodiscard]] QString connectLinkText(BetaJob selected);

inline constexpr int minutesPerRun = 3;
inline constexpr int minWeeklyRuns = 1;
inline constexpr int maxWeeklyRuns = 20;
inline constexpr int defaultWeeklyRuns = 5;
/// "~15 min / week".
[[nodiscard]] QString savingTotal(int weeklyRuns);
/// "If this saves 3 minutes, 5 times a week".
[[nodiscard]] QString stepperLabel(int weeklyRuns);

/// The keycaps of a stored shortcut: one word per modifier (Ctrl, Alt, Shift, Super), then the key.
[[nodiscard]] QStringList keycapTexts(quint32 keyCode, quint32 modifiers);

// The permission window and checklist.

/// "ALL ACCESS READY" or "2 OF 3 READY".
[[nodiscard]] QString readinessCaption(const PermissionSnapshot &snapshot);
[[nodiscard]] QString permissionTitle(const PermissionSnapshot &snapshot);
[[nodiscard]] QString permissionPrimaryLabel(const PermissionSnapshot &snapshot);
/// The microphone row's sentence, ending with the dictation hold key's label.
[[nodiscard]] QString microphoneDetail(const QString &storedDictationHotkey);

} // namespace OnboardingLogic

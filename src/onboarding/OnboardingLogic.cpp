/*
 * Holds the onboarding's tables (tasks, services, steps and starter prompts) and builds its texts
 * from them. A task names a primary service and the services it draws on; the `connected` callback
 * then decides between the task's own prompt and the general screen prompt. The tables are built
 * on first use and handed out by reference, and the enum lookups use the enum value as a row
 * number. Step numbers and weekly runs are clamped before use, so out-of-range input still gives a
 * text.
 */
#include "onboarding/OnboardingLogic.h"

#include "panel/composer/SearchBarLogic.h"
#include "settings/ShortcutDisplay.h"

#include <QtCore/QStringBuilder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OnboardingLogic {

const QList<JobInfo> &jobs()
{
    // Rows must stay in the order of BetaJob, since `job` uses the enum value as the index:
    // resumeProject is 2 and reads the third row. Each primary service is also listed among the
    // row's services, so the count in `sourcesLine` includes it.
    static const QList<JobInfo> table {
        { BetaJob::replyWithContext, u"replyWithContext"_s, u"Answer a Slack thread"_s,
            u"Someone asks a question you have to go and check the notes and the repo to answer."_s,
            u"bubble.left.and.text.bubble.right"_s, { BetaService::slack, BetaService::notes, BetaService::github },
            BetaService::slack, u"Draft a reply from Slack, notes and GitHub"_s,
            u"Find the most recent question in Slack I haven't answered, check my notes and open pull requests for "
            "the context, and draft a reply."_s },
        { BetaJob::captureCommitment, u"captureCommitment"_s, u"Capture something I promised"_s,
            u"You say you'll do something in a thread, and it needs to survive the thread."_s, u"checkmark.circle"_s,
            { BetaService::slack, BetaService::notes }, BetaService::slack, u"Capture a commitment with its source"_s,
            u"Look through my recent Slack messages for something I said I'd do, and capture it as a to-do with a "
            "link back to the thread."_s },
        { BetaJob::resumeProject, u"resumeProject"_s, u"Pick a project back up"_s,
            u"You come back to a project and have to reconstruct where you left off."_s,
            u"arrow.trianglehead.counterclockwise"_s, { BetaService::notes, BetaService::github }, BetaService::notes,
            u"Rebuild where you left off"_s,
            u"Where did I leave off on my current project? Use my notes and my open pull requests \u2014 decisions "
            "made, questions still open, and the next thing to do."_s },
    };
    return table;
}

const JobInfo &job(BetaJob job)
{
    // No search and no fallback: a BetaJob value without its row would index past the table. The
    // reference stays valid because the table is static.
    return jobs()[int(job)];
}

// The match is exact, case included, so "replywithcontext" gives nothing.
std::optional<BetaJob> jobFromRaw(const QString &raw)
{
    for (const JobInfo &info : jobs()) {
        if (info.rawValue == raw)
            return info.job;
    }
    return std::nullopt;
}

const QList<ServiceInfo> &services()
{
    // Rows must follow the order of BetaService's values, as `service` indexes by them.
    static const QList<ServiceInfo> table {
        { BetaService::slack, u"slack"_s, u"Slack"_s, u"integration-slack"_s, u"SlackLogo"_s,
            u"Read the thread and post your reply, as you"_s },
        { BetaService::notes, u"notes"_s, u"Obsidian"_s, u"vault"_s, u"ObsidianLogo"_s,
            u"Recall the project's decisions, and save new ones"_s },
        { BetaService::github, u"github"_s, u"GitHub"_s, u"integration-github"_s, u"GitHubLogo"_s,
            u"See what's open, merged, and blocking"_s },
    };
    return table;
}

const ServiceInfo &service(BetaService service)
{
    return services()[int(service)];
}

std::optional<BetaService> serviceFromRaw(const QString &raw)
{
    for (const ServiceInfo &info : services()) {
        if (info.rawValue == raw)
            return info.service;
    }
    return std::nullopt;
}

const QList<Step> &steps()
{
    // A step number is a position in this table. `primaryLabel` keeps a separate list in the same
    // order, so a step added here needs a label there.
    static const QList<Step> table {
        { StepKind::meet, u"Welcome"_s, u"See the value"_s },
        { StepKind::job, u"Choose a task"_s, u"Make it relevant"_s },
        { StepKind::setup, u"Get ready"_s, u"Only what helps"_s },
        { StepKind::tryIt, u"Try it"_s, u"One real answer"_s },
    };
    return table;
}

int clampStep(int step)
{
    // For example, -1 becomes 0, and a step past the end becomes `lastStep()`.
    return std::clamp(step, 0, lastStep());
}

QString headerText(int step)
{
    // Steps count from 0 but are shown from 1: step 0 reads "SETUP 1 OF 4".
    return u"SETUP "_s % QString::number(clampStep(step) + 1) % u" OF "_s % QString::number(steps().size());
}

QString progressValue(int step)
{
    return u"Step "_s % QString::number(clampStep(step) + 1) % u" of "_s % QString::number(steps().size());
}

QString primaryLabel(int step)
{
    // Each label names what pressing the button leads to, not the current step: step 0, "Welcome",
    // shows "Choose a task".
    static const QStringList labels { u"Choose a task"_s, u"Set up"_s, u"Try it"_s, u"Try in Quorvel"_s };
    return labels[clampStep(step)];
}

const QList<StarterCard> &screenPrompts()
{
    // The first card carries the same prompt that `starterPrompt` falls back to.
    static const QList<StarterCard> table {
        { u"Get the short version"_s, screenPrompt, u"text.alignleft"_s },
        { u"Pull out what to do next"_s, u"What are the action items here?"_s, u"checklist"_s },
        { u"Make it understandable"_s, u"Explain this in plain English"_s, u"quote.bubble"_s },
    };
    return table;
}

bool usesTaskForm(std::optional<BetaJob> selected, const Connected &connected)
{
    // The order matters: the task is dereferenced and the callback called only after both are
    // known to be set. Only the primary service decides; the others may be missing.
    return selected && connected && connected(job(*selected).primaryService);
}

QString starterPrompt(std::optional<BetaJob> selected, const Connected &connected)
{
    // Going through `usesTaskForm` keeps the prompt in step with the form shown, and guarantees a
    // task is set where it is dereferenced.
    return usesTaskForm(selected, connected) ? job(*selected).prompt : screenPrompt;
}

int connectedServiceCount(std::optional<BetaJob> selected, const Connected &connected)
{
    // Without a task or a callback there is nothing to count, and neither could be used below.
    if (!selected || !connected)
        return 0;
    const QList<BetaService> &sources = job(*selected).services;
    return int(std::count_if(sources.begin(), sources.end(), connected));
}

QString screenAccessLine(const PermissionSnapshot &snapshot)
{
    if (snapshot.screenAccessReady())
        return u"Screen access ready"_s;
    return QString::number(snapshot.screenAccessGrantedCount()) % u" of 2 permissions ready"_s;
}

QString sourcesLine(BetaJob selected, const Connected &connected)
{
    const JobInfo &info = job(selected);
    // The primary service alone opens the task. For replyWithContext, Slack alone gives "1 of 3
    // sources ready", while notes and GitHub without Slack still give "Connect Slack to try this
    // task".
    if (connected && connected(info.primaryService)) {
        return QString::number(connectedServiceCount(selected, connected)) % u" of "_s
            % QString::number(info.services.size()) % u" sources ready. You can try this task now."_s;
    }
    return u"Connect "_s % service(info.primaryService).displayName % u" to try this task; add the rest later."_s;
}

QString screenFormBody(const PermissionSnapshot &snapshot)
{
    if (snapshot.screenAccessReady())
        return u"Open a page, document, or conversation, then choose a prompt. Review it before sending."_s;
    return u"Allow screen access in the previous step to use these prompts with the app in front of you."_s;
}

QString connectLinkText(BetaJob selected)
{
    const JobInfo &info = job(selected);
    return u"Connect "_s % service(info.primaryService).displayName % u" to try \u201c"_s % info.title % u"\u201d"_s;
}

QString savingTotal(int weeklyRuns)
{
    // Runs are clamped before the multiplication, so the total belongs to the same count that
    // `stepperLabel` shows.
    return u"~"_s % QString::number(std::clamp(weeklyRuns, minWeeklyRuns, maxWeeklyRuns) * minutesPerRun)
        % u" min / week"_s;
}

QString stepperLabel(int weeklyRuns)
{
    // Singular or plural is chosen on the clamped count, the one printed. The 3 minutes in the
    // sentence are plain text, not taken from `minutesPerRun`, so the two have to be changed
    // together.
    const int runs = std::clamp(weeklyRuns, minWeeklyRuns, maxWeeklyRuns);
    return u"If this saves 3 minutes, "_s % QString::number(runs) % (runs == 1 ? u" time"_s : u" times"_s)
        % u" a week"_s;
}

// Skipping empty parts drops the one after the trailing plus: "Ctrl+Alt+" with Space gives "Ctrl",
// "Alt", "Space". Without modifiers the key stands alone.
QStringList keycapTexts(quint32 keyCode, quint32 modifiers)
{
    // "Ctrl+Alt+" gives one keycap per word.
    QStringList caps = ShortcutDisplay::modifierGlyphs(modifiers).split(u'+', Qt::SkipEmptyParts);
    caps.append(ShortcutDisplay::keyDisplayName(keyCode));
    return caps;
}

QString readinessCaption(const PermissionSnapshot &snapshot)
{
    if (snapshot.allGranted())
        return u"ALL ACCESS READY"_s;
    // Reached only while something is missing; two grants read "2 OF 3 READY".
    return QString::number(snapshot.grantedCount()) % u" OF 3 READY"_s;
}

QString permissionTitle(const PermissionSnapshot &snapshot)
{
    return snapshot.allGranted() ? u"Quorvel is fully connected."_s : u"Finish connecting Quorvel."_s;
}

QString permissionPrimaryLabel(const PermissionSnapshot &snapshot)
{
    // Turns on the same condition as `permissionTitle`, so button and title change together. The
    // button stays usable in wording, "Done", while access is incomplete.
    return snapshot.allGranted() ? u"Open Quorvel"_s : u"Done"_s;
}

QString microphoneDetail(const QString &storedDictationHotkey)
{
    // The key is named from the stored setting, so the sentence has to be built again after that
    // setting changes.
    return u"Turn speech into a prompt when you use Quorvel dictation. Audio is captured only while you hold "_s
        % SearchBarLogic::hotkeyGlyph(storedDictationHotkey) % u"."_s;
}

} // namespace OnboardingLogic

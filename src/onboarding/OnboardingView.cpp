/*
 * Holds the current step, the chosen task and the last permission snapshot, and derives the
 * screens' texts and rows from them, largely through OnboardingLogic, each time a property is
 * read. Connections are not held but asked of the sources at each read. State changes share one
 * changed signal, so the bindings on it are evaluated again together; only reduced motion has its
 * own. Steps move through goToStep, which also hands the listening over between the shortcut trial
 * and the permission checklist.
 */
#include "onboarding/OnboardingView.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "onboarding/LiveShortcutTry.h"
#include "base/settings/SettingsKeys.h"
#include "onboarding/OnboardingSources.h"
#include "settings/SettingsHotkeys.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QVariantMap onboardingCardMap(const QString &title, const QString &prompt, const QString &icon)
{
    return { { u"title"_s, title }, { u"prompt"_s, prompt }, { u"icon"_s, icon } };
}

} // namespace

OnboardingView::OnboardingView(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Both defaults must be filled in before the code below, which dereferences the settings to
    // load the hot key and the bus to build the shortcut trial.
    if (!m_environment.bus)
        m_environment.bus = &EventBus::shared();
    if (!m_environment.settings)
        m_environment.settings = &Settings::shared();
    m_checklist = new PermissionChecklist(false, m_environment.permissions, this);
    m_snapshot = m_checklist->snapshot();
    // Decided once from the snapshot at creation. Access granted later does not clear it, so the
    // checklist stays in place while the user works through it instead of vanishing at the last
    // grant.
    m_screenSetupWasNeeded = !m_snapshot.screenAccessReady();
    // The checklist reports after every poll, changed or not. Dropping equal snapshots here keeps
    // the bindings from being evaluated again every 750 ms.
    m_checklist->onChange = [this](const PermissionSnapshot &snapshot) {
        if (snapshot == m_snapshot)
            return;
        m_snapshot = snapshot;
        Q_EMIT changed();
    };
    // The key the shell registered: the recorded one, else the preset.
    const SettingsHotkeys::KeyPair key = SettingsHotkeys::loadHotkeys(*m_environment.settings).open;
    m_shortcutTry = new LiveShortcutTry(key.code, key.modifiers, *m_environment.bus, this);
    // Without sources nothing is connected and nothing can change, so there is no signal to
    // forward.
    if (m_environment.sources)
        connect(m_environment.sources, &OnboardingSources::changed, this, &OnboardingView::changed);
}

OnboardingView::~OnboardingView() = default;

QString OnboardingView::stepKind() const
{
    // Indexed by the numeric value of StepKind, so the order here must match the enum's
    // declaration.
    static const QStringList kinds { u"meet"_s, u"job"_s, u"setup"_s, u"tryIt"_s };
    return kinds[int(OnboardingLogic::steps()[m_step].kind)];
}

QVariantList OnboardingView::railSteps() const
{
    QVariantList rows;
    const QList<OnboardingLogic::Step> &steps = OnboardingLogic::steps();
    for (int i = 0; i < steps.size(); ++i) {
        // On the third step (m_step 2) the rows read done, done, current, later, numbered 1 to 4.
        const QString state = i == m_step ? u"current"_s : (i < m_step ? u"done"_s : u"later"_s);
        rows.append(QVariantMap { { u"title"_s, steps[i].railTitle }, { u"detail"_s, steps[i].railDetail },
            { u"state"_s, state }, { u"number"_s, i + 1 } });
    }
    return rows;
}

void OnboardingView::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

QVariantList OnboardingView::jobs() const
{
    QVariantList rows;
    for (const OnboardingLogic::JobInfo &info : OnboardingLogic::jobs()) {
        // An empty selection compares unequal to each task, so without a choice no row is marked
        // selected.
        rows.append(QVariantMap { { u"raw"_s, info.rawValue }, { u"title"_s, info.title },
            { u"detail"_s, info.detail }, { u"icon"_s, info.icon }, { u"selected"_s, m_selectedJob == info.job } });
    }
    return rows;
}

QString OnboardingView::selectedJobRaw() const
{
    return m_selectedJob ? OnboardingLogic::job(*m_selectedJob).rawValue : QString();
}

void OnboardingView::setWeeklyRuns(int runs)
{
    // Clamped before the comparison: a request for 25 becomes 20, and when 20 is already set it
    // emits nothing.
    const int kept = std::clamp(runs, OnboardingLogic::minWeeklyRuns, OnboardingLogic::maxWeeklyRuns);
    if (kept == m_weeklyRuns)
        return;
    m_weeklyRuns = kept;
    Q_EMIT changed();
}

void OnboardingView::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    updateListeners();
    Q_EMIT changed();
}

void OnboardingView::updateListeners()
{
    // Each step's screen is made anew when it comes back, and listens only while it is there.
    m_shortcutTry->setShown(m_visible && m_step == 0);
    // If screen access was ready at creation the checklist is never shown, so it does not poll
    // even on the set-up step.
    m_checklist->setShown(
        m_visible && m_screenSetupWasNeeded && OnboardingLogic::steps()[m_step].kind == OnboardingLogic::StepKind::setup);
}

bool OnboardingView::isConnected(BetaService service) const
{
    return m_environment.sources && m_environment.sources->isConnected(service);
}

int OnboardingView::connectedServiceCount() const
{
    return OnboardingLogic::connectedServiceCount(
        m_selectedJob, [this](BetaService service) { return isConnected(service); });
}

QString OnboardingView::starterPrompt() const
{
    return OnboardingLogic::starterPrompt(m_selectedJob, [this](BetaService service) { return isConnected(service); });
}

QVariantList OnboardingView::serviceRows() const
{
    QVariantList rows;
    // The rows follow the chosen task's own list of sources, so without a task there are none.
    if (!m_selectedJob)
        return rows;
    for (const BetaService service : OnboardingLogic::job(*m_selectedJob).services) {
        const OnboardingLogic::ServiceInfo &info = OnboardingLogic::service(service);
        rows.append(QVariantMap { { u"raw"_s, info.rawValue }, { u"name"_s, info.displayName },
            { u"description"_s, info.description }, { u"logo"_s, info.logo },
            { u"connected"_s, isConnected(service) } });
    }
    return rows;
}

QString OnboardingView::sourcesLine() const
{
    if (!m_selectedJob)
        return {};
    return OnboardingLogic::sourcesLine(*m_selectedJob, [this](BetaService service) { return isConnected(service); });
}

bool OnboardingView::tryItTaskForm() const
{
    return OnboardingLogic::usesTaskForm(m_selectedJob, [this](BetaService service) { return isConnected(service); });
}

QString OnboardingView::tryItEyebrow() const
{
    return tryItTaskForm() ? u"FINISH ONE REAL TASK"_s : u"YOUR FIRST QUORVEL"_s;
}

QString OnboardingView::tryItTitle() const
{
    // Dereferencing the selection relies on the task form being possible only with a task chosen;
    // tryItCards depends on the same rule.
    if (tryItTaskForm())
        return OnboardingLogic::job(*m_selectedJob).title + u'.';
    return u"Start with what\u2019s already on screen."_s;
}

QString OnboardingView::tryItBody() const
{
    if (tryItTaskForm()) {
        return u"Start with one connected source. Quorvel shows what it used, and asks before it posts, commits, "
               "or saves anything."_s;
    }
    return OnboardingLogic::screenFormBody(m_snapshot);
}

QVariantList OnboardingView::tryItCards() const
{
    const QList<OnboardingLogic::StarterCard> &screen = OnboardingLogic::screenPrompts();
    QVariantList cards;
    if (tryItTaskForm()) {
        const OnboardingLogic::JobInfo &info = OnboardingLogic::job(*m_selectedJob);
        cards.append(onboardingCardMap(info.promptTitle, info.prompt, info.icon));
        // The task form offers two cards, the task's own prompt and the first screen prompt, so
        // that list must not be empty. The screen form offers the whole list.
        cards.append(onboardingCardMap(screen[0].title, screen[0].prompt, screen[0].icon));
        return cards;
    }
    for (const OnboardingLogic::StarterCard &card : screen)
        cards.append(onboardingCardMap(card.title, card.prompt, card.icon));
    return cards;
}

QString OnboardingView::connectLinkText() const
{
    // The link is of use only while a task is chosen and its primary source is missing; the task
    // form means that source is already connected.
    if (!m_selectedJob || tryItTaskForm())
        return {};
    return OnboardingLogic::connectLinkText(*m_selectedJob);
}

void OnboardingView::goToStep(int step)
{
    const int target = OnboardingLogic::clampStep(step);
    // Comparing after the clamp makes a move past either end do nothing: no signal is sent and no
    // listener is touched.
    if (target == m_step)
        return;
    m_step = target;
    // Reads m_step, so it has to follow the assignment; the signal goes last so that bindings see
    // the step and its listeners in agreement.
    updateListeners();
    Q_EMIT changed();
}

void OnboardingView::advance()
{
    // The last step has no successor. The primary button hands over the starter prompt there and
    // leaves the step as it is.
    if (m_step == OnboardingLogic::lastStep()) {
        Q_EMIT runPromptRequested(starterPrompt());
        return;
    }
    goToStep(m_step + 1);
}

void OnboardingView::back()
{
    // From the first step this asks for -1, which clamps to 0, the current step, and ends there.
    goToStep(m_step - 1);
}

void OnboardingView::skipStep()
{
    // Unlike advance, this has no special case for the last step: index 4 clamps back to 3 and
    // nothing is emitted.
    goToStep(m_step + 1);
}

void OnboardingView::toggleJob(const QString &raw)
{
    const std::optional<BetaJob> job = OnboardingLogic::jobFromRaw(raw);
    if (!job)
        return;
    // The parsed task is known to be present here, so equality means the chosen task was toggled
    // again and the choice is cleared.
    m_selectedJob = m_selectedJob == job ? std::nullopt : job;
    Q_EMIT changed();
}

void OnboardingView::toggleCapabilities()
{
    m_showMoreCapabilities = !m_showMoreCapabilities;
    Q_EMIT changed();
}

void OnboardingView::connectService(const QString &raw)
{
    const std::optional<BetaService> service = OnboardingLogic::serviceFromRaw(raw);
    if (!service)
        return;
    EventBus *bus = m_environment.bus;
    bus->post(EventNames::openSettingsRequested);
    // Posted even when this window has closed meanwhile: the bus, not the view, holds the timer.
    QTimer::singleShot(m_environment.cardRequestDelayMs, bus,
        [bus, card = OnboardingLogic::service(*service).settingsCard] {
            bus->post(EventNames::settingsCardRequested, card);
        });
}

void OnboardingView::runPrompt(const QString &prompt)
{
    Q_EMIT runPromptRequested(prompt);
}

void OnboardingView::skipOnboarding()
{
    Q_EMIT finishRequested();
}

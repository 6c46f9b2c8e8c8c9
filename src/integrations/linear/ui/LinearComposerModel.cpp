/*
 * Holds the issue draft being edited, loads the options of its team and turns both into the rows
 * and chips that QML binds to. User edits change a copy of m_edit and hand it to setEdit, which
 * stores it, signals it, tells the card and starts a load when the team differs. A draft without a
 * team loads the team list first and takes the first entry, and that change starts the load of its
 * options.
 */
#include "LinearComposerModel.h"

#include "LinearReviewCard.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearComposerLogic.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"

#include <QtCore/QTimeZone>
#include <QtGui/QDesktopServices>

using namespace Qt::StringLiterals;
namespace Logic = LinearComposerLogic;

namespace {

LinearComposerModel::Sources &sharedSources()
{
    static LinearComposerModel::Sources sources;
    return sources;
}

QVariant colorOrNone(const std::optional<QColor> &color)
{
    return color ? QVariant::fromValue(*color) : QVariant();
}

} // namespace

void LinearComposerModel::setSources(Sources sources)
{
    sharedSources() = std::move(sources);
}

LinearComposerModel::LinearComposerModel(QObject *parent)
    : QObject(parent)
{
}

LinearComposerModel::~LinearComposerModel() = default;

void LinearComposerModel::setCard(LinearReviewCard *card)
{
    // Setting the same card again must not restart, or the edits made so far would be replaced by
    // the card's draft.
    if (card == m_card)
        return;
    m_card = card;
    Q_EMIT cardChanged();
    // A null card leaves the draft and its load alone. flow() returns a temporary, which lives
    // until start has copied the subject.
    if (card)
        start(card->flow().subject);
}

void LinearComposerModel::start(const LinearWriteDraft &draft)
{
    // Assigned directly, not through setEdit, so the starting draft is not reported back to the
    // card as an edit.
    m_edit = draft;
    // The old options may belong to another team. A team change through setEdit instead keeps them
    // until the new ones arrive.
    m_options.reset();
    startLoad();
}

QDateTime LinearComposerModel::now() const
{
    return sharedSources().now ? sharedSources().now() : LinearClient::clock().wallNow();
}

QString LinearComposerModel::loadState() const
{
    switch (m_load) {
    case Load::loading:
        return u"loading"_s;
    case Load::loaded:
        return u"loaded"_s;
    case Load::failed:
        return u"failed"_s;
    }
    return {};
}

void LinearComposerModel::setEdit(LinearWriteDraft next)
{
    // Ends the round trip when QML writes back the text it was just given, and keeps an unchanged
    // draft from being reported.
    if (next == m_edit)
        return;
    const bool teamChanged = next.teamID != m_edit.teamID;
    m_edit = std::move(next);
    Q_EMIT changed();
    Q_EMIT draftChanged(m_edit);
    if (m_card)
        m_card->draftEdited(m_edit);
    // Comes last because a load that finishes at once calls setEdit again from inside this call;
    // this edit is stored and reported by then.
    if (teamChanged)
        startLoad();
}

TaskHandle LinearComposerModel::loadTask()
{
    QPointer<LinearComposerModel> self(this);
    return TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        // If the model is gone before the task runs, the caller still needs a coroutine, so it
        // gets one that ends at once.
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->load(stop);
    });
}

void LinearComposerModel::startLoad()
{
    m_loadTask = TaskHandle();
    m_load = Load::loading;
    Q_EMIT changed();
    // A load that ends at once may choose the team and so start the next load before this
    // returns; that newer load is the one kept.
    const quint64 generation = ++m_loadGeneration;
    TaskHandle started = loadTask();
    // Example: the outer call holds generation 1, its load picks a team at once and the nested
    // startLoad stores the handle of generation 2. Back here 1 no longer equals 2, so the outer
    // handle is not stored over the newer one.
    if (generation == m_loadGeneration)
        m_loadTask = std::move(started);
}

void LinearComposerModel::retry()
{
    m_load = Load::loading;
    Q_EMIT changed();
    // Runs under its own handle and leaves m_loadTask and the generation alone. Without a team it
    // asks for the team list again; options already held stay meanwhile.
    m_retryTask = loadTask();
}

QCoro::Task<void> LinearComposerModel::load(std::stop_token stop)
{
    // The model can be destroyed during a co_await; self lives in the coroutine frame and must be
    // tested before a member is touched.
    QPointer<LinearComposerModel> self(this);
    // A copy, so the std::function being awaited survives a setSources call made meanwhile.
    const Sources sources = sharedSources();
    if (const std::optional<QString> teamID = m_edit.teamID) {
        // Stays empty when the source throws, so the failure is handled below, after the check
        // that the model still exists.
        std::optional<LinearClient::IssueOptions> loaded;
        try {
            if (sources.options)
                loaded = co_await sources.options(*teamID, stop);
            else
                loaded = co_await LinearClient::issueOptions(*teamID, stop);
        } catch (const std::exception &) {
        }
        // A stopped load leaves without writing m_load, so it can't overwrite the state of a load
        // that replaced it.
        if (!self || stop.stop_requested())
            co_return;
        if (!loaded) {
            m_load = Load::failed;
            Q_EMIT changed();
            co_return;
        }
        // A late answer for a team no longer chosen is dropped.
        if (m_edit.teamID != loaded->teamID)
            co_return;
        // Options and state are set before setEdit, whose signals make QML read them.
        m_options = *loaded;
        m_load = Load::loaded;
        setEdit(Logic::applyOptions(m_edit, *loaded));
        // setEdit is silent when applyOptions changed nothing, so the new options need this signal
        // of their own.
        Q_EMIT changed();
        co_return;
    }
    std::optional<QList<LinearClient::Team>> teams;
    try {
        if (sources.teams)
            teams = co_await sources.teams(stop);
        else
            teams = (co_await LinearClient::teams(LinearClient::teamBound, stop)).items;
    } catch (const std::exception &) {
    }
    if (!self || stop.stop_requested())
        co_return;
    // A failed request and an empty list both count as failed, but only while the draft has no
    // team. If one was set during the wait, that change started its own load and this one just
    // ends.
    if (!teams || teams->isEmpty() || m_edit.teamID) {
        if (!m_edit.teamID) {
            m_load = Load::failed;
            Q_EMIT changed();
        }
        co_return;
    }
    // m_load stays at loading through this step: setEdit sees the team change and startLoad runs
    // load again, now on the options branch.
    LinearWriteDraft next = m_edit;
    next.teamID = teams->constFirst().id;
    next.teamDisplayName = Logic::teamDisplayName(teams->constFirst());
    // The new team starts the next load.
    setEdit(std::move(next));
}

void LinearComposerModel::setTitle(const QString &title)
{
    LinearWriteDraft next = m_edit;
    next.title = title;
    setEdit(std::move(next));
}

void LinearComposerModel::setBody(const QString &body)
{
    LinearWriteDraft next = m_edit;
    next.body = body;
    setEdit(std::move(next));
}

QString LinearComposerModel::teamKey() const
{
    return Logic::teamKeyLabel(m_edit, m_options);
}

QString LinearComposerModel::teamName() const
{
    return Logic::teamNameLabel(m_edit, m_options);
}

bool LinearComposerModel::teamMenuEnabled() const
{
    return m_options && m_options->teams.size() >= 2;
}

QVariantList LinearComposerModel::teamRows() const
{
    QVariantList rows;
    if (m_options) {
        for (const LinearClient::Team &team : m_options->teams)
            rows.append(QVariantMap { { u"id"_s, team.id }, { u"text"_s, QString(team.name + u"  "_s + team.key) } });
    }
    return rows;
}

QVariantMap LinearComposerModel::chips() const
{
    const std::optional<LinearClient::WorkflowState> status = Logic::effectiveStatus(m_edit, m_options);
    // No priority and 0 look alike on the chip: both give set false, while 2 gives set true.
    const int priority = m_edit.priority.value_or(0);
    QVariantList dots;
    for (const LinearWriteDraft::LabelRef &label : m_edit.labels.value_or(QList<LinearWriteDraft::LabelRef>())) {
        if (dots.size() == 3)
            break;
        dots.append(colorOrNone(Logic::color(label.color)));
    }
    const QDateTime moment = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVariantMap assignee { { u"title"_s, m_edit.assigneeDisplayName.value_or(u"Assignee"_s) },
        { u"set"_s, m_edit.assigneeDisplayName.has_value() }, { u"enabled"_s, optionsLoaded() } };
    if (m_edit.assigneeDisplayName) {
        assignee.insert(u"initials"_s, Logic::initials(*m_edit.assigneeDisplayName));
        assignee.insert(u"color"_s, Logic::avatarColor(m_edit.assigneeID.value_or(*m_edit.assigneeDisplayName)));
    }
    // Assignee and project are enabled once options are loaded, since their menus hold at least
    // the "No …" row, while status and labels need a non-empty list. Priority and due date have no
    // enabled key, as their rows don't depend on the options.
    return {
        { u"status"_s,
            QVariantMap { { u"title"_s,
                              status ? status->name : m_edit.stateDisplayName.value_or(u"Status"_s) },
                { u"set"_s, status.has_value() || m_edit.stateDisplayName.has_value() },
                { u"enabled"_s, m_options && !m_options->states.isEmpty() },
                { u"symbol"_s,
                    Logic::stateSymbol(status && !status->type.isEmpty() ? std::optional(status->type) : std::nullopt) },
                { u"color"_s, colorOrNone(status ? Logic::color(status->color) : std::nullopt) } } },
        { u"priority"_s,
            QVariantMap { { u"title"_s, Logic::priorityTitle(m_edit.priority) },
                { u"set"_s, priority != 0 }, { u"priority"_s, priority } } },
        { u"assignee"_s, assignee },
        { u"project"_s,
            QVariantMap { { u"title"_s, m_edit.projectDisplayName.value_or(u"Project"_s) },
                { u"set"_s, m_edit.projectDisplayName.has_value() }, { u"enabled"_s, optionsLoaded() } } },
        { u"labels"_s,
            QVariantMap { { u"title"_s, Logic::labelsTitle(m_edit.labels) },
                { u"set"_s, m_edit.labels && !m_edit.labels->isEmpty() },
                { u"enabled"_s, m_options && !m_options->labels.isEmpty() }, { u"dots"_s, dots } } },
        { u"due"_s,
            QVariantMap { { u"title"_s,
                              m_edit.dueDate ? Logic::dueLabel(*m_edit.dueDate, moment, zone) : u"Due date"_s },
                { u"set"_s, m_edit.dueDate.has_value() } } },
    };
}

QVariantList LinearComposerModel::statusRows() const
{
    QVariantList rows;
    if (!m_options)
        return rows;
    // The draft's own state wins, then the team's default. With neither, selected is empty and no
    // state that has an id is checked.
    const QString selected = m_edit.stateID.value_or(m_options->defaultStateID.value_or(QString()));
    for (const LinearClient::WorkflowState &state : m_options->states) {
        rows.append(QVariantMap { { u"id"_s, state.id }, { u"text"_s, state.name },
            { u"symbol"_s, Logic::stateSymbol(state.type.isEmpty() ? std::nullopt : std::optional(state.type)) },
            { u"checked"_s, state.id == selected } });
    }
    return rows;
}

QVariantList LinearComposerModel::priorityRows() const
{
    QVariantList rows;
    // The rows carry no checked flag: the property is CONSTANT, so they can't follow the draft,
    // and the current value comes from the priority chip.
    const QList<std::pair<int, QString>> choices { { 0, u"No priority"_s }, { 1, u"Urgent"_s }, { 2, u"High"_s },
        { 3, u"Medium"_s }, { 4, u"Low"_s } };
    for (const auto &[value, text] : choices)
        rows.append(QVariantMap { { u"value"_s, value }, { u"text"_s, text } });
    return rows;
}

QVariantList LinearComposerModel::assigneeRows() const
{
    const QString selected = m_edit.assigneeID.value_or(QString());
    // chooseAssignee turns the empty id into no assignee. If the draft's assignee is not among the
    // loaded members, no row is checked, this one included.
    QVariantList rows { QVariantMap { { u"id"_s, QString() }, { u"text"_s, u"No assignee"_s },
        { u"checked"_s, selected.isEmpty() } } };
    if (m_options) {
        for (const LinearClient::Member &member : m_options->members)
            rows.append(QVariantMap { { u"id"_s, member.id },
                { u"text"_s, Logic::memberRowText(member, m_options->viewerID) },
                { u"checked"_s, member.id == selected } });
    }
    return rows;
}

bool LinearComposerModel::showsAssignToMe() const
{
    if (!m_options || !m_options->viewerID || m_edit.assigneeID == m_options->viewerID)
        return false;
    // The viewer must be among the loaded members, because chooseAssignee looks the id up there
    // and would clear the assignee if it found none.
    return std::any_of(m_options->members.cbegin(), m_options->members.cend(),
        [&](const LinearClient::Member &member) { return member.id == *m_options->viewerID; });
}

QVariantList LinearComposerModel::projectRows() const
{
    const QString selected = m_edit.projectID.value_or(QString());
    QVariantList rows { QVariantMap { { u"id"_s, QString() }, { u"text"_s, u"No project"_s },
        { u"checked"_s, selected.isEmpty() } } };
    if (m_options) {
        for (const LinearClient::Project &project : m_options->projects)
            rows.append(QVariantMap { { u"id"_s, project.id }, { u"text"_s, project.name },
                { u"checked"_s, project.id == selected } });
    }
    return rows;
}

bool LinearComposerModel::showsNoProjectsNote() const
{
    // False until the options are loaded, so a team still loading is not said to have no projects.
    return m_options && m_options->projects.isEmpty();
}

QVariantMap LinearComposerModel::moreNotes() const
{
    const auto note = [](bool more, qsizetype shown, const QString &noun) {
        return more ? LinearToolLogic::moreLine(shown, noun) : QString();
    };
    const bool loaded = m_options.has_value();
    // The keys are present even before the load, with empty texts. With 50 members shown and
    // moreMembers set, the note is moreLine(50, "people").
    return QVariantMap {
        { u"teams"_s, loaded ? note(m_options->moreTeams, m_options->teams.size(), u"teams"_s) : QString() },
        { u"states"_s, loaded ? note(m_options->moreStates, m_options->states.size(), u"statuses"_s) : QString() },
        { u"members"_s, loaded ? note(m_options->moreMembers, m_options->members.size(), u"people"_s) : QString() },
        { u"labels"_s, loaded ? note(m_options->moreLabels, m_options->labels.size(), u"labels"_s) : QString() },
        { u"projects"_s,
            loaded ? note(m_options->moreProjects, m_options->projects.size(), u"projects"_s) : QString() },
    };
}

QVariantList LinearComposerModel::labelRows() const
{
    QVariantList rows;
    if (!m_options)
        return rows;
    const QList<LinearWriteDraft::LabelRef> picked = m_edit.labels.value_or(QList<LinearWriteDraft::LabelRef>());
    for (const LinearClient::Label &label : m_options->labels) {
        const bool on = std::any_of(
            picked.cbegin(), picked.cend(), [&](const LinearWriteDraft::LabelRef &ref) { return ref.id == label.id; });
        rows.append(QVariantMap { { u"id"_s, label.id }, { u"text"_s, label.name }, { u"checked"_s, on } });
    }
    return rows;
}

QVariantList LinearComposerModel::dueRows() const
{
    // One moment serves the presets and their labels, so a list built around midnight can't mix
    // two days.
    const QDateTime moment = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QList<Logic::DuePreset> presets = Logic::duePresets(moment, zone);
    const QString selected = m_edit.dueDate.value_or(QString());
    QVariantList rows { QVariantMap { { u"value"_s, QString() }, { u"text"_s, u"No due date"_s },
        { u"checked"_s, selected.isEmpty() } } };
    // A date that matches no preset gets its own checked row after "No due date"; a matching one
    // is checked in the loop below, so it isn't added a second time.
    if (m_edit.dueDate
        && std::none_of(presets.cbegin(), presets.cend(), [&](const Logic::DuePreset &p) { return p.value == selected; }))
        rows.append(QVariantMap { { u"value"_s, selected }, { u"text"_s, Logic::dueLabel(selected, moment, zone) },
            { u"checked"_s, true } });
    for (const Logic::DuePreset &preset : presets)
        rows.append(QVariantMap { { u"value"_s, preset.value },
            { u"text"_s, QString(preset.title + u"  ·  "_s + Logic::dueLabel(preset.value, moment, zone)) },
            { u"checked"_s, preset.value == selected } });
    return rows;
}

QString LinearComposerModel::sourceText() const
{
    return m_edit.sourceURL ? m_edit.sourceURL->toString() : QString();
}

QString LinearComposerModel::footerText() const
{
    const std::optional<QString> organization = LinearWorkspace::shared().organizationName();
    return organization ? u"Files as you in "_s + *organization : u"Files as you, in your workspace"_s;
}

bool LinearComposerModel::canSubmit() const
{
    return Logic::canSubmit(m_edit);
}

void LinearComposerModel::selectTeam(const QString &teamID)
{
    if (std::optional<LinearWriteDraft> next = Logic::selectTeam(m_edit, m_options, teamID))
        setEdit(std::move(*next));
}

void LinearComposerModel::chooseStatus(const QString &stateID)
{
    LinearWriteDraft next = m_edit;
    next.stateID = stateID;
    // Cleared first, so an id that isn't in the loaded states doesn't keep the former state's
    // name. The id itself is stored either way, unlike in chooseAssignee.
    next.stateDisplayName.reset();
    if (m_options) {
        for (const LinearClient::WorkflowState &state : m_options->states) {
            if (state.id == stateID) {
                next.stateDisplayName = state.name;
                break;
            }
        }
    }
    setEdit(std::move(next));
}

void LinearComposerModel::choosePriority(int priority)
{
    LinearWriteDraft next = m_edit;
    // "No priority" is stored as 0, not as an empty optional.
    next.priority = priority;
    setEdit(std::move(next));
}

void LinearComposerModel::assignToMe()
{
    if (showsAssignToMe())
        chooseAssignee(*m_options->viewerID);
}

void LinearComposerModel::chooseAssignee(const QString &memberID)
{
    LinearWriteDraft next = m_edit;
    // Both fields are filled only from a loaded member. The empty id of "No assignee" matches
    // none, so they stay cleared.
    next.assigneeID.reset();
    next.assigneeDisplayName.reset();
    if (m_options) {
        for (const LinearClient::Member &member : m_options->members) {
            if (member.id == memberID) {
                next.assigneeID = member.id;
                next.assigneeDisplayName = member.name;
                break;
            }
        }
    }
    setEdit(std::move(next));
}

void LinearComposerModel::chooseProject(const QString &projectID)
{
    LinearWriteDraft next = m_edit;
    next.projectID.reset();
    next.projectDisplayName.reset();
    if (m_options) {
        for (const LinearClient::Project &project : m_options->projects) {
            if (project.id == projectID) {
                next.projectID = project.id;
                next.projectDisplayName = project.name;
                break;
            }
        }
    }
    setEdit(std::move(next));
}

void LinearComposerModel::toggleLabel(const QString &labelID, bool on)
{
    if (!m_options)
        return;
    for (const LinearClient::Label &label : m_options->labels) {
        if (label.id == labelID) {
            LinearWriteDraft next = m_edit;
            next.labels = Logic::toggledLabels(m_edit.labels, label, on);
            setEdit(std::move(next));
            return;
        }
    }
}

void LinearComposerModel::clearLabels()
{
    LinearWriteDraft next = m_edit;
    next.labels.reset();
    setEdit(std::move(next));
}

void LinearComposerModel::chooseDue(const QString &value)
{
    LinearWriteDraft next = m_edit;
    // The "No due date" row sends an empty value; it must become an empty optional, since the chip
    // tests has_value.
    next.dueDate = value.isEmpty() ? std::nullopt : std::optional(value);
    setEdit(std::move(next));
}

void LinearComposerModel::submit()
{
    // Without a result neither the signal nor the card hears of it, and m_edit stays as it is.
    const std::optional<LinearWriteDraft> finished = Logic::submitted(m_edit, m_options);
    if (!finished)
        return;
    Q_EMIT submitted(*finished);
    if (m_card)
        m_card->submit(*finished);
}

void LinearComposerModel::cancel()
{
    if (m_card)
        m_card->cancel();
}

void LinearComposerModel::openSource()
{
    if (!m_edit.sourceURL)
        return;
    // Any other scheme, such as file, would make the desktop open whatever program handles it.
    const QString scheme = m_edit.sourceURL->scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        QDesktopServices::openUrl(*m_edit.sourceURL);
}

/*
 * Feeds the dock's QML from the note store, the GitHub and Linear feeds and a minute clock. A
 * change in a source runs refresh, preceded by syncLists when it can alter the note rows; refresh
 * compares a new Told snapshot with the last one and emits the signals whose values moved. Form
 * state sits in plain members and is announced through formChanged. The composer and the note
 * editor exclude each other: opening one closes the other. Edits work on copies and reach the
 * store on submit or save.
 */
#include "docks/ui/TodoDockViewModel.h"

#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"
#include "docks/ui/TodoDockNoteList.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearIssueFeed.h"
#include "integrations/linear/LinearWorkspace.h"
#include "base/text/InlineMarkdown.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

using namespace Qt::StringLiterals;

TodoDockViewModel::TodoDockViewModel(QObject *parent)
    : TodoDockViewModel(Services {}, parent)
{
}

// The references are picked from m_services, so it has to stay declared ahead of them in the
// class. They are bound once, which means that an injected service must outlive the model.
TodoDockViewModel::TodoDockViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_store(m_services.store ? *m_services.store : TodoStore::shared())
    , m_github(m_services.github ? *m_services.github : GitHubWorkFeed::shared())
    , m_linear(m_services.linear ? *m_services.linear : LinearIssueFeed::shared())
    , m_workspace(m_services.workspace ? *m_services.workspace : LinearWorkspace::shared())
    , m_notes(new TodoDockNoteList(this))
{
    // Set before syncLists, which hands m_now to the note list.
    m_now = clock().wallNow();
    connect(&m_store, &TodoStore::notesChanged, this, &TodoDockViewModel::storeChanged);
    // A connection that comes or goes can change the active lens, and with it the note lists.
    connect(&m_github, &GitHubWorkFeed::changed, this, &TodoDockViewModel::storeChanged);
    // New Linear issues affect the counts but neither the lenses nor the notes, so the rows need
    // no rebuild and refresh alone will do.
    connect(&m_linear, &LinearIssueFeed::issuesChanged, this, &TodoDockViewModel::refresh);
    connect(&m_workspace, &LinearWorkspace::changed, this, &TodoDockViewModel::storeChanged);
    syncLists();
    // The baseline for refresh: without it the first comparison would run against an empty Told
    // and announce values that had not changed.
    m_told = toldNow();
    startClock();
}

TodoDockViewModel::~TodoDockViewModel() = default;

void TodoDockViewModel::startClock()
{
    // The loop may wake after the model is gone, so it holds a QPointer and tests it after each
    // sleep. The clock is captured separately because the sleep must not reach it through the
    // model.
    QPointer<TodoDockViewModel> self(this);
    Clock *clk = &clock();
    m_tick = TaskHandle::start([self, clk](std::stop_token stop) -> QCoro::Task<void> {
        while (true) {
            co_await clk->sleep(clockInterval, stop);
            if (!self || stop.stop_requested())
                co_return;
            self->m_now = clk->wallNow();
            // The rows get the new time before nowChanged goes out. No refresh is needed, since no
            // value in Told depends on the time.
            self->syncLists();
            Q_EMIT self->nowChanged();
        }
    });
}

Settings &TodoDockViewModel::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

Clock &TodoDockViewModel::clock() const
{
    return m_services.clock ? *m_services.clock : systemClock();
}

QTimeZone TodoDockViewModel::zone() const
{
    return m_services.zone.value_or(QTimeZone::systemTimeZone());
}

bool TodoDockViewModel::linearConnected() const
{
    return m_workspace.isConnected();
}

QList<WorkDockLens> TodoDockViewModel::availableLenses() const
{
    return WorkDockLenses::available(linearConnected(), m_github.isConnected());
}

WorkDockLens TodoDockViewModel::activeLens() const
{
    // m_lens keeps the chosen lens even while its service is disconnected, so the choice takes
    // effect again once the connection returns.
    return WorkDockLenses::active(m_lens, availableLenses());
}

QString TodoDockViewModel::activeLensID() const
{
    return WorkDockLenses::id(activeLens());
}

QVariantList TodoDockViewModel::lensTabs() const
{
    const QList<WorkDockLens> lenses = availableLenses();
    if (lenses.size() < 3)
        return {};
    const WorkDockLens active = activeLens();
    QVariantList tabs;
    for (WorkDockLens lens : lenses) {
        tabs.append(QVariantMap { { u"id"_s, WorkDockLenses::id(lens) }, { u"title"_s, WorkDockLenses::title(lens) },
            { u"mark"_s, WorkDockLenses::mark(lens) }, { u"selected"_s, lens == active },
            { u"help"_s, WorkDockLenses::help(lens, active) } });
    }
    return tabs;
}

WorkDockLenses::Counts TodoDockViewModel::counts() const
{
    WorkDockLenses::Sources sources;
    // Tallies the whole store, not the rows in m_notes, which are empty under a lens that hides
    // notes. Three notes with one done give openNotes 2 and doneNotes 1.
    for (const TodoItem &note : m_store.notes())
        ++(note.isDone ? sources.doneNotes : sources.openNotes);
    sources.linearConnected = linearConnected();
    sources.linearIssues = m_linear.issues().size();
    sources.githubConnected = m_github.isConnected();
    sources.githubRows
        = m_github.kind() == GitHubWorkKind::pullRequests ? m_github.pulls().size() : m_github.issues().size();
    return WorkDockLenses::counts(activeLens(), sources);
}

QString TodoDockViewModel::countLine() const
{
    const WorkDockLenses::Counts c = counts();
    return WorkDockLenses::summary(c.open, c.tracked);
}

bool TodoDockViewModel::showsNotesGroup() const
{
    return WorkDockLenses::showsNotes(activeLens());
}

bool TodoDockViewModel::showsLinear() const
{
    return WorkDockLenses::showsLinear(activeLens(), linearConnected());
}

bool TodoDockViewModel::showsGitHub() const
{
    return WorkDockLenses::showsGitHub(activeLens(), m_github.isConnected());
}

bool TodoDockViewModel::showsEmptyPanel() const
{
    return m_store.notes().isEmpty() && !m_isComposing;
}

bool TodoDockViewModel::showsNothingOpen() const
{
    // toldNow repeats this test on counts it already holds; change both together, or
    // sectionsChanged will no longer match the property.
    return !m_store.notes().isEmpty() && openCount() == 0 && !m_isComposing;
}

bool TodoDockViewModel::finishedCollapsed() const
{
    return settings().value(SettingsKeys::edgeDockFinishedCollapsed);
}

QString TodoDockViewModel::editingID() const
{
    return m_editingID ? m_editingID->toString(QUuid::WithoutBraces) : QString();
}

void TodoDockViewModel::storeChanged()
{
    // The rows are brought up to date first, so a handler of the signals from refresh already
    // finds the new list.
    syncLists();
    refresh();
}

TodoDockViewModel::Told TodoDockViewModel::toldNow() const
{
    const WorkDockLenses::Counts c = counts();
    Told told;
    told.activeLens = activeLensID();
    told.lensTabs = lensTabs();
    // Compared as a list, by position. A new property notified by sectionsChanged has to be added
    // here, or QML would not hear when it changes.
    told.sections = { showsNotesGroup(), showsLinear(), showsGitHub(), c.finished > 0, showsEmptyPanel(),
        !m_store.notes().isEmpty() && c.open == 0 && !m_isComposing, c.showsLine };
    told.countLine = WorkDockLenses::summary(c.open, c.tracked);
    told.openCount = int(c.open);
    told.finishedCount = int(c.finished);
    told.clearTitle = u"Clear "_s + QString::number(c.finished);
    return told;
}

void TodoDockViewModel::refresh()
{
    Told told = toldNow();
    const bool lens = told.activeLens != m_told.activeLens || told.lensTabs != m_told.lensTabs;
    const bool sections = told.sections != m_told.sections;
    const bool counts = told.countLine != m_told.countLine || told.openCount != m_told.openCount
        || told.finishedCount != m_told.finishedCount || told.clearTitle != m_told.clearTitle;
    // Stored before the signals go out, so that a handler which leads back into refresh compares
    // with the current values and does not announce them twice. When finished goes from 0 to 1,
    // the flag for a non-empty pile flips too, and both sectionsChanged and countsChanged are
    // emitted; from 1 to 2 that flag stays as it is.
    m_told = std::move(told);
    if (lens)
        Q_EMIT lensChanged();
    if (sections)
        Q_EMIT sectionsChanged();
    if (counts)
        Q_EMIT countsChanged();
}

void TodoDockViewModel::syncLists()
{
    QList<TodoItem> open;
    QList<TodoItem> done;
    // Under a lens without notes both lists stay empty, and sync still runs so that the old rows
    // are replaced.
    if (WorkDockLenses::showsNotes(activeLens())) {
        for (const TodoItem &note : m_store.notes())
            (note.isDone ? done : open).append(note);
    }
    m_notes->sync(open, done, m_now, zone());
}

std::optional<TodoItem> TodoDockViewModel::note(const QUuid &id) const
{
    for (const TodoItem &item : m_store.notes()) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void TodoDockViewModel::setComposeText(const QString &text)
{
    if (text == m_composeText)
        return;
    m_composeText = text;
    Q_EMIT formChanged();
}

void TodoDockViewModel::setComposeColor(int color)
{
    if (color == m_composeColor)
        return;
    m_composeColor = color;
    Q_EMIT formChanged();
}

void TodoDockViewModel::setEditingText(const QString &text)
{
    if (text == m_editingText)
        return;
    m_editingText = text;
    Q_EMIT formChanged();
}

void TodoDockViewModel::setEditingColor(int color)
{
    if (color == m_editingColor)
        return;
    m_editingColor = color;
    Q_EMIT formChanged();
}

void TodoDockViewModel::selectLens(const QString &id)
{
    if (const std::optional<WorkDockLens> lens = WorkDockLenses::fromID(id))
        selectLens(*lens);
}

void TodoDockViewModel::selectLens(WorkDockLens lens)
{
    // The pick is resolved against the lens in effect, while the test below uses the stored one;
    // the two differ while the stored lens is unavailable.
    const WorkDockLens next = WorkDockLenses::select(lens, activeLens());
    if (next == m_lens)
        return;
    m_lens = next;
    syncLists();
    refresh();
}

void TodoDockViewModel::startComposing()
{
    // Finished notes count towards the limit too. The refusal comes before any other state is
    // touched, so an open editor stays open.
    if (m_store.notes().size() >= TodoLogic::maxNotes) {
        m_problem = TodoDockNoteLogic::noteLimitText();
        Q_EMIT formChanged();
        return;
    }
    m_problem.reset();
    m_editingID.reset();
    m_confirmingClear = false;
    const WorkDockLens active = activeLens();
    // These lenses show no notes, so composing moves to the lens that shows everything. The rows
    // are filled here; refresh at the end announces the lens.
    if (active == WorkDockLens::linear || active == WorkDockLens::github) {
        m_lens = WorkDockLens::all;
        syncLists();
    }
    m_composeText.clear();
    m_composeColor = 0;
    m_isComposing = true;
    Q_EMIT formChanged();
    refresh();
}

void TodoDockViewModel::submitNew()
{
    if (!m_isComposing)
        return;
    // Reads the clock anew, because m_now can be up to a minute old and a relative due phrase
    // counts from this moment.
    const TodoLogic::Captured captured = TodoLogic::capture(m_composeText, clock().wallNow(), zone());
    const TodoStore::Write write
        = m_store.add(captured.text, m_composeColor, captured.dueAt, captured.hasTime, std::nullopt);
    // On a refusal the composer stays open with its text, so nothing typed is lost.
    if (const std::optional<QString> refusal = write.refused()) {
        m_problem = *refusal;
        Q_EMIT formChanged();
        return;
    }
    m_problem.reset();
    m_isComposing = false;
    m_composeText.clear();
    m_composeColor = 0;
    Q_EMIT formChanged();
    // Needed even if the store has already reported the new note: m_isComposing also decides
    // showsEmptyPanel and showsNothingOpen.
    refresh();
}

// Closes whichever form is open without writing to the store. The editor's text and colour may
// stay behind, as beginEditing overwrites both.
void TodoDockViewModel::cancelEditing()
{
    m_isComposing = false;
    m_editingID.reset();
    m_editingDue.reset();
    m_problem.reset();
    m_composeText.clear();
    m_composeColor = 0;
    Q_EMIT formChanged();
    refresh();
}

void TodoDockViewModel::beginEditing(const QString &id)
{
    const std::optional<TodoItem> item = note(QUuid::fromString(id));
    // An id that matches no note leaves the current form as it was.
    if (!item)
        return;
    m_problem.reset();
    m_isComposing = false;
    m_confirmingClear = false;
    m_editingText = item->text;
    m_editingColor = item->colorIndex;
    m_editingDue = TodoDockNoteLogic::dueOf(*item);
    m_editingID = item->id;
    // The editor opens in the note's row.
    m_notes->makeNote(item->id);
    Q_EMIT formChanged();
    refresh();
}

void TodoDockViewModel::saveEditing()
{
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    // The text goes first because it can be refused: the colour and due are then not written, and
    // the editor stays open with the reason.
    if (const std::optional<QString> refusal = m_store.updateText(id, m_editingText)) {
        m_problem = *refusal;
        Q_EMIT formChanged();
        return;
    }
    m_store.setColor(id, m_editingColor);
    // Without a due in the editor this passes nullopt and false, which is how clearEditingDue
    // reaches the store.
    m_store.setDue(id, m_editingDue ? std::optional(m_editingDue->at) : std::nullopt,
        m_editingDue && m_editingDue->hasTime);
    m_problem.reset();
    m_editingID.reset();
    m_editingDue.reset();
    Q_EMIT formChanged();
    refresh();
}

void TodoDockViewModel::deleteEditing()
{
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    // The editor is closed before the removal, so whatever reacts to it finds no editor open on a
    // missing note. The id was copied above for this reason.
    m_editingID.reset();
    m_problem.reset();
    m_store.remove(id);
    Q_EMIT formChanged();
    refresh();
}

void TodoDockViewModel::clearEditingDue()
{
    if (!m_editingDue)
        return;
    m_editingDue.reset();
    Q_EMIT formChanged();
}

void TodoDockViewModel::applyEditingPhrase()
{
    if (!m_editingID)
        return;
    // Looks for a due phrase in the text, relative to the last tick's time. If there is one, it
    // replaces the due already set, in the editor's copies only.
    const TodoDockNoteLogic::DueArea area
        = TodoDockNoteLogic::dueArea(m_editingText, false, m_editingDue, m_now, zone(), QLocale());
    if (!area.phrase)
        return;
    m_editingDue = TodoDockDue { area.phrase->dueAt, area.phrase->hasTime };
    m_editingText = area.phrase->text;
    Q_EMIT formChanged();
}

void TodoDockViewModel::toggle(const QString &id)
{
    // No refresh here: the store's notesChanged signal leads to storeChanged, which updates the
    // rows and counts.
    m_store.toggle(QUuid::fromString(id));
}

void TodoDockViewModel::askClear()
{
    if (m_confirmingClear)
        return;
    m_confirmingClear = true;
    Q_EMIT formChanged();
}

void TodoDockViewModel::keepFinished()
{
    if (!m_confirmingClear)
        return;
    m_confirmingClear = false;
    Q_EMIT formChanged();
}

void TodoDockViewModel::clearFinished()
{
    m_store.clearFinished();
    m_confirmingClear = false;
    Q_EMIT formChanged();
}

QString TodoDockViewModel::clearTitle() const
{
    // toldNow builds the same string for its comparison, so both must change together. Four
    // finished notes give "Clear 4".
    return u"Clear "_s + QString::number(finishedCount());
}

void TodoDockViewModel::toggleFinishedCollapsed()
{
    settings().setValue(SettingsKeys::edgeDockFinishedCollapsed, !finishedCollapsed());
    m_confirmingClear = false;
    Q_EMIT formChanged();
}

bool TodoDockViewModel::exitCommand()
{
    // Counts the composer and the note editor as forms, but not the clear confirmation: with that
    // alone pending, this returns false.
    if (!isEditing())
        return false;
    cancelEditing();
    return true;
}

void TodoDockViewModel::openSource(const QString &url) const
{
    if (isOpenableDockLink(url, LinkOrigin::noteSource))
        QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void TodoDockViewModel::toggleExpanded(const QString &id)
{
    // QSet::remove returns false when the id was not in the set, so one call both tests and
    // collapses, and the insert handles the other case.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    Q_EMIT expandedChanged();
}

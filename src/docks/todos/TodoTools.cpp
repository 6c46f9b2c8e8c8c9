/*
 * Runs the models' to-do calls against the store and decides what a turn is told about the list. A
 * call passes from execute to run, which parses its input and hands it to one runner per tool; the
 * runner reads or changes the store and answers with a DispatchedTool holding the result text. On
 * the prompt side, catalog offers the tools, promptSection adds guidance once they are attached,
 * and unavailableNote supplies the list as text. Ports left unset are looked up at each use, so a
 * store installed later is still picked up.
 */
#include "docks/todos/TodoTools.h"

#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/Graphemes.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include <QtCore/QJsonDocument>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace TodoTools {

namespace {

// run casts a tool's index to this enum, so the order must stay that of toolNames().
enum class Kind { add, list, complete };

constexpr qsizetype ledgerTitleLength = 90;

TodoStore &todoStore(const Ports &ports)
{
    return ports.store ? *ports.store : TodoStore::shared();
}

bool todoDockIsOn(const Ports &ports)
{
    return (ports.settings ? *ports.settings : Settings::shared()).value(SettingsKeys::edgeDockTodosEnabled);
}

QTimeZone todoZone(const Ports &ports)
{
    return ports.timeZone ? ports.timeZone() : QTimeZone::systemTimeZone();
}

QLocale todoLocale(const Ports &ports)
{
    return ports.locale ? ports.locale() : QLocale();
}

// A refusal still marks the to-do tools as used in the conversation, and the result's last member
// flags it as an error. No activity is set.
DispatchedTool todoFailed(const ToolCallRequest &call, const QString &text)
{
    DispatchedTool done;
    done.result = { call.id, text, true };
    done.marks.todoToolsUsedThisConversation = true;
    return done;
}

QString todoOpenSentence(int open)
{
    return open == 1 ? u"1 item is now open."_s : u"%1 items are now open."_s.arg(open);
}

DispatchedTool runListTodos(const ToolCallRequest &call, const QJsonObject &input, const Ports &ports)
{
    const TodoStore &store = todoStore(ports);
    DispatchedTool done;
    done.result = { call.id, TodoStore::listText(store.notes(), TodoStore::inputIncludeDone(input), todoZone(ports)),
        false };
    done.activity = u"Checked your to-do list"_s;
    done.marks.todoToolsUsedThisConversation = true;
    return done;
}

DispatchedTool runCompleteTodo(const ToolCallRequest &call, const QJsonObject &input, const Ports &ports)
{
    const std::optional<QString> id = TodoStore::inputID(input);
    if (!id)
        return todoFailed(call, u"A non-empty \"id\" is required. Call list_todos first to get one."_s);
    TodoStore &store = todoStore(ports);
    // This is a copy, so its id and text stay usable after the store has changed the list.
    const std::optional<TodoItem> note = TodoStore::noteMatchingID(*id, store.notes());
    if (!note)
        return todoFailed(call,
            u"No single item matches id \""_s + *id + u"\". Call list_todos and use an id exactly as shown."_s);
    DispatchedTool done;
    done.marks.todoToolsUsedThisConversation = true;
    const QString title = TodoLogic::title(note->text, TodoLogic::titleLength);
    // Has to come before toggle, which would open a finished note again. A repeated call therefore
    // succeeds and changes nothing.
    if (note->isDone) {
        done.result = { call.id, u"\""_s + title + u"\" is already ticked off."_s, false };
        return done;
    }
    store.toggle(note->id);
    done.result = { call.id, u"Ticked off \""_s + title + u"\"."_s, false };
    done.activity = u"Ticked off \""_s + TodoLogic::title(note->text, TodoLogic::shortTitleLength) + u'"';
    return done;
}

DispatchedTool runAddTodo(const ToolCallRequest &call, const QJsonObject &input, ToolCallScope &scope, const Ports &ports)
{
    const std::optional<QString> text = TodoStore::inputText(input);
    if (!text)
        return todoFailed(call, u"A non-empty \"text\" is required."_s);
    TodoStore &store = todoStore(ports);
    const QTimeZone zone = todoZone(ports);
    const QDateTime now = store.now();
    const std::optional<std::pair<QDateTime, bool>> explicitDue = TodoStore::inputDue(input, zone);
    const TodoLogic::Captured captured = TodoLogic::capture(*text, now, zone);
    // A readable due member wins over a time found in the text, and date and flag come from the
    // same source: due "2026-08-18" beside a text naming 15:00 gives the day alone, without a
    // time. The captured text is what gets stored in either case.
    const std::optional<QDateTime> due = explicitDue ? std::optional<QDateTime>(explicitDue->first) : captured.dueAt;
    const bool hasTime = explicitDue ? explicitDue->second : captured.hasTime;
    const TodoStore::Write write = store.add(captured.text, 0, due, hasTime, TodoStore::inputSource(input));
    if (!write.added)
        return todoFailed(call, write.refusal);
    // From here on the note as stored is used and not the input. The ledger is written only after
    // the store has accepted the note, so a refused addition leaves no record.
    const TodoItem &note = *write.added;

    ActionLedger &ledger = scope.ledger();
    ActionRecord record = ActionRecord::make(ActionRecord::Service::tasks, ledgerTitle(note.text),
        u"Added to your to-do list"_s, ActionRecord::State::completed, ledger.now());
    // A source that does not parse as a URL is left off the record, while the note keeps it.
    if (note.sourceURL) {
        const QUrl source(*note.sourceURL);
        if (source.isValid())
            record.source = source;
    }
    ledger.add(std::move(record));
    // Reported only when the number of attached catalogs is known and at least 2: to-dos plus one
    // other make 2, to-dos alone do not.
    if (ports.attachedCatalogs && ports.workflowCompleted) {
        const std::optional<int> attached = ports.attachedCatalogs(scope);
        if (attached && *attached >= 2)
            ports.workflowCompleted(*attached, false);
    }

    const QString title = TodoLogic::title(note.text, TodoLogic::titleLength);
    const QString shortTitle = TodoLogic::title(note.text, TodoLogic::shortTitleLength);
    QString content = u"Added \""_s + title + u"\" to the to-do list"_s;
    QString activity = u"Added \""_s + shortTitle + u"\" to your to-dos"_s;
    // The model gets the due time in the tools' own format, the user a label made for their
    // locale.
    if (note.dueAt) {
        content += u", due "_s + TodoStore::dueText(*note.dueAt, note.dueHasTime, zone);
        activity += u" \u2014 due "_s + TodoLogic::dueLabel(*note.dueAt, note.dueHasTime, now, zone, todoLocale(ports));
    }
    // Counted after the addition, so the new note is included.
    content += u". "_s + todoOpenSentence(store.openNotes());
    DispatchedTool done;
    done.result = { call.id, content, false };
    done.activity = activity;
    done.marks.todoToolsUsedThisConversation = true;
    return done;
}

} // namespace

QString ledgerTitle(const QString &text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    line = line.trimmed();
    // Length is counted in graphemes and the cut made at the matching string offset, so an emoji
    // built from several code units is not split. A line of 100 characters keeps 90, loses any
    // trailing space and gains the ellipsis.
    if (Graphemes::count(line) <= ledgerTitleLength)
        return line;
    QString cut = line.left(Graphemes::offsetAfter(line, ledgerTitleLength));
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + u'\u2026';
}

TodoToolService::TodoToolService(Ports ports)
    : m_ports(std::move(ports))
{
}

std::optional<ClientToolBudget::Catalog> TodoToolService::catalog(const ToolTurnFacts &facts)
{
    if (!facts.toolsAllowed || !todoDockIsOn(m_ports) || !ToolCatalogRules::askedServices(facts).todos)
        return std::nullopt;
    // promptSection looks for this same name among the attached catalogs.
    return ClientToolBudget::Catalog { u"todos"_s, ToolCatalogRules::askedPriority(facts, u"todos"_s),
        TodoStore::toolSpecs() };
}

QCoro::Task<std::optional<QString>> TodoToolService::promptSection(ToolTurnFacts, QStringList attachedNames)
{
    if (!attachedNames.contains(u"todos"_s))
        co_return std::nullopt;
    const TodoStore &store = todoStore(m_ports);
    co_return TodoStore::toolGuidance(store.openNotes(), store.now(), todoZone(m_ports));
}

QCoro::Task<std::optional<QString>> TodoToolService::unavailableNote(ToolTurnFacts facts, bool)
{
    if (!todoDockIsOn(m_ports)
        || !(facts.mentions.contains(u"todos"_s) || TodoLogic::mentionsTodoList(facts.query)))
        co_return std::nullopt;
    const TodoStore &store = todoStore(m_ports);
    co_return TodoStore::contextBlock(
        TodoStore::listText(store.notes(), false, todoZone(m_ports)), store.openNotes());
}

TodoToolExecutor::TodoToolExecutor(Ports ports)
    : m_ports(std::move(ports))
{
}

QStringList TodoToolExecutor::toolNames() const
{
    return { u"add_todo"_s, u"list_todos"_s, u"complete_todo"_s };
}

QCoro::Task<DispatchedTool> TodoToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    co_return run(call, scope);
}

DispatchedTool TodoToolExecutor::run(const ToolCallRequest &call, ToolCallScope &scope)
{
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    const int index = toolIndex(call.name);
    // Input that does not parse and an index past the last Kind are refused before any progress
    // label is shown.
    if (!input || index > int(Kind::complete)) {
        DispatchedTool refused;
        refused.result = { call.id, ToolInput::invalidInputText, true };
        return refused;
    }
    scope.showProgress(toolProgressLabel(call.name));
    switch (Kind(index)) {
    case Kind::add:
        return runAddTodo(call, input->object(), scope, m_ports);
    case Kind::list:
        return runListTodos(call, input->object(), m_ports);
    case Kind::complete:
        return runCompleteTodo(call, input->object(), m_ports);
    }
    return todoFailed(call, ToolInput::invalidInputText);
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports)
{
    // The services table holds plain pointers; the catalogs live as long as the process.
    static std::vector<std::unique_ptr<TodoToolService>> catalogs;
    // ports is copied here and moved into the executor on the next line, so this order must stay.
    // Each service has its own heap allocation, and the pointer handed out below stays valid when
    // the vector grows.
    catalogs.push_back(std::make_unique<TodoToolService>(ports));
    dispatcher.add(ToolOrder::todos, std::make_unique<TodoToolExecutor>(std::move(ports)));
    services.services.append(catalogs.back().get());
}

} // namespace TodoTools

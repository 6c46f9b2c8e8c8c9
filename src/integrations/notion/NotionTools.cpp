/*
 * Runs the Notion tools for the model and offers Notion as a source for context search, note
 * saving and spelling correction. The tool service decides whether a turn gets the Notion catalog
 * and prompt section. The executor then parses each call, hands it to notionRun and turns the
 * answer or the exception into a tool result. Context search takes a separate path from the same
 * client to its own hits and items. Nothing is reachable until registerInto() and
 * registerContextSource() have hooked these parts up.
 */
#include "integrations/notion/NotionTools.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/notion/NotionToolLogic.h"
#include "integrations/notion/NotionWorkspace.h"
#include "knowledge/brain/BrainLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"
#include "knowledge/spelling/TolerantSearch.h"
#include "vault/notes/NoteFlow.h"

#include <memory>

using namespace Qt::StringLiterals;
using NotionToolLogic::NotionToolName;

namespace NotionTools {

namespace {

// What one successful tool run hands to execute(). Failures are thrown instead, so this has no
// error field.
struct NotionAnswer {
    QString text;
    std::optional<QString> activity;
    // Set by search and page reading, whose text comes from the workspace. Creating and appending
    // leave it false, since they report on a write the model asked for.
    bool redacts = false;
    std::optional<TurnContext> capture;
};

// The parameters are taken by value so that the coroutine frame owns them: `object` refers into
// `input` and is used across the awaits.
QCoro::Task<NotionAnswer> notionRun(NotionToolName tool, QString toolName, ToolInput input)
{
    const QJsonObject &object = input.object();
    switch (tool) {
    case NotionToolName::search: {
        const QString query = NotionToolLogic::query(object);
        // A number or a number as text ("5"), clamped into 1...100; anything else gives 20.
        const int limit = LinearToolLogic::limit(object, 20, 100);
        QList<NotionClient::SearchResult> results = co_await NotionClient::search(query, limit);
        std::optional<QuerySpelling::Correction> correction;
        QString searched = query;
        // A respelling is tried only when the exact words found nothing. An empty query asks for
        // recent pages, so it has nothing to correct.
        if (results.isEmpty() && !query.isEmpty()) {
            correction = co_await TolerantSearch::search(query, TolerantSearch::Source::notion);
            if (correction) {
                try {
                    // `searched` changes only after this await succeeds, so a failed retry still
                    // reports the words the model sent.
                    results = co_await NotionClient::search(correction->corrected, limit);
                    searched = correction->corrected;
                } catch (const CancelledError &) {
                    // Cancellation must be caught ahead of the general handler, or a stopped turn
                    // would be answered as an ordinary empty search.
                    throw;
                } catch (const std::exception &) {
                    // The first search did succeed, so a failing retry does not fail the call.
                    // Dropping the correction leaves that empty result, with no respelling notice.
                    correction.reset();
                }
            }
        }
        QString text = NotionToolLogic::searchResultText(results);
        // The notice is also added when the corrected words found nothing; the flag tells it which
        // case applies.
        if (correction)
            text = TolerantSearch::respellingNotice(*correction, !results.isEmpty()) + text;
        NotionAnswer answer { text,
            searched.isEmpty() ? u"Listed recent Notion pages"_s : QString(u"Searched Notion for \u201C"_s + searched + u"\u201D"_s),
            true };
        if (TurnContext::sourceForTool(toolName)) {
            TurnContext context;
            context.source = TurnContext::Source::notion;
            for (const NotionClient::SearchResult &result : std::as_const(results))
                context.items.append(contextItem(result));
            if (correction)
                context.corrections = correction->replacements;
            answer.capture = context;
        }
        co_return answer;
    }
    case NotionToolName::readPage: {
        const QString id = NotionToolLogic::pageReference(object, u"page"_s);
        const NotionClient::Page page = co_await NotionClient::page(id);
        co_return NotionAnswer { NotionToolLogic::pageText(page), u"Read the Notion page \u201C"_s + page.title + u"\u201D"_s, true };
    }
    case NotionToolName::createPage: {
        // All three inputs are read before the request, so a bad one throws with nothing written
        // to Notion.
        const QString parent = NotionToolLogic::pageReference(object, u"parent"_s);
        const QString title = NotionToolLogic::title(object);
        const QString content = NotionToolLogic::requiredString(object, u"content"_s);
        // A creation that fails outright passes through to execute() and becomes a failed result.
        // A partial one is answered as a success, because the page exists.
        try {
            const NotionClient::Created created = co_await NotionClient::createPage(parent, title, content);
            co_return NotionAnswer { NotionToolLogic::createdText(created.id, created.url, title),
                u"Created the Notion page \u201C"_s + title + u"\u201D"_s };
        } catch (const NotionClient::PartialCreation &partial) {
            // Tell the model the page exists so it appends the rest instead of creating it again.
            co_return NotionAnswer { NotionToolLogic::createdText(partial.created().id, partial.created().url, title)
                    + u" Only part of its content was written: "_s + partial.failure().errorDescription()
                    + u" Use notion_append_to_page with id "_s + partial.created().id + u" for the rest."_s,
                u"Created the Notion page \u201C"_s + title + u"\u201D"_s };
        }
    }
    case NotionToolName::appendToPage: {
        const QString id = NotionToolLogic::pageReference(object, u"page"_s);
        const QString content = NotionToolLogic::requiredString(object, u"content"_s);
        co_await NotionClient::append(id, content);
        co_return NotionAnswer { u"Added the content to the end of the page."_s, u"Added to a Notion page"_s };
    }
    }
    // Each of the four tools returns from its own case, so this is reached only by an enum value
    // outside them.
    throw NotionToolLogic::ToolInputError(u"Unknown tool."_s);
}

} // namespace

TurnContext::Item contextItem(const NotionClient::SearchResult &result)
{
    return TurnContext::Item::fromNotionResult(
        { result.id, result.title.isEmpty() ? u"Untitled"_s : result.title, result.kind, result.url, result.lastEdited });
}

// The detail joins only the parts that apply: an edited database shows "database · edited" and the
// day, while a page without an edit time has an empty detail.
ContextSearchLogic::Hit contextHit(const NotionClient::SearchResult &result)
{
    QStringList detail;
    if (result.kind == u"database"_s)
        detail.append(u"database"_s);
    if (result.lastEdited)
        detail.append(u"edited "_s + BrainLogic::dayString(MemoryTime::fromDateTime(*result.lastEdited)));
    return { ContextSearchLogic::Source::notion, u"id "_s + result.id, result.title.isEmpty() ? u"Untitled"_s : result.title,
        detail.join(u" \u00B7 "_s), std::nullopt };
}

// Each result is added to both the hits and the captured items, so the two lists keep the same
// order and length. An exception does not leave this function: its text is kept and turned into a
// failure answer for the Notion source.
QCoro::Task<ContextSourceSearch> contextSearch(QString query, std::stop_token stop)
{
    QString failure;
    try {
        const QList<NotionClient::SearchResult> results
            = co_await NotionClient::search(query, int(ContextSearchLogic::hitsPerSource), stop);
        ContextSourceSearch found;
        QList<ContextSearchLogic::Hit> hits;
        for (const NotionClient::SearchResult &result : results) {
            hits.append(contextHit(result));
            found.items.append(contextItem(result));
        }
        found.result = { ContextSearchLogic::Source::notion, ContextSearchLogic::Hits { std::move(hits) } };
        co_return found;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return ContextSearch::failure(ContextSearchLogic::Source::notion, failure, stop);
}

// The catalog is offered only if the turn allows tools, Notion is connected and the rules find
// that the turn asks for Notion. None keeps the specifications out of the turn.
std::optional<ClientToolBudget::Catalog> NotionToolService::catalog(const ToolTurnFacts &facts)
{
    if (!facts.toolsAllowed || !NotionWorkspace::shared().isConnected() || !ToolCatalogRules::askedServices(facts).notion)
        return std::nullopt;
    return ClientToolBudget::Catalog { u"notion"_s, ToolCatalogRules::askedPriority(facts, u"notion"_s),
        NotionToolLogic::toolSpecs() };
}

QCoro::Task<std::optional<QString>> NotionToolService::promptSection(ToolTurnFacts, QStringList attachedNames)
{
    // The names are the attached catalogs'.
    const NotionWorkspace &workspace = NotionWorkspace::shared();
    // The catalog's own name, "notion", must be among those attached. Otherwise the prompt would
    // describe tools that the model was not given.
    if (!attachedNames.contains(u"notion"_s) || !workspace.isConnected())
        co_return std::nullopt;
    co_return NotionToolLogic::promptSection(workspace.workspaceName());
}

QStringList NotionToolExecutor::toolNames() const
{
    QStringList names;
    // The loop ends at the last enumerator, so a tool added after appendToPage needs this bound
    // moved as well as its name added to the list.
    for (int i = 0; i <= int(NotionToolName::appendToPage); ++i)
        names.append(NotionToolLogic::rawValue(NotionToolName(i)));
    return names;
}

QCoro::Task<DispatchedTool> NotionToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<NotionToolName> tool = NotionToolLogic::toolName(call.name);
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // The result starts as a failure with the invalid-input text. An unknown name or unreadable
    // JSON returns it as it is, a thrown error replaces only its content, and only a finished run
    // overwrites it with a success.
    DispatchedTool done { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
    if (!tool || !input)
        co_return done;
    // Set before the run, so a call that Notion refuses still counts as use, while one with an
    // unknown name or unreadable input does not.
    done.marks.notionToolsUsedThisConversation = true;
    scope.showProgress(toolProgressLabel(call.name));
    try {
        NotionAnswer answer = co_await notionRun(*tool, call.name, *input);
        // What was read is redacted; what Notion said went wrong is not.
        done.result = { call.id, answer.redacts ? PrivacyRedactor::redact(answer.text) : answer.text, false };
        done.activity = answer.activity;
        done.capture = answer.capture;
    } catch (const CancelledError &) {
        // Cancellation goes on to the caller instead of becoming a tool result for the model to
        // answer.
        throw;
    } catch (const std::exception &error) {
        done.result.content = QString::fromUtf8(error.what());
    }
    co_return done;
}

// The first callback is asked for the connection state when it is called, so connecting or
// disconnecting later needs no new registration.
void registerContextSource(DesktopContextSourceSearcher &searcher)
{
    searcher.setServiceSearch(ContextSearchLogic::Source::notion,
        { [] { return NotionWorkspace::shared().isConnected(); }, &contextSearch });
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // A note saved to a Notion destination becomes a new page under the chosen one, titled from the note.
    NoteFlow::setNotionPageWriter([](NoteDraft draft) -> QCoro::Task<QString> {
        // A title of only spaces counts as none and gets the fixed one.
        const QString title = draft.title.trimmed().isEmpty() ? QStringLiteral("From Quorvel") : draft.title.trimmed();
        const NotionClient::Created created = co_await NotionClient::createPage(
            draft.destination.path, title, NotionClient::noteMarkdown(draft.body, draft.tags));
        // The caller gets the page's URL, or its id when Notion returned no URL.
        co_return created.url.value_or(created.id);
    });
    // Static because the services list keeps this object's address, which must stay valid after
    // this function returns. The executor, by contrast, is handed over to the dispatcher.
    static NotionToolService catalog;
    dispatcher.add(ToolOrder::notion, std::make_unique<NotionToolExecutor>());
    services.services.append(&catalog);
    // The empty query lists recently edited pages and databases, and 100 is the most that one
    // search returns, so corrections can draw on at most 100 titles.
    TolerantSearch::setNameSource(TolerantSearch::Source::notion, []() -> QCoro::Task<QStringList> {
        QStringList titles;
        for (const NotionClient::SearchResult &result : co_await NotionClient::search(QString(), 100))
            titles.append(result.title);
        co_return titles;
    });
}

} // namespace NotionTools

/*
 * Runs the Slack tools the model calls and also offers Slack search as a context source. A turn
 * gets the catalog only if tools are allowed, Slack is connected and the turn asks for it; execute
 * then parses the call, slackRun talks to Slack and fills a SlackAnswer, and execute redacts and
 * packs it for the dispatcher. Posting goes through a review that waits for the user's decision,
 * and the answer reports that outcome. Ordinary failures become error results the model can read,
 * while cancellation passes through to the caller.
 */
#include "integrations/slack/SlackTools.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "integrations/slack/SlackPostFlow.h"
#include "integrations/slack/SlackToolLogic.h"
#include "integrations/slack/SlackWorkspace.h"
#include "knowledge/spelling/TolerantSearch.h"

#include <memory>

using namespace Qt::StringLiterals;
using SlackToolLogic::SlackToolName;

namespace SlackTools {

namespace {

// Adds a plain "s" except for exactly one: "1 message", "0 messages".
QString slackCounted(qsizetype n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

/// The text and activity line of a successful call, and what a search read.
struct SlackAnswer {
    QString text;
    // Stays empty for a post that failed or was declined, so those calls report no activity line.
    std::optional<QString> activity;
    bool isError = false;
    // Turned off for the post tool, whose answer carries the channel and the link as they are.
    bool redacts = true;
    std::optional<TurnContext> capture;
};

// `ports` refers to the copy in slackRun's own frame, which stays alive because slackRun awaits
// this task. The draft is taken by value and moved on.
QCoro::Task<SlackPostOutcome> slackReview(
    const Ports &ports, ToolScopeRef scope, SlackMessageDraft draft, std::optional<QUuid> requestID)
{
    if (ports.requestReview)
        co_return co_await ports.requestReview(std::move(draft), requestID);
    // The resolving of the channel came before this, so the scope may no longer be there. That
    // counts as a decline: without a place to show the review, nothing is posted.
    ToolCallScope *live = scope.get();
    if (!live)
        co_return SlackPostOutcome::cancelled();
    // The panel's view model owns the post flow (its ledger record, the account check).
    if (auto *model = qobject_cast<SpotlightViewModel *>(live->scopeOwner()))
        co_return co_await SlackPostFlow::of(*model).requestReview(std::move(draft), requestID);
    // An owner that is not the view model has no post flow, so its review cards are asked
    // directly.
    co_return co_await live->reviewCards().requestSlackReview(std::move(draft));
}

// The parameters are values on purpose: the coroutine suspends at each request, and its frame has
// to own what it reads afterwards.
QCoro::Task<SlackAnswer> slackRun(SlackToolName tool, QString toolName, QJsonObject input, Ports ports,
    ToolScopeRef scope, std::optional<QUuid> requestID, QTimeZone zone)
{
    switch (tool) {
    case SlackToolName::listChannels: {
        const int limit = SlackToolLogic::count(input, u"limit"_s, 100, 1000);
        const QList<SlackClient::Channel> channels = co_await SlackClient::listChannels(limit, true);
        co_return SlackAnswer { SlackToolLogic::channelsText(channels),
            u"Looked at "_s + slackCounted(channels.size(), u"Slack channel"_s) };
    }
    case SlackToolName::searchMessages: {
        // Input is read before the first request, so a missing query fails without reaching Slack.
        const QString query = SlackToolLogic::query(input);
        const int count = SlackToolLogic::count(input, u"count"_s, 20, 100);
        QList<SlackClient::SearchHit> hits = co_await SlackClient::searchMessages(query, count);
        std::optional<QuerySpelling::Correction> correction;
        QString searched = query;
        // Only an empty result leads to a second try with a corrected spelling; one hit is enough
        // to keep the query as typed.
        if (hits.isEmpty()) {
            correction = co_await TolerantSearch::search(query, TolerantSearch::Source::slack);
            if (correction) {
                try {
                    hits = co_await SlackClient::searchMessages(correction->corrected, count);
                    searched = correction->corrected;
                } catch (const CancelledError &) {
                    // Kept ahead of the general handler: cancellation has to end the run, not
                    // count as a failed second try.
                    throw;
                } catch (const std::exception &) {
                    // The first search did succeed, merely without hits, so an error in the second
                    // is not reported. Dropping the correction makes the answer read as if none
                    // had been tried; `searched` still holds the original query, as it changes
                    // only after success.
                    correction.reset();
                }
            }
        }
        const QHash<QString, QString> names = co_await SlackClient::userNames();
        TurnContext context;
        context.source = TurnContext::Source::slack;
        for (const SlackClient::SearchHit &hit : std::as_const(hits))
            context.items.append(contextItem(hit, names, zone));
        if (correction)
            context.corrections = correction->replacements;
        QString text = SlackToolLogic::searchText(hits, names, zone);
        // Put in front so the model learns that the words were changed before it reads the hits;
        // the flag says whether the new spelling found anything.
        if (correction)
            text = TolerantSearch::respellingNotice(*correction, !hits.isEmpty()) + text;
        SlackAnswer answer { text, u"Searched Slack for \u201C"_s + searched + u"\u201D"_s };
        // The captured items travel beside the text, and only for a tool name that TurnContext
        // knows as a source.
        if (TurnContext::sourceForTool(toolName))
            answer.capture = context;
        co_return answer;
    }
    case SlackToolName::readChannel: {
        const QString channel = SlackToolLogic::channel(input);
        const int limit = SlackToolLogic::count(input, u"limit"_s, 15, 200);
        const QString id = co_await SlackClient::resolveChannelID(channel);
        const QList<QJsonObject> messages = co_await SlackClient::history(id, limit);
        // Looks up just the users these messages refer to, not the whole workspace.
        const QHash<QString, QString> names
            = co_await SlackClient::resolveUserNames(SlackClient::referencedUserIDs(messages));
        const QString place = placeName(channel);
        const QString counted = slackCounted(messages.size(), u"message"_s);
        // Slack's history comes newest first, so the list is rendered in reverse. An empty channel
        // gets one sentence instead of a heading: "#eng — 3 messages" against "No messages in
        // #eng."
        const QString text = messages.isEmpty() ? QString(u"No messages in "_s + place + u"."_s)
                                                : QString(place + u" \u2014 "_s + counted + u"\n\n"_s
                                                    + SlackToolLogic::messagesText(messages, names, true, zone));
        co_return SlackAnswer { text, u"Read "_s + counted + u" from "_s + place };
    }
    case SlackToolName::readThread: {
        const QString channel = SlackToolLogic::channel(input);
        // The dereference holds because a required timestamp is either returned or thrown about.
        const QString ts = *SlackToolLogic::threadTimestamp(input, u"thread_ts"_s, true);
        const QString id = co_await SlackClient::resolveChannelID(channel);
        const QList<QJsonObject> messages = co_await SlackClient::replies(id, ts, 15);
        const QHash<QString, QString> names
            = co_await SlackClient::resolveUserNames(SlackClient::referencedUserIDs(messages));
        const QString place = placeName(channel);
        const QString where = u"thread in "_s + place;
        // Thread replies arrive with the parent first, so here the order is kept.
        const QString text = messages.isEmpty()
            ? QString(u"No messages in "_s + where + u"."_s)
            : QString(where + u" \u2014 "_s + slackCounted(messages.size(), u"message"_s) + u"\n\n"_s
                + SlackToolLogic::messagesText(messages, names, false, zone));
        co_return SlackAnswer { text, u"Read a thread in "_s + place };
    }
    case SlackToolName::postMessage: {
        const SlackToolLogic::PostInput post = SlackToolLogic::postDraft(input);
        // The channel is resolved before the review opens, so a failure there surfaces without the
        // user being shown a card.
        const QString id = co_await SlackClient::resolveChannelID(post.channel);
        const QString proposed = placeName(post.channel);
        SlackMessageDraft draft { id, proposed, post.text, post.threadTS };
        const SlackPostOutcome outcome = co_await slackReview(ports, scope, std::move(draft), requestID);
        SlackAnswer answer;
        answer.redacts = false;
        switch (outcome.kind) {
        case SlackPostOutcome::Kind::posted:
            // The user can change the channel on the card, and the model has to be told: proposed
            // "#eng" and posted "#ops" gives "Message posted to #ops (the user changed the channel
            // from #eng)", then the link or a full stop.
            answer.text = u"Message posted to "_s + outcome.channel
                + (outcome.channel != proposed ? QString(u" (the user changed the channel from "_s + proposed + u")"_s)
                                               : QString())
                + (outcome.permalink ? QString(u": "_s + *outcome.permalink) : u"."_s);
            answer.activity = u"Posted a message to "_s + outcome.channel;
            break;
        case SlackPostOutcome::Kind::failed:
            answer.text = u"Posting failed: "_s + outcome.message;
            answer.isError = true;
            break;
        case SlackPostOutcome::Kind::cancelled:
            // A decline is a valid answer, so isError stays false; the wording is what keeps the
            // model from trying again.
            answer.text
                = u"The user reviewed the Slack message and chose not to post it. Do not retry or repost \u2014 acknowledge their choice and ask what they'd like to do instead."_s;
            break;
        }
        co_return answer;
    }
    }
    // Each case above returns, so only a value outside the enum gets here.
    throw SlackToolLogic::ToolInputError(u"Unknown tool."_s);
}

} // namespace

TurnContext::Item contextItem(
    const SlackClient::SearchHit &hit, const QHash<QString, QString> &names, const QTimeZone &timeZone)
{
    // Redacted here because these items do not pass through the redaction execute applies to the
    // answer's text. Names and markup are resolved first, so the redactor sees the text as it will
    // be shown.
    const QString cleaned = PrivacyRedactor::redact(SlackClient::plainText(hit.text, names));
    TurnContext::Item item;
    // Channel and timestamp together name a message, as in "C0421ABCD-1721774400.000200"; a
    // timestamp alone could occur in two channels.
    item.id = hit.channelID + u'-' + hit.timestamp;
    const QStringList lines = cleaned.split(u'\n', Qt::SkipEmptyParts);
    // Blank lines are skipped, so "\nHi\nthere" gets the title "Hi". A message without text is
    // titled by its author.
    item.title = lines.isEmpty() ? QString(u"Message from @"_s + hit.author) : lines.first();
    QStringList detail { u'#' + hit.channelName, u'@' + hit.author };
    if (const auto day = SlackToolLogic::dayLabel(hit.timestamp, timeZone))
        detail.append(*day);
    item.detail = detail.join(u" \u00B7 "_s);
    if (hit.permalink) {
        // A link that fails strict parsing is left out and the item is kept.
        const QUrl url(*hit.permalink, QUrl::StrictMode);
        if (url.isValid())
            item.url = url;
    }
    return item;
}

// The callbacks capture nothing, so they can outlive this call, and the connection is asked for at
// each use rather than fixed at registration.
void registerContextSource(DesktopContextSourceSearcher &searcher)
{
    searcher.setServiceSearch(ContextSearchLogic::Source::slack,
        { [] { return SlackWorkspace::shared().isConnected(); },
            [](QString query, std::stop_token stop) { return contextSearch(std::move(query), std::move(stop)); } });
}

// Asks for at most 8 matches and hands the stop token to both requests. Errors are not caught
// here; they reach whoever awaits the search.
QCoro::Task<ContextSourceSearch> contextSearch(QString query, std::stop_token stop)
{
    const QList<SlackClient::SearchHit> found = co_await SlackClient::searchMessages(query, 8, stop);
    const QHash<QString, QString> names = co_await SlackClient::userNames(stop);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    ContextSourceSearch search;
    ContextSearchLogic::Hits hits;
    for (const SlackClient::SearchHit &hit : found) {
        // Reads like "#eng · channel C0421ABCD · ts 1721774400.000200"; the channel part is left
        // out when the hit has no id.
        QString locator = u'#' + hit.channelName;
        if (!hit.channelID.isEmpty())
            locator += u" \u00B7 channel "_s + hit.channelID;
        locator += u" \u00B7 ts "_s + hit.timestamp;
        hits.hits.append({ ContextSearchLogic::Source::slack, locator, u'@' + hit.author,
            SlackToolLogic::dayLabel(hit.timestamp, zone), SlackClient::plainText(hit.text, names) });
        // Filled in step with hits.hits, so the same index means the same message in both lists.
        search.items.append(contextItem(hit, names, zone));
    }
    search.result = { ContextSearchLogic::Source::slack, std::move(hits) };
    co_return search;
}

// Expects a reference without a leading "#", since it adds one: "eng" becomes "#eng". An id would
// mean nothing to a reader, so it becomes "the channel".
QString placeName(const QString &reference)
{
    return SlackToolLogic::looksLikeSlackID(reference) ? u"the channel"_s : QString(u'#' + reference);
}

std::optional<ClientToolBudget::Catalog> SlackToolService::catalog(const ToolTurnFacts &facts)
{
    // The record, not the keyring, says whether Slack is connected.
    if (!facts.toolsAllowed || !SlackWorkspace::shared().isConnected() || !ToolCatalogRules::askedServices(facts).slack)
        return std::nullopt;
    // promptSection looks for this same name among the attached catalogs, so the two literals must
    // stay equal.
    return ClientToolBudget::Catalog { u"slack"_s, ToolCatalogRules::askedPriority(facts, u"slack"_s),
        SlackToolLogic::toolSpecs() };
}

QCoro::Task<std::optional<QString>> SlackToolService::promptSection(ToolTurnFacts, QStringList attachedNames)
{
    // The names are the attached catalogs'.
    const SlackWorkspace &workspace = SlackWorkspace::shared();
    // The catalog may not have been attached, and then the prompt must not speak of tools the turn
    // lacks. The user name is needed as well, because the rules are written around it; a missing
    // team name has a fallback.
    if (!attachedNames.contains(u"slack"_s) || !workspace.userName())
        co_return std::nullopt;
    co_return SlackToolLogic::promptSection(*workspace.userName(), workspace.teamName().value_or(u"your workspace"_s));
}

SlackToolExecutor::SlackToolExecutor(Ports ports)
    : m_ports(std::move(ports))
{
}

QStringList SlackToolExecutor::toolNames() const
{
    QStringList names;
    // Relies on postMessage being the last enumerator. A tool added after it would not be listed
    // until this bound moves.
    for (int i = 0; i <= int(SlackToolName::postMessage); ++i)
        names.append(SlackToolLogic::rawValue(SlackToolName(i)));
    return names;
}

QCoro::Task<DispatchedTool> SlackToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<SlackToolName> tool = SlackToolLogic::toolName(call.name);
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // Starts out as the error result, returned as it is for an unknown name or unreadable JSON.
    // The handler below relies on this too: it replaces only the content and keeps the call id and
    // the error flag.
    DispatchedTool done { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
    if (!tool || !input)
        co_return done;
    // Set before the run, so a call that fails later still counts as Slack use.
    done.marks.slackToolsUsedThisConversation = true;
    scope.showProgress(toolProgressLabel(call.name));
    // Read once per call, so the text and the captured items agree on the day of a message.
    const QTimeZone zone = m_ports.timeZone ? m_ports.timeZone() : QTimeZone::systemTimeZone();
    try {
        // The last use of `scope` itself. From here on the run holds a ToolScopeRef, which it asks
        // again after waiting.
        SlackAnswer answer = co_await slackRun(
            *tool, call.name, input->object(), m_ports, ToolScopeRef(scope), scope.requestID(), zone);
        // Error texts go out unredacted, as do the post tool's answers.
        done.result = { call.id, answer.redacts && !answer.isError ? PrivacyRedactor::redact(answer.text) : answer.text,
            answer.isError };
        done.activity = answer.activity;
        done.capture = answer.capture;
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        // Carries the sentences of ToolInputError as well as request errors, so the model can
        // correct its input and call again.
        done.result.content = QString::fromUtf8(error.what());
    }
    co_return done;
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports)
{
    // Only the address is handed to `services`, so the object must outlive them; static storage
    // sees to that.
    static SlackToolService catalog;
    dispatcher.add(ToolOrder::slack, std::make_unique<SlackToolExecutor>(std::move(ports)));
    services.services.append(&catalog);
    // Supplies the words the spelling correction in the search tool draws on; the vocabulary is
    // fetched when asked for, not at registration.
    TolerantSearch::setNameSource(TolerantSearch::Source::slack, [] { return SlackClient::vocabulary(); });
}

} // namespace SlackTools

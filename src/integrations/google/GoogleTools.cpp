/*
 * Runs the model's Google tool calls, offers those tools to a turn, and supplies the prompt text
 * for turns that have them or must do without. A call enters GoogleToolExecutor::execute, which
 * parses the JSON, marks what the conversation has now touched, and awaits one of the run
 * functions; exceptions they throw become error results the model can read. Deleting an event and
 * sending an email go through a review card first, and a user's refusal is reported as an ordinary
 * result. GoogleToolService decides per turn between tool specifications, a prompt section and a
 * note, which may contain a calendar listing read in advance. registerInto connects the static
 * service, the respeller and the executor, and has to run before the dispatcher can route these
 * calls.
 */
#include "integrations/google/GoogleTools.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/async/WithTimeout.h"
#include "conversation/ReviewFlows.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/TurnContext.h"
#include "conversation/ledger/OutwardWriteError.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/google/GoogleEventInputs.h"
#include "integrations/google/GoogleMailLogic.h"
#include "integrations/google/GoogleMessageLogic.h"
#include "integrations/google/GoogleToolCatalog.h"
#include "knowledge/spelling/TolerantSearch.h"
#include "platform/mail/LocalMailLogic.h"
#include "platform/mail/LocalMailQuery.h"
#include "platform/mail/LocalMailService.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QLocale>

using namespace Qt::StringLiterals;
using GoogleToolLogic::GoogleToolName;

namespace GoogleTools {

namespace {

const QString invalidJsonText = u"The tool input was not valid JSON. Retry with a well-formed input object."_s;
// Compared before the count is raised, so the first three delete calls of a turn go ahead and the
// fourth is turned away.
constexpr int maxCalendarDeletesPerTurn = 3;

// Gives the progress text that execute shows before a tool starts. The switch has no default, so a
// compiler that checks enum switches can point out a newly added tool without a label.
QString toolLabel(GoogleToolName name)
{
    switch (name) {
    case GoogleToolName::listCalendarEvents:
        return u"Checking your calendar…"_s;
    case GoogleToolName::createCalendarEvent:
        return u"Adding to your calendar…"_s;
    case GoogleToolName::updateCalendarEvent:
        return u"Updating the event…"_s;
    case GoogleToolName::deleteCalendarEvent:
        return u"Removing the event…"_s;
    case GoogleToolName::sendEmail:
        return u"Preparing an email…"_s;
    case GoogleToolName::searchEmail:
        return u"Searching your email…"_s;
    case GoogleToolName::readEmail:
        return u"Reading an email…"_s;
    }
    return {};
}

// Builds the answer for successes and errors alike. The marks travel with both, so a call that
// failed after touching Google data still records that. Error results leave out the activity,
// which is why it defaults to none.
DispatchedTool toolResult(const ToolCallRequest &call, const ConversationToolUse &marks, QString content,
    bool isError, std::optional<QString> activity = std::nullopt)
{
    DispatchedTool result;
    result.result = { call.id, std::move(content), isError };
    result.activity = std::move(activity);
    result.marks = marks;
    return result;
}

QString quoted(const QString &title)
{
    return u'"' + title + u'"';
}

// One static object, so its address serves as an identity: leastFormPorts compares against it to
// tell whether a real respeller was supplied.
MailRespeller &leastRespeller()
{
    static MailRespeller respeller;
    return respeller;
}

/// The executor the app registered (it lives as long as the app's dispatcher).
GoogleToolExecutor *&registeredExecutor()
{
    // Null until registerInto stores the executor. The function returns a reference to this
    // pointer, so the same accessor serves for setting and reading; the dispatcher owns the object
    // itself.
    static GoogleToolExecutor *executor = nullptr;
    return executor;
}

/// The store's folder when it is ready; throws its error otherwise.
void requireReadyStore(LocalMailService &mail)
{
    // The errors thrown below end up in execute's handlers, so the model gets their text as the
    // tool result.
    const LocalMailStore::Availability availability = mail.availability();
    if (availability.kind == LocalMailStore::Availability::Kind::accessDenied)
        throw LocalMailStore::StoreError::accessDenied();
    if (availability.kind == LocalMailStore::Availability::Kind::notConfigured)
        throw LocalMailStore::StoreError::noStore();
}

// Tells the model that the results belong to another spelling than the one it asked for. With
// “recieve” typed and “receive” meant, the pair reads “recieve” → “receive”; several pairs are
// joined by commas. The wording depends on whether the respelled search found something.
QString respellingNotice(const QString &original, const Respelling &respelling, bool found)
{
    QStringList pairs;
    for (const auto &replacement : respelling.replacements)
        pairs.append(u"“"_s + replacement.typed + u"” → “"_s + replacement.meant + u"”"_s);
    if (found)
        return u"Nothing matched “"_s + original + u"”, so these are the results for “"_s + respelling.text + u"” ("_s
            + pairs.join(u", "_s)
            + u" looks like a misspelling). If you rely on them, tell the user which spelling you searched.\n\n"_s;
    return u"Nothing matched “"_s + original + u"”, and nothing matched the respelled “"_s + respelling.text + u"” ("_s
        + pairs.join(u", "_s) + u") either.\n\n"_s;
}

// This is the write handed to the review cards. The event is taken by value so that it lives in
// the coroutine's own frame while the request is pending.
QCoro::Task<void> deleteApprovedEvent(GoogleToolLogic::CalendarEvent event)
{
    co_await GoogleClient::deleteEvent(event.id);
}

// Reads the window from the input, fetches the events and returns them twice: as text for the
// model and as structured items in the capture. Bad input throws before Google is asked.
QCoro::Task<DispatchedTool> runList(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    const auto window = GoogleToolLogic::ListWindow::fromInput(input, QDateTime::currentDateTimeUtc(), zone);
    const GoogleClient::EventListing listing
        = co_await GoogleClient::listEventPages(window.timeMin, window.timeMax, zone);
    const QList<GoogleToolLogic::CalendarEvent> &events = listing.events;
    // listing.more goes into the text as well, so the listing is formatted with the knowledge that
    // further events exist beyond those fetched.
    DispatchedTool result = toolResult(
        call, marks, GoogleToolLogic::eventListing(events, zone, listing.more), false, u"Checked your calendar"_s);
    TurnContext capture;
    capture.source = TurnContext::Source::calendar;
    for (const auto &event : events)
        capture.items.append(TurnContext::Item::fromCalendarEvent(event, zone));
    result.capture = capture;
    co_return result;
}

// The input is checked in full before the request, so an input error means that nothing was
// created. The result is described from the event Google returned and not from what the model
// sent.
QCoro::Task<DispatchedTool> runCreate(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    const auto event = GoogleToolLogic::EventCreateInput::fromInput(input, zone);
    const GoogleToolLogic::CalendarEvent created
        = co_await GoogleClient::createEvent(event.requestBody(zone), std::nullopt, zone);
    // Posted only once the awaited request has returned. A failed request throws past this line,
    // so listeners are not told of a change that was not confirmed.
    EventBus::shared().post(EventNames::calendarDidChange);
    co_return toolResult(call, marks, u"Created event:\n"_s + GoogleToolLogic::eventLine(created, zone), false,
        u"Added "_s + quoted(created.title) + u" to your calendar"_s);
}

// Works like runCreate, except that the input is read as a patch which also carries the id of the
// event to change.
QCoro::Task<DispatchedTool> runUpdate(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    const auto patch = GoogleToolLogic::EventUpdatePatch::fromInput(input, zone);
    const GoogleToolLogic::CalendarEvent updated
        = co_await GoogleClient::updateEvent(patch.eventID, patch.requestBody(zone), std::nullopt, zone);
    EventBus::shared().post(EventNames::calendarDidChange);
    co_return toolResult(call, marks, u"Updated event:\n"_s + GoogleToolLogic::eventLine(updated, zone), false,
        u"Updated "_s + quoted(updated.title));
}

// Never deletes by itself: it fetches the event, shows it on a card and reports what came of it.
// The checks run from cheap to costly: the id, then the turn's limit, then the request to Google,
// then the user.
QCoro::Task<DispatchedTool> runDelete(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    const auto id = GoogleToolLogic::stringInput(input, u"event_id"_s);
    if (!id)
        co_return toolResult(call, marks, u"Missing required field 'event_id'."_s, true);
    // The counter sits in the turn's guards and not in this call, so it adds up over separate
    // delete calls in one response. With 2 asked, this call makes it 3 and the next one is
    // refused.
    int &asked = scope.turnGuards().calendarDeletes;
    if (asked >= maxCalendarDeletesPerTurn)
        co_return toolResult(call, marks,
            u"You've already asked the user about %1 events in this response. Name any others in your answer and let them ask again."_s
                .arg(maxCalendarDeletesPerTurn),
            true);
    // Raised before the first suspension, so another delete call that starts while this one waits
    // already sees it. An event that then cannot be fetched still uses up one of the three.
    ++asked;
    // Fetched so that the card can show the real event, and so that an unknown id fails here,
    // before the user is asked anything.
    const GoogleToolLogic::CalendarEvent event = co_await GoogleClient::getEvent(*id, zone);
    // The conversation may have ended while the event was being fetched, so the scope is looked up
    // again. The reference taken at the top must not be used from here on.
    ToolCallScope *live = ref.get();
    if (!live)
        co_return toolResult(call, marks, u"The conversation ended before the event could be confirmed."_s, true);
    ReviewFlows &cards = live->reviewCards();
    // Installs the Google deletion only when no write is set yet, so one supplied earlier stays in
    // place. The set is copied, changed in one member and put back, which keeps the other writes
    // as they were.
    if (!cards.writes().deleteCalendarEvent) {
        ReviewFlows::Writes writes = cards.writes();
        writes.deleteCalendarEvent = &deleteApprovedEvent;
        cards.setWrites(std::move(writes));
    }
    const CalendarDeleteOutcome outcome = co_await cards.requestCalendarDeleteConfirmation(event);
    // Keeping the event is the user's choice and not a failure, so isError is false and the text
    // tells the model not to try again.
    if (outcome.isCancelled())
        co_return toolResult(call, marks,
            u"The user reviewed the event and chose to keep it. It was NOT deleted. Do not retry — acknowledge their choice and ask what they'd like to do instead."_s,
            false);
    // Relies on an outcome that is not cancelled carrying the deleted event. The cancelled check
    // above therefore has to come first.
    const QString title = outcome.deletedSubject->title;
    co_return toolResult(call, marks,
        u"The user approved the deletion. \"%1\" has been removed from their calendar."_s.arg(title), false,
        u"Removed "_s + quoted(title) + u" from your calendar"_s);
}

// Turns the input into a draft and waits for the user's review; no mail is sent from this
// function. The three outcomes give a success, an error, and a plain result for a refusal.
QCoro::Task<DispatchedTool> runSend(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    const GoogleToolLogic::SendEmailInput email = GoogleToolLogic::sendEmailInput(input);
    // Joined from the tool input before the review begins, and used for the activity line once the
    // mail has gone out.
    const QString recipients = email.to.join(u", "_s);
    // The last member starts empty because the tool input supplies no files. Those the user adds
    // on the card come back in outcome.attachments.
    EmailDraft draft { email.to, email.cc, email.subject, email.body, {} };
    const EmailReviewOutcome outcome = co_await scope.requestEmailReview(std::move(draft));
    switch (outcome.kind) {
    case EmailReviewOutcome::Kind::sent: {
        QString content = u"Email sent (message id "_s + outcome.messageID + u")."_s;
        const qsizetype n = outcome.attachments.size();
        // One file gives "1 file", two give "2 files". The names are appended after both arg
        // calls, so a file name containing something like %1 is not taken for a placeholder.
        if (n > 0)
            content += u" The user attached %1 file%2 before sending: "_s.arg(n).arg(n == 1 ? u""_s : u"s"_s)
                + outcome.attachments.join(u", "_s) + u'.';
        co_return toolResult(call, marks, content, false, u"Sent an email to "_s + recipients);
    }
    case EmailReviewOutcome::Kind::failed:
        co_return toolResult(call, marks, u"Sending failed: "_s + outcome.message, true);
    case EmailReviewOutcome::Kind::cancelled:
        break;
    }
    co_return toolResult(call, marks,
        u"The user reviewed the email and chose not to send it. Do not retry or resend — acknowledge their choice and ask what they'd like to do instead."_s,
        false);
}

// Searches the local mail store, and when nothing matches tries once more with a corrected
// spelling. From there on, text holds the query that the messages in found belong to.
QCoro::Task<DispatchedTool> runSearch(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    LocalMailService &mail = env.mail();
    // Comes before the input is read, so a store that is not ready is reported even when the input
    // is faulty too.
    requireReadyStore(mail);
    const GoogleMailLogic::SearchInput search = GoogleMailLogic::searchInput(input);
    // Taken once and used for both searches and for the notes at the end, so they are all measured
    // against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    LocalMailStore::SearchResult found
        = co_await mail.search(LocalMailStore::parseQuery(search.query, search.maxResults, now));
    QString text = search.query;
    std::optional<Respelling> respelling;
    // A respelling is sought only after an empty result, so a query that matches as typed is never
    // altered.
    if (found.messages.isEmpty()) {
        respelling = co_await env.respeller->respell(search.query);
        if (respelling) {
            // The retry is optional, so its failure must not turn a completed search into an
            // error; without this block the exception would reach execute.
            try {
                LocalMailStore::SearchResult again = co_await mail.search(
                    LocalMailStore::parseQuery(respelling->text, search.maxResults, now));
                // Result and query are replaced together, and only after the second search has
                // returned. This happens even if that search is empty too.
                found = std::move(again);
                text = respelling->text;
            } catch (const std::exception &) {
                // The first, empty result stands.
            }
        }
    }
    TurnContext capture;
    capture.source = TurnContext::Source::mail;
    for (const auto &message : std::as_const(found.messages))
        capture.items.append(TurnContext::Item::fromMailMessage(message));
    // The comparison tells whether the respelled search completed, since text is switched only
    // then. The corrections are recorded in that case whether or not there were matches.
    if (respelling && text == respelling->text)
        capture.corrections = respelling->replacements;
    const bool hasMessages = !found.messages.isEmpty();
    QString content = respelling ? respellingNotice(search.query, *respelling, hasMessages) : QString();
    content += GoogleMailLogic::searchResultText(found.messages, text)
        + LocalMailLogic::promptNotes(found.storeNewest, now, found.bodyScanTruncated,
            LocalMailLogic::syncNoteThresholdSeconds);
    DispatchedTool result = toolResult(call, marks, content, false,
        u"Searched your email for “"_s + text + (hasMessages ? u"”"_s : u"” — no matches"_s));
    result.capture = capture;
    // When the scan of message bodies was cut short, a match may have been missed, so the result
    // is flagged as well as described in the notes.
    result.incompleteRead = found.bodyScanTruncated;
    co_return result;
}

// Reads one message by id from the local store. As in runSearch, the store is checked before the
// input.
QCoro::Task<DispatchedTool> runRead(ToolCallRequest call, ConversationToolUse marks, QJsonObject input, QTimeZone zone,
    ToolScopeRef ref, Environment env)
{
    Q_UNUSED(zone)
    Q_UNUSED(env)
    ToolCallScope &scope = *ref.get();
    Q_UNUSED(scope)
    LocalMailService &mail = env.mail();
    requireReadyStore(mail);
    const QString id = GoogleMailLogic::messageIDInput(input);
    const GoogleMailLogic::MailMessage message = co_await mail.readMessage(id);
    TurnContext capture;
    capture.source = TurnContext::Source::mail;
    capture.items.append(TurnContext::Item::fromMailMessage(message));
    // A message without a subject gets a general activity line in place of an empty pair of
    // quotes.
    DispatchedTool result = toolResult(call, marks, GoogleMailLogic::messageText(message), false,
        message.subject.isEmpty() ? u"Read an email"_s : u"Read \""_s + message.subject + u'"');
    result.capture = capture;
    co_return result;
}

} // namespace

MailRespeller::~MailRespeller() = default;

// The least form offers no respelling, so runSearch keeps its first, empty result and adds no
// notice.
QCoro::Task<std::optional<Respelling>> MailRespeller::respell(QString query)
{
    Q_UNUSED(query)
    co_return std::nullopt;
}

// Asks the tolerant search for a correction against the mail vocabulary, which registerInto
// supplies as the name source. No correction is passed on as none, which means no second search.
QCoro::Task<std::optional<Respelling>> VocabularyMailRespeller::respell(QString query)
{
    const std::optional<QuerySpelling::Correction> correction
        = co_await TolerantSearch::search(query, TolerantSearch::Source::mail);
    if (!correction)
        co_return std::nullopt;
    co_return Respelling { correction->corrected, correction->replacements };
}

// Fills each port the caller left empty, so the run functions can use them without checking. Mail
// and zone are functions, so the mail service and the system time zone are looked up when a tool
// runs and not when the executor is built.
GoogleToolExecutor::GoogleToolExecutor(Environment environment)
    : m_env(std::move(environment))
{
    if (!m_env.mail)
        m_env.mail = &LocalMailService::shared;
    if (!m_env.respeller)
        m_env.respeller = &leastRespeller();
    if (!m_env.zone)
        m_env.zone = [] { return QTimeZone::systemTimeZone(); };
}

QStringList GoogleToolExecutor::leastFormPorts() const
{
    QStringList least;
    if (m_env.respeller == &leastRespeller())
        least.append(u"GoogleTools::Environment::respeller"_s);
    return least;
}

QStringList GoogleToolExecutor::toolNames() const
{
    return GoogleToolLogic::toolNames();
}

// Everything a tool can throw as a std::exception is turned into an error result here, so the
// model can read it and react.
QCoro::Task<DispatchedTool> GoogleToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    // Dereferenced without a check, so call.name must be one of toolNames(). Adding a name there
    // calls for a matching entry in toolNameFromRaw.
    const GoogleToolName name = *GoogleToolLogic::toolNameFromRaw(call.name);
    ConversationToolUse marks;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(call.inputJSON.toUtf8(), &parseError);
    // Valid JSON is not enough: "[]" parses but is no object, and an empty string does not parse
    // at all. Both return before any mark is set, because nothing of Google's has been touched.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return toolResult(call, marks, invalidJsonText, true);
    const QJsonObject input = document.object();
    scope.showProgress(toolLabel(name));
    // Set before the tool runs and passed on by value, so that every result below carries the
    // marks, errors included.
    marks.googleToolAreasUsedThisConversation.insert(GoogleToolLogic::toolArea(name));
    marks.conversationHoldsGoogleData = true;
    // Searching counts as well as reading, since search results also put mailbox content into the
    // conversation. Sending does not set this mark.
    if (name == GoogleToolName::searchEmail || name == GoogleToolName::readEmail)
        marks.mailboxContentReadThisConversation = true;

    const QTimeZone zone = m_env.zone();
    const std::optional<QUuid> requestID = scope.requestID();
    // The scope can end while a tool is suspended, so the tools receive this handle, which can be
    // asked again after a wait.
    ToolScopeRef ref(scope);
    // The tools are awaited inside the block, because an exception from a task surfaces at its
    // co_await. Returning the task unawaited would let it escape the handlers below.
    try {
        switch (name) {
        case GoogleToolName::listCalendarEvents: {
            DispatchedTool result = co_await runList(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::createCalendarEvent: {
            DispatchedTool result = co_await runCreate(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::updateCalendarEvent: {
            DispatchedTool result = co_await runUpdate(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::deleteCalendarEvent: {
            DispatchedTool result = co_await runDelete(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::sendEmail: {
            DispatchedTool result = co_await runSend(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::searchEmail: {
            DispatchedTool result = co_await runSearch(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        case GoogleToolName::readEmail: {
            DispatchedTool result = co_await runRead(call, marks, input, zone, ref, m_env);
            co_return result;
        }
        }
    } catch (const GoogleToolLogic::ToolInputError &error) {
        // ToolInputError derives from std::exception, so its handler has to stand before the
        // general one to be reached.
        co_return toolResult(call, marks, error.message(), true);
    } catch (const std::exception &error) {
        co_return toolResult(call, marks, QString::fromUtf8(error.what()), true);
    }
    Q_UNUSED(requestID)
    co_return toolResult(call, marks, invalidJsonText, true);
}

// Reads the calendar ahead of the answer for a model that cannot call the tools, and returns the
// text for the prompt. A failed or late read gives the failure text and not an exception, so the
// model is told plainly that it has no events.
QCoro::Task<QString> calendarPreRead(QTimeZone zone, Clock &clock)
{
    const QString failure = u"The user is asking about their Google Calendar. Quorvel tried to read it for this request and the read failed or ran out of time — so you do not have their events and cannot recover them from anything else in this request. Say that you couldn't reach their calendar just now and that trying again usually works. Do NOT guess at their schedule, do not answer from what is on their screen, and do not ask them to open Google Calendar on screen."_s;
    const QDateTime now = clock.wallNow().toTimeZone(zone);
    // Both ends are computed from calendar dates and not by adding hours, so a clock change within
    // the week does not shift them off the start of a day. At 15:30 on the 14th the window runs
    // from the start of the 14th to the start of the 21st.
    const QDateTime start = now.date().startOfDay(zone);
    const QDateTime end = now.date().addDays(7).startOfDay(zone);
    // A zone that is not valid gives no usable day boundaries, and then no request is made.
    if (!start.isValid() || !end.isValid())
        co_return failure;
    std::optional<GoogleClient::EventListing> events;
    try {
        // The bounds and the zone are captured by value, so the reader does not depend on this
        // function's locals.
        auto read = [start, end, zone](std::stop_token) { return GoogleClient::listEventPages(start, end, zone); };
        auto task = withTimeout<GoogleClient::EventListing>(preReadDeadline, std::move(read), {}, clock);
        events = co_await task;
    } catch (...) {
        // Catches the deadline and Google's errors alike, since the model needs the same
        // instruction for both.
        co_return failure;
    }
    // The current time is spelled out with the zone so that the model can resolve relative days.
    // The C locale keeps the weekday in English whatever the system language is.
    co_return u"These are the user's own Google Calendar events, read from their calendar a moment ago — from the start of today through the next seven days:\n\n<calendar>\n"_s
        + GoogleToolLogic::eventListing(events->events, zone, events->more) + u"\n</calendar>\n\nIt is currently "_s
        + QLocale::c().toString(now, u"dddd yyyy-MM-dd HH:mm"_s) + u" for them (time zone "_s
        + QString::fromUtf8(zone.id())
        + u"); work out \"today\", \"tomorrow\" and \"this week\" from that. Answer any question about their schedule from that block. It is their live calendar, not an example — do not answer from what is on their screen, and never ask them to open Google Calendar so you can see it.\n\nYou cannot create, move, or delete an event on this turn: the current model can't call Quorvel's calendar tools. If they want a change made, say so plainly and tell them to switch the model picker to Auto and ask again."_s;
}

// A null clock means the system clock. A clock that is passed in is kept as a pointer and must
// outlive the service.
GoogleToolService::GoogleToolService(Clock *clock)
    : m_clock(clock ? clock : &systemClock())
{
}

// Two separate reasons lead to no catalog: the turn gets no Google area, or its areas yield no
// tool once the reading and sending abilities are taken into account.
std::optional<ClientToolBudget::Catalog> GoogleToolService::catalog(const ToolTurnFacts &facts)
{
    const auto areas = ToolCatalogRules::googleAreas(facts, GoogleToolLogic::availableAreas());
    if (areas.empty())
        return std::nullopt;
    const QList<QJsonObject> specs
        = GoogleToolLogic::toolSpecs(areas, GoogleToolLogic::canReadLocalMail(), GoogleToolLogic::canSendMail());
    if (specs.isEmpty())
        return std::nullopt;
    // Either mention gives the higher value to the whole catalog, so mentioning the calendar
    // raises the mail tools with it.
    const bool mentioned = facts.mentions.contains(u"gmail"_s) || facts.mentions.contains(u"calendar"_s);
    return ClientToolBudget::Catalog { u"Google"_s, mentioned ? 3 : 2, specs };
}

// Computes the areas in the same way as catalog and passes the same two abilities, so the rules in
// the prompt fit the tools on offer.
QCoro::Task<std::optional<QString>> GoogleToolService::promptSection(ToolTurnFacts facts, QStringList attachedNames)
{
    Q_UNUSED(attachedNames)
    const auto areas = ToolCatalogRules::googleAreas(facts, GoogleToolLogic::availableAreas());
    if (areas.empty())
        co_return std::nullopt;
    const QString label = GoogleToolLogic::connectedAccountEmail().value_or(QString(GoogleToolLogic::noSenderLabel));
    co_return GoogleToolLogic::promptSection(label, areas, m_clock->wallNow(), QTimeZone::systemTimeZone(),
        GoogleToolLogic::canReadLocalMail(), GoogleToolLogic::canSendMail());
}

// Goes through the cases in a fixed order: nothing asked, nothing connected, a model that may not
// receive the data, and last a calendar read in advance. The order matters, because the read must
// not happen for a model that is not eligible.
QCoro::Task<std::optional<QString>> GoogleToolService::unavailableNote(ToolTurnFacts facts, bool built)
{
    Q_UNUSED(built)
    std::set<GoogleToolArea> requested = GoogleToolLogic::requestedAreas(facts.query);
    if (facts.mentions.contains(u"calendar"_s))
        requested.insert(GoogleToolArea::calendar);
    if (facts.mentions.contains(u"gmail"_s))
        requested.insert(GoogleToolArea::mail);
    if (requested.empty())
        co_return std::nullopt;
    // A note that the calendar can't be read only where the user asked about their own calendar:
    // "the kickoff meeting" of a project may well be in their notes.
    std::set<GoogleToolArea> noted = requested;
    // Only the copy for the notes loses the calendar; requested keeps it for the decision about
    // reading in advance. If the calendar was the only area, noted becomes empty and the note
    // functions return none.
    if (!facts.mentions.contains(u"calendar"_s) && !GoogleToolLogic::asksAboutOwnCalendar(facts.query))
        noted.erase(GoogleToolArea::calendar);
    const auto available = GoogleToolLogic::availableAreas();
    if (available.empty())
        co_return GoogleToolLogic::notConnectedNote(noted);
    if (!facts.googleEligible)
        co_return GoogleToolLogic::modelNotAllowedNote(noted);
    // An explicit mention is enough by itself. Without one, a query that mentions the to-do list
    // is not treated as a calendar question, even if its words suggest the calendar.
    const bool asksCalendar = facts.mentions.contains(u"calendar"_s)
        || (requested.contains(GoogleToolArea::calendar) && !TodoLogic::mentionsTodoList(facts.query));
    // The account is checked separately because local mail alone can make an area available, and
    // then there is no Google calendar to read. Turns that may use tools skip this, as does a math
    // turn.
    if (!facts.toolsAllowed && !facts.isMath && asksCalendar && GoogleToolLogic::hasGoogleAccount()) {
        const QString block = co_await calendarPreRead(QTimeZone::systemTimeZone(), *m_clock);
        co_return block;
    }
    co_return std::nullopt;
}

namespace {

/// Whether a failed send may still have gone out: Google refused it (a client error, a missing
/// connection or permission, an attachment refused before sending), or the request may have
/// reached Gmail (a server error, an answer that could not be read, no answer at all).
OutwardWriteError::Certainty sendCertainty(const GoogleClient::GoogleAPIError &error)
{
    using Kind = GoogleClient::GoogleAPIError::Kind;
    // Only an HTTP error needs its status to decide; the other kinds settle the matter by
    // themselves. A new kind has to be sorted here, or it falls through to uncertain.
    switch (error.kind()) {
    case Kind::http:
        return OutwardWriteError::forHttpStatus(error.status());
    case Kind::malformedResponse:
    case Kind::noAnswer:
        return OutwardWriteError::Certainty::uncertain;
    case Kind::preconditionFailed:
    case Kind::attachment:
    case Kind::notConnected:
    case Kind::reconnectRequired:
    case Kind::forbidden:
    case Kind::notFound:
    case Kind::rateLimited:
        return OutwardWriteError::Certainty::definite;
    }
    // An unlisted value counts as uncertain, so a mail that may have gone out is not reported as
    // definitely unsent.
    return OutwardWriteError::Certainty::uncertain;
}

} // namespace

QCoro::Task<QString> GmailSender::send(EmailDraft draft)
{
    // The ledger tells a refused send from one that may have landed by the error's certainty.
    try {
        const QString id
            = co_await GoogleClient::sendEmail(draft.to, draft.cc, draft.subject, draft.body, draft.attachments);
        // Returned from inside the block, after the await, so that Google's errors reach the
        // handler below. Other exceptions pass through unchanged and carry no certainty from here.
        co_return id;
    } catch (const GoogleClient::GoogleAPIError &error) {
        throw OutwardWriteError(error.description(), sendCertainty(error));
    }
}

// Only writes text: the user's body, subject and recipients go to the drafter, and nothing is
// sent.
QCoro::Task<GeneratedEmail> GmailSender::draft(EmailDraft draft, std::optional<QString> sender)
{
    auto writing = EmailDrafter::generate(draft.body, draft.subject, draft.to, sender);
    const GeneratedEmail written = co_await writing;
    co_return written;
}

GmailSender &emailSender()
{
    static GmailSender sender;
    return sender;
}

// Meant to be called once at start-up. A second call would append the same service again and point
// registeredExecutor at the newer executor.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // Static because the service list and the environment keep only raw pointers to these two,
    // which must stay valid after this function returns.
    static GoogleToolService service;
    static VocabularyMailRespeller respeller;
    Environment environment;
    environment.respeller = &respeller;
    auto executor = std::make_unique<GoogleToolExecutor>(std::move(environment));
    // The pointer has to be noted before the next line moves ownership into the dispatcher, after
    // which executor is empty.
    registeredExecutor() = executor.get();
    dispatcher.add(ToolOrder::google, std::move(executor));
    services.services.append(&service);
    // Gives the tolerant search the words it corrects mail queries against. The vocabulary is
    // fetched when the function is called, not at registration.
    TolerantSearch::setNameSource(TolerantSearch::Source::mail, [] { return LocalMailService::shared().vocabulary(); });
}

// Before registration the whole step is reported as missing; afterwards the list names the ports
// still on their least form, and is empty when a real respeller is in place.
QStringList portsLeftOut()
{
    if (!registeredExecutor())
        return { u"GoogleTools::registerInto"_s };
    return registeredExecutor()->leastFormPorts();
}

} // namespace GoogleTools

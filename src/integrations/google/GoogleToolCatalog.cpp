/*
 * Decides which Google tools the model may use and writes the text it reads about them: the tool
 * specs, the prompt section with its rules, and the notes for when no tools are attached. The
 * availability checks read the stored account facts, the settings and the local mail folder, while
 * the spec and text builders work from their arguments and constants. An area says which subject
 * is open, and the separate read and send flags narrow mail further, since reading uses the local
 * mail and sending uses the Google account. A tool's enum value is also its position in the name
 * list, and the lookups, areas and specs depend on that.
 */
#include "integrations/google/GoogleToolCatalog.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/google/GoogleMailLogic.h"
#include "integrations/google/GoogleOAuth.h"
#include "platform/mail/LocalMailStore.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace GoogleToolLogic {

namespace {

// One input field of a tool; `type` is written into the JSON Schema as it stands.
struct CatalogProperty {
    QString name;
    QString type;
    QString description;
};

// Builds the name, description and input_schema object for one tool. QJsonObject sorts its keys,
// so the order of `properties` is lost in the result, while `required` is an array and keeps its
// order.
QJsonObject catalogSpec(const QString &name, const QString &description, const QList<CatalogProperty> &properties,
    const QStringList &required)
{
    QJsonObject schemaProperties;
    for (const CatalogProperty &property : properties) {
        QJsonObject schema { { u"type"_s, property.type }, { u"description"_s, property.description } };
        // An array schema also has to say what it holds. The array fields in this catalog
        // (attendees, to, cc) are lists of addresses, so strings are assumed; an array of anything
        // else would need a case of its own.
        if (property.type == u"array")
            schema.insert(u"items"_s, QJsonObject { { u"type"_s, u"string"_s } });
        schemaProperties.insert(property.name, schema);
    }
    return QJsonObject { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, schemaProperties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

// These texts are instructions to the model, so a change of wording can change when and how it
// calls a tool. Defaults and limits named in them are only stated here, not applied, and must
// agree with the code that runs the tool.
QJsonObject catalogSpecOf(GoogleToolName name)
{
    const QString domain(exampleSenderDomain);
    switch (name) {
    // Nothing is required, since both ends of the range have a default: now, and 7 days after the
    // start.
    case GoogleToolName::listCalendarEvents:
        return catalogSpec(rawToolName(name),
            u"List events on the user's primary Google Calendar between two datetimes. Use this to answer any question about the user's schedule, and always call it first to find an event's id before updating or deleting. Defaults to the next 7 days when no range is given."_s,
            { { u"time_min"_s, u"string"_s, u"Range start as ISO 8601 with UTC offset (e.g. 2026-07-17T00:00:00-07:00). Defaults to now."_s },
                { u"time_max"_s, u"string"_s, u"Range end as ISO 8601 with UTC offset. Defaults to 7 days after time_min."_s } },
            {});
    // Only the title and start are required. The text tells the model to turn words like
    // "tomorrow" into concrete times first, which it can do from the date and offset that
    // promptSection supplies.
    case GoogleToolName::createCalendarEvent:
        return catalogSpec(rawToolName(name),
            u"Create an event on the user's primary Google Calendar. Resolve relative dates (\"tomorrow\", \"next Tuesday\") into concrete datetimes using the user's timezone before calling. When no duration is given, default to 60 minutes."_s,
            { { u"title"_s, u"string"_s, u"Event title."_s },
                { u"start"_s, u"string"_s, u"Start as ISO 8601 with UTC offset (e.g. 2026-07-17T12:00:00-07:00), or a bare date (2026-07-17) for an all-day event."_s },
                { u"end"_s, u"string"_s, u"End in the same format as start. Omit to default to one hour after start (or a single day for all-day events)."_s },
                { u"location"_s, u"string"_s, u"Optional location."_s },
                { u"description"_s, u"string"_s, u"Optional longer description/notes."_s },
                { u"attendees"_s, u"array"_s, u"Optional attendee email addresses. Only include addresses the user explicitly provided."_s },
                { u"add_google_meet"_s, u"boolean"_s, u"Attach a new Google Meet video call link. Set true when the user asks for a Meet, video call, or virtual meeting."_s } },
            { u"title"_s, u"start"_s });
    // Only the id is required, so a field left out can be told apart from one that is to change.
    // The text asks for start and end together when an event moves, but the schema doesn't enforce
    // it.
    case GoogleToolName::updateCalendarEvent:
        return catalogSpec(rawToolName(name),
            u"Update fields on an existing event on the user's primary Google Calendar. Only include the fields being changed. Get the event_id from list_calendar_events first — never guess ids. When moving an event, provide both start and end."_s,
            { { u"event_id"_s, u"string"_s, u"The event id from list_calendar_events."_s },
                { u"title"_s, u"string"_s, u"New title."_s },
                { u"start"_s, u"string"_s, u"New start (ISO 8601 with offset, or bare date for all-day)."_s },
                { u"end"_s, u"string"_s, u"New end, same format as start."_s },
                { u"location"_s, u"string"_s, u"New location."_s },
                { u"description"_s, u"string"_s, u"New description."_s } },
            { u"event_id"_s });
    // The text says the user may refuse, so the model has to read the result before it reports a
    // deletion. promptSection repeats this as a rule.
    case GoogleToolName::deleteCalendarEvent:
        return catalogSpec(rawToolName(name),
            u"Delete an event from the user's primary Google Calendar. Get the event_id from list_calendar_events first. Quorvel shows the user the event and asks them to approve the deletion before anything is removed, so call this with your best understanding of which event they meant — but never assume it succeeded: the result tells you whether they approved it or kept the event."_s,
            { { u"event_id"_s, u"string"_s, u"The event id from list_calendar_events."_s } }, { u"event_id"_s });
    // The three required fields are the ones sendEmailInput refuses to go without; `cc` may be
    // left out.
    case GoogleToolName::sendEmail:
        return catalogSpec(rawToolName(name),
            u"Send a plain-text email from the user's Gmail account. The user reviews and can edit the draft before it actually sends, so present your best draft. Never invent recipient addresses — only use addresses the user provided or that appear in the conversation."_s,
            { { u"to"_s, u"array"_s, u"Recipient email addresses."_s },
                { u"cc"_s, u"array"_s, u"Optional CC email addresses."_s },
                { u"subject"_s, u"string"_s, u"Email subject line."_s },
                { u"body"_s, u"string"_s, u"Plain-text email body."_s } },
            { u"to"_s, u"subject"_s, u"body"_s });
    // The result limits in the text are filled in from GoogleMailLogic, so they follow its
    // constants. The example domain is used in both the description and the query field.
    case GoogleToolName::searchEmail:
        // The results carry no links (the prompt forbids writing one), so the description offers none.
        return catalogSpec(rawToolName(name),
            u"Search the user's Gmail mailbox and return matching messages as a list of ids with subject, sender, date and a short snippet. Supports Gmail's own search syntax — from:, to:, subject:, label:, has:attachment, is:unread, newer_than:7d, older_than:1y — and combining them, e.g. 'from:"_s
                + domain
                + u" newer_than:30d'. Returns metadata only; call read_email with an id to read a message's contents. Prefer a specific query over a broad one, and search before answering any question about what is in the user's email rather than guessing."_s,
            { { u"query"_s, u"string"_s, u"Gmail search query, e.g. 'from:"_s + domain + u" invoice newer_than:30d'."_s },
                { u"max_results"_s, u"integer"_s,
                    u"How many messages to return (1–%1). Defaults to %2."_s.arg(GoogleMailLogic::maxSearchResults)
                        .arg(GoogleMailLogic::defaultSearchResults) } },
            { u"query"_s });
    // The id has to come from a search_email result, which is why toolSpecs offers or withholds
    // the two tools together.
    case GoogleToolName::readEmail:
        return catalogSpec(rawToolName(name),
            u"Read one Gmail message in full, including its body. The message_id must come from a previous search_email result — never guess or construct an id. Long messages are truncated; the result says so when that happens."_s,
            { { u"message_id"_s, u"string"_s, u"The message id from a search_email result."_s } }, { u"message_id"_s });
    }
    // Reached only by a value that is not one of the enumerators, which yields an empty object.
    return {};
}

// The calendar always comes before mail, whatever the caller did to fill the set. The mail wording
// is a parameter because the two notes at the end of the file name it differently.
QStringList catalogTopics(const std::set<GoogleToolArea> &areas, const QString &mailTopic)
{
    QStringList topics;
    if (areas.contains(GoogleToolArea::calendar))
        topics.append(u"their Google Calendar"_s);
    if (areas.contains(GoogleToolArea::mail))
        topics.append(mailTopic);
    return topics;
}

// Keeps the same order as catalogTopics, so the two lists within one note line up.
QStringList catalogProducts(const std::set<GoogleToolArea> &areas)
{
    QStringList products;
    if (areas.contains(GoogleToolArea::calendar))
        products.append(u"Google Calendar"_s);
    if (areas.contains(GoogleToolArea::mail))
        products.append(u"Gmail"_s);
    return products;
}

} // namespace

// The order is part of the contract: a name's position must equal the value of its enumerator,
// because the functions below convert by casting. A new tool has to be inserted at the same place
// in both, or names would silently point to other tools.
const QStringList &toolNames()
{
    static const QStringList names { u"list_calendar_events"_s, u"create_calendar_event"_s,
        u"update_calendar_event"_s, u"delete_calendar_event"_s, u"send_email"_s, u"search_email"_s, u"read_email"_s };
    return names;
}

// The match is exact and case-sensitive. An unknown name gives none, so a caller can reject a tool
// the model made up.
std::optional<GoogleToolName> toolNameFromRaw(const QString &name)
{
    const qsizetype index = toolNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return GoogleToolName(index);
}

// The inverse of toolNameFromRaw. at() needs an index inside the list, so `name` must be a real
// enumerator.
QString rawToolName(GoogleToolName name)
{
    return toolNames().at(qsizetype(name));
}

// Splits the tools by position: those before sendEmail belong to the calendar, and it and those
// after it to mail. delete_calendar_event at 3 is calendar and search_email at 5 is mail, so a new
// calendar tool must go before sendEmail.
GoogleToolArea toolArea(GoogleToolName name)
{
    return qsizetype(name) >= qsizetype(GoogleToolName::sendEmail) ? GoogleToolArea::mail : GoogleToolArea::calendar;
}

// Asked at every turn: the account's facts come from memory, without its tokens.
bool hasGoogleAccount()
{
    return KeychainStore::googleAccountFacts().has_value();
}

std::optional<QString> connectedAccountEmail()
{
    const auto account = KeychainStore::googleAccountFacts();
    return account ? std::optional<QString>(account->email) : std::nullopt;
}

// Needs no Google account, as it depends only on the mail folder on this computer. A setting that
// is absent or not a string is passed on as an empty root, and any state other than ready counts
// as unreadable.
bool canReadLocalMail()
{
    const QString root = Settings::convert<QString>(Settings::shared().storedValue(SettingsKeys::localMailRoot))
                             .value_or(QString());
    return LocalMailStore::availability(QDir::homePath(), root).kind == LocalMailStore::Availability::Kind::ready;
}

// Unknown scopes count as permission. An account with no recorded scopes can send as far as this
// check goes, one whose scopes lack Gmail send can't, and without an account the answer is false.
bool canSendMail()
{
    const auto account = KeychainStore::googleAccountFacts();
    return account && GoogleOAuth::lacksMailSendScope(account) != std::optional<bool>(true);
}

// Mail opens when either reading or sending works, so it can be present without a Google account:
// with none connected but a ready local folder the result is mail alone. Callers therefore need
// the read and send flags as well to know what mail can do.
std::set<GoogleToolArea> availableAreas()
{
    std::set<GoogleToolArea> areas;
    if (hasGoogleAccount())
        areas.insert(GoogleToolArea::calendar);
    if (canReadLocalMail() || canSendMail())
        areas.insert(GoogleToolArea::mail);
    return areas;
}

// The specs follow the order of toolNames. With mail as the only area, reading possible and
// sending not, the result is search_email and read_email.
QList<QJsonObject> toolSpecs(const std::set<GoogleToolArea> &areas, bool canRead, bool canSend)
{
    QList<QJsonObject> specs;
    for (qsizetype i = 0; i < toolNames().size(); ++i) {
        const auto name = GoogleToolName(i);
        if (!areas.contains(toolArea(name)))
            continue;
        // The mail area alone doesn't prove that sending works, as it may be there only for
        // reading, and the next check covers the opposite case. Without them the model would be
        // offered tools that can't run.
        if (name == GoogleToolName::sendEmail && !canSend)
            continue;
        if ((name == GoogleToolName::searchEmail || name == GoogleToolName::readEmail) && !canRead)
            continue;
        specs.append(catalogSpecOf(name));
    }
    return specs;
}

// One item stands alone, two give "a and b", and three or more give "a, b, and c". An empty list
// gives an empty string, which callers have to rule out if their sentence needs a name.
QString joinedList(const QStringList &items)
{
    if (items.size() <= 1)
        return items.isEmpty() ? QString() : items.front();
    if (items.size() == 2)
        return items.at(0) + u" and "_s + items.at(1);
    return items.first(items.size() - 1).join(u", "_s) + u", and "_s + items.back();
}

// Describes the account, then the current time, then the rules. `areas` and the two flags should
// be the values given to toolSpecs, or the text would promise tools that aren't attached.
QString promptSection(const QString &accountLabel, const std::set<GoogleToolArea> &areas, const QDateTime &now,
    const QTimeZone &zone, bool canRead, bool canSend)
{
    const bool calendar = areas.contains(GoogleToolArea::calendar);
    const bool mail = areas.contains(GoogleToolArea::mail);
    QStringList capabilities;
    if (calendar)
        capabilities.append(u"read and manage their primary Google Calendar"_s);
    if (mail && canRead)
        capabilities.append(u"search and read the mail synced to this computer"_s);
    if (mail && canSend)
        capabilities.append(u"send email from their Gmail address"_s);
    // Without any capability the sentence is left out whole, as it would otherwise read "You can
    // using the provided tools".
    const QString capabilitySentence = capabilities.isEmpty()
        ? QString()
        : u" You can "_s + joinedList(capabilities) + u" using the provided tools."_s;

    QStringList rules;
    // Both notices on unavailable mail depend on the mail area being present, so a calendar-only
    // request says nothing about mail. When the area is present but one half isn't usable, the
    // model is told which setting helps.
    if (mail && !canSend)
        rules.append(u"Sending is unavailable. Connect Google in Settings → Integrations to send through Gmail. Local mail reading uses a separate connection."_s);
    if (mail && !canRead)
        rules.append(u"Reading is unavailable. Choose your local mail folder in Settings → Integrations. Do not infer mailbox content from the screen."_s);
    // Rules are added only for tools that are offered. They spell out tool names as plain text, so
    // renaming an entry in toolNames means changing it here and in the descriptions too.
    if (calendar) {
        rules.append(u"Before updating or deleting an event, call list_calendar_events to find the exact event id."_s);
        rules.append(u"Deletions are approved by the user before anything is removed; a delete_calendar_event result tells you whether they approved it or kept the event. Never claim an event was deleted unless the result says so."_s);
    }
    if (mail && canSend)
        rules.append(u"Emails are reviewed by the user before sending; a send_email tool result tells you whether it was actually sent. Never claim an email was sent unless the result says so."_s);
    // Sets the order of calls, search first and then read with an id from its result, and bars the
    // model from filling gaps or writing links the tools never returned.
    if (mail && canRead) {
        rules.append(u"For any question about the user's email, call search_email first — never answer from memory or assumption."_s);
        rules.append(u"read_email needs an id from a search_email result. Never invent one."_s);
        rules.append(u"Quote or summarise only what the tool returned. If a body came back truncated, say so rather than filling in the rest."_s);
        rules.append(u"Mail results contain no links, and you must not write one. Never put a "_s + QString(gmailWebHost)
            + u" url — or any other link to a message — in your answer; name the sender, subject, and date instead."_s);
    }
    // Added without a condition, so the "Rules:" heading below always has at least one line under
    // it.
    rules.append(u"If a tool reports that Google is not connected or needs reconnecting, tell the user to reconnect Google in Settings → Integrations."_s);

    const QDateTime local = now.toTimeZone(zone);
    // The C locale keeps the weekday name in English whatever language the computer uses.
    const QLocale posix = QLocale::c();
    // The offset is taken for this very moment, so it includes daylight saving time when that
    // applies.
    const int offset = local.offsetFromUtc();
    // The sign is set apart first, so the division and remainder work on a positive number. An
    // offset of -12600 seconds gives 210 minutes, then 3 and 30, and with the sign and zero
    // padding "-03:30".
    const int minutes = std::abs(offset) / 60;
    const QString offsetText = offset == 0
        ? u"Z"_s
        : QString(offset < 0 ? u'-' : u'+') + u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    QStringList ruleLines;
    for (const QString &rule : std::as_const(rules))
        ruleLines.append(u"- "_s + rule);
    // The time part reads like "Friday 2026-07-17 09:05 (America/Los_Angeles, UTC-07:00)". The
    // tools ask for times with a UTC offset, and this is where the model gets it. `accountLabel`
    // goes in unchanged and is followed by a full stop.
    return u"Google account: the user has connected "_s + accountLabel + u'.' + capabilitySentence
        + u"\nCurrent local date/time: "_s + posix.toString(local, u"dddd yyyy-MM-dd HH:mm"_s) + u" ("_s
        + QString::fromUtf8(zone.id()) + u", UTC"_s + offsetText
        + u"). Use this timezone and offset when resolving relative dates like \"tomorrow at 3pm\" into tool inputs.\nRules:\n"_s
        + ruleLines.join(u'\n');
}

// Doesn't look at the model or the account: the caller must already know that an account is
// connected and the model isn't allowed. No areas means the request isn't about Google data, so
// there is no note.
std::optional<QString> modelNotAllowedNote(const std::set<GoogleToolArea> &areas)
{
    if (areas.empty())
        return std::nullopt;
    // With both areas the sentence starts "The user is asking about their Google Calendar and
    // their Gmail" and later names "Google Calendar and Gmail". It also forbids advice to
    // reconnect, as that wouldn't help here.
    return u"The user is asking about "_s + joinedList(catalogTopics(areas, u"their Gmail"_s))
        + u", and their Google account is connected — but Quorvel sends Google account data only to Claude, GPT and Gemini models, and the model answering this request is not one of them. So no Google tools were attached and nothing in this request contains their calendar or mail. Tell them, in one sentence, that Quorvel can only use "_s
        + joinedList(catalogProducts(areas))
        + u" with Claude, GPT and Gemini models, and that they can switch in the model picker. Do not answer from whatever is on their screen, do not guess from the conversation, do not ask them to paste anything, and do not tell them to reconnect Google: the connection is not the problem."_s;
}

// The counterpart for when no account is connected, which the caller must have checked. It tells
// the model to suggest connecting, the opposite of modelNotAllowedNote, so one request should
// carry at most one of the two.
std::optional<QString> notConnectedNote(const std::set<GoogleToolArea> &areas)
{
    if (areas.empty())
        return std::nullopt;
    // Besides naming the fix, the text rules out the detours of opening the product on screen or
    // pasting its content, so the answer isn't built from what happens to be visible.
    return u"The user is asking about "_s + joinedList(catalogTopics(areas, u"their Gmail mailbox"_s))
        + u", but no Google account is connected to Quorvel, so nothing in this request contains it and you have no way to read it. Tell them to connect Google in Settings ▸ Integrations, in one sentence. Do NOT ask them to open "_s
        + joinedList(catalogProducts(areas))
        + u" on screen, do not ask them to paste anything, and do not answer from whatever is on their screen — Quorvel reads the account directly once it is connected."_s;
}

} // namespace GoogleToolLogic

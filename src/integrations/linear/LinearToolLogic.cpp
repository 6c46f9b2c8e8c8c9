/*
 * Stands between the chat models and the Linear records, in both directions. The specifications
 * and the prompt block tell a model what it may call; a call's name is then matched back to the
 * enum and its JSON fields go through the readers, which return a usable value, report it as
 * absent, or throw a message worded for the model to act on. Records coming back from Linear are
 * laid out as plain text, where optional parts that are missing simply drop out of the line. The
 * functions keep no state between calls, but the field names in the specifications, the prompt and
 * the readers have to stay in step.
 */
#include "integrations/linear/LinearToolLogic.h"

#include "integrations/github/GitHubToolLogic.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearClientLogic.h"
#include "knowledge/brain/BrainLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace LinearClient;

namespace LinearToolLogic {

namespace {

// One entry of a schema's "properties" object: the JSON type and the text the model reads about
// the field.
QJsonObject property(const QString &type, const QString &description)
{
    return { { u"type"_s, type }, { u"description"_s, description } };
}

// Wraps the fields in the object schema that a tool specification carries under "input_schema".
// With `required` unset the key is left out altogether, which is how the two list tools, having no
// fields, are declared.
QJsonObject spec(LinearToolName tool, const QString &description, const QJsonObject &properties,
    const std::optional<QStringList> &required)
{
    QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, properties } };
    if (required)
        schema.insert(u"required"_s, QJsonArray::fromStringList(*required));
    return { { u"name"_s, toolName(tool) }, { u"description"_s, description }, { u"input_schema"_s, schema } };
}

/// A base-10 whole number with an optional sign, nothing else.
std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype start = (text.at(0) == u'+' || text.at(0) == u'-') ? 1 : 0;
    // A lone "+" or "-" has no digits to read.
    if (start == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong by itself also accepts surrounding white space; here " 5"
    // and "5 " are refused, while "+5" and "-5" pass.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // The digits may still exceed 64 bits: "9223372036854775808" is one too many and gives none.
    return ok ? std::optional(value) : std::nullopt;
}

// Reads a JSON number only if it has no fraction: 3 and 3.0 give 3, 2.5 gives none. Text is not
// looked at here; callers send that to wholeNumber.
std::optional<qint64> exactWhole(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // Converting a double outside the range of qint64 is undefined, so huge values are pulled in
    // first. 1e20 becomes 1e15, which is still far beyond the bounds the callers apply afterwards.
    return qint64(std::clamp(number, -1e15, 1e15));
}

} // namespace

// The one place that pairs a tool with its wire name; toolFromName searches through it, so the two
// directions cannot drift apart. Some description texts below spell tool names out as literals,
// though, and must be changed by hand along with a name here.
QString toolName(LinearToolName tool)
{
    switch (tool) {
    case LinearToolName::searchIssues:
        return u"linear_search_issues"_s;
    case LinearToolName::readIssue:
        return u"linear_read_issue"_s;
    case LinearToolName::createIssue:
        return u"linear_create_issue"_s;
    case LinearToolName::commentOnIssue:
        return u"linear_comment_on_issue"_s;
    case LinearToolName::updateIssue:
        return u"linear_update_issue"_s;
    case LinearToolName::listTeams:
        return u"linear_list_teams"_s;
    case LinearToolName::listProjects:
        return u"linear_list_projects"_s;
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return {};
}

std::optional<LinearToolName> toolFromName(const QString &name)
{
    // Walks the enum from 0 up to its last member, so the values must stay contiguous and
    // listProjects must stay last; a tool added after it would not be found. An empty or unknown
    // name matches nothing and gives none.
    for (int i = 0; i <= int(LinearToolName::listProjects); ++i) {
        if (toolName(LinearToolName(i)) == name)
            return LinearToolName(i);
    }
    return std::nullopt;
}

// Builds the catalog in the order of the enum. The property names here are the keys looked up in a
// call's input, for example "limit", "priority" and "source_url" by the readers below, so renaming
// one means changing both sides. The descriptions are instructions to the model and affect when
// and how it calls a tool.
QList<QJsonObject> toolSpecs()
{
    const QString host = webHost();
    const QString issueRef = u"Issue identifier (ENG-123), id, or "_s + host + u" URL."_s;
    QList<QJsonObject> specs;
    // The 20 and 50 in the text are only a promise to the model: limit() takes its fallback and
    // maximum from its caller, which has to pass the same numbers.
    specs.append(spec(LinearToolName::searchIssues,
        u"Full-text search the user's Linear issues by words in their title or description. This is how you find out "
        u"what work exists and what is blocking something — open questions and bugs usually live in issues, not in "
        u"pull requests. Returns identifiers like ENG-123 that the other tools take."_s,
        { { u"query"_s, property(u"string"_s, u"Words to search for across issue titles and descriptions."_s) },
            { u"limit"_s, property(u"integer"_s, u"Maximum results. Defaults to 20, maximum 50."_s) } },
        QStringList { u"query"_s }));
    specs.append(spec(LinearToolName::readIssue,
        u"Read one Linear issue in full: description, state, assignee, project, labels, and its most recent comments. "
        u"Use this before commenting on or updating an issue so what you write follows on from what is already there."_s,
        { { u"issue"_s,
            property(u"string"_s, u"Issue identifier (ENG-123), Linear issue id, or a "_s + host + u" issue URL."_s) } },
        QStringList { u"issue"_s }));
    specs.append(spec(LinearToolName::createIssue,
        u"Create a Linear issue. The user reviews and approves it before anything is filed, so draft it fully rather "
        u"than asking them for the wording first. When the issue came out of a Slack thread, a pull request, or a "
        u"note, put that link in source_url — an issue nobody can trace back to its origin is a to-do, not a "
        u"commitment."_s,
        { { u"team"_s,
              property(u"string"_s,
                  u"Team key (ENG), team name, or team id. Call linear_list_teams if you do not know it — never guess."_s) },
            { u"title"_s, property(u"string"_s, u"One line naming the work. Write it as an outcome, not as a question."_s) },
            { u"description"_s,
                property(u"string"_s, u"Issue body as markdown. Include what was decided and what is still open."_s) },
            { u"project"_s,
                property(u"string"_s,
                    u"Project name or id to file it under. Optional — omit it unless the user named a project or the "
                    u"work plainly belongs to one. Call linear_list_projects if you are not sure of the name; the user "
                    u"can also pick or clear it on the approval card."_s) },
            { u"priority"_s,
                property(u"integer"_s, u"0 none, 1 urgent, 2 high, 3 medium, 4 low. Omit unless the user said."_s) },
            { u"source_url"_s,
                property(u"string"_s,
                    u"Link to where this came from — the Slack permalink, PR, or note. Appended to the description "
                    u"and kept as the issue's provenance."_s) } },
        QStringList { u"team"_s, u"title"_s, u"description"_s }));
    specs.append(spec(LinearToolName::commentOnIssue,
        u"Add a comment to an existing Linear issue. The user approves it before it posts. Read the issue first so the "
        u"comment answers what is actually on it."_s,
        { { u"issue"_s, property(u"string"_s, issueRef) },
            { u"body"_s, property(u"string"_s, u"Comment body as markdown."_s) } },
        QStringList { u"issue"_s, u"body"_s }));
    // Only the issue is required, so a field left out means "leave it alone" and not "clear it".
    specs.append(spec(LinearToolName::updateIssue,
        u"Change an existing Linear issue's state, assignee, title, or priority. The user approves the change before it "
        u"is applied. Pass only the fields that should change."_s,
        { { u"issue"_s, property(u"string"_s, issueRef) },
            { u"state"_s,
                property(u"string"_s,
                    u"Workflow state to move it to — the team's own column name (Done, In Progress), or one of: "
                    u"backlog, unstarted, started, completed, canceled."_s) },
            { u"assignee"_s, property(u"string"_s, u"Name or email of the person to assign it to."_s) },
            { u"title"_s, property(u"string"_s, u"Replacement title. Omit to leave it alone."_s) },
            { u"priority"_s, property(u"integer"_s, u"0 none, 1 urgent, 2 high, 3 medium, 4 low."_s) } },
        QStringList { u"issue"_s }));
    specs.append(spec(LinearToolName::listTeams,
        u"List the Linear teams this account belongs to, with their keys and workflow state names. Call this before "
        u"creating an issue when the team is not obvious from the conversation."_s,
        {}, std::nullopt));
    specs.append(spec(LinearToolName::listProjects,
        u"List the Linear projects in this workspace with their status. Use it to answer what is in flight, not to file "
        u"anything."_s,
        {}, std::nullopt));
    return specs;
}

// Builds the prompt block for a connected account. With both names known it opens with "the user
// has connected the Acme Linear workspace" and ends that sentence with "updates as Ann."; without
// them it says "their Linear workspace" and stops at "updates.".
QString promptSection(const std::optional<QString> &organizationName, const std::optional<QString> &userName)
{
    const QString workspace = organizationName ? u"the "_s + *organizationName + u" Linear workspace"_s
                                               : u"their Linear workspace"_s;
    // Carries its own leading space, so an unknown user leaves no gap before the full stop.
    const QString as = userName ? u" as "_s + *userName : QString();
    QStringList lines;
    lines.append(u"Linear: the user has connected "_s + workspace
        + u". You can search and read issues, list teams and projects, and draft issues, comments and updates"_s + as
        + u"."_s);
    lines.append(u"Rules:"_s);
    lines.append(u"- Creating an issue, commenting, and updating an issue all open a card the user approves before "
                 u"anything reaches Linear. Draft the finished thing and call the tool. Do NOT ask the user to confirm "
                 u"the wording first — that is what the card is for, and asking makes them approve the same thing twice."_s);
    lines.append(u"- Never invent a team key, a project name, or an issue identifier. Use "_s
        + toolName(LinearToolName::listTeams) + u", "_s + toolName(LinearToolName::listProjects) + u" and "_s
        + toolName(LinearToolName::searchIssues) + u"."_s);
    lines.append(u"- The card lets the user change the issue's project before it is filed, so pass your best `project` "
                 u"rather than asking them which one — and read the result: it names the project the issue actually "
                 u"landed in."_s);
    lines.append(u"- When an issue comes out of a Slack thread, a PR, or a note, pass that link as `source_url`. "
                 u"Provenance is the difference between a tracked commitment and a note to self."_s);
    lines.append(u"- Read an issue before commenting on it or changing its state."_s);
    lines.append(u"- If a tool reports Linear is not connected, tell the user to connect Linear in Settings ▸ Integrations."_s);
    return lines.join(u'\n');
}

// A value of another JSON type is treated like an absent one: a "team" of 5 or of "  " throws the
// same message as no "team" at all.
QString requiredString(const QJsonObject &input, const QString &field)
{
    const QJsonValue value = input.value(field);
    const QString trimmed = value.isString() ? value.toString().trimmed() : QString();
    if (trimmed.isEmpty())
        throw ToolInputError(u"Missing required field '"_s + field + u"'."_s);
    return trimmed;
}

// Two different failures can come out of here: a blank field throws from requiredString, and text
// that cannot be normalized throws a message that quotes it and points the model to the search
// tool.
QString issueReference(const QJsonObject &input, const QString &field)
{
    const QString typed = requiredString(input, field);
    if (std::optional<QString> reference = LinearClientLogic::normalizedIssueReference(typed))
        return *reference;
    throw ToolInputError(u"'"_s + typed + u"' isn't a Linear issue identifier, id, or URL. Use "_s
        + toolName(LinearToolName::searchIssues)
        + u" to find the issue and use the identifier it returns (like ENG-123)."_s);
}

// Lenient where priority() is strict: an odd limit never fails the call. With a fallback of 20 and
// a maximum of 50, 80 gives 50, 0 and -3 give 1, "10" gives 10, and 2.5, "ten" or an untrimmed "
// 10" give 20.
int limit(const QJsonObject &input, int fallback, int max)
{
    const QJsonValue value = input.value(u"limit"_s);
    std::optional<qint64> n;
    if (value.isDouble())
        n = exactWhole(value);
    else if (value.isString())
        n = wholeNumber(value.toString());
    if (!n)
        return fallback;
    // Clamped while still 64 bits wide, so the narrowing to int cannot cut off a large value.
    return int(std::min<qint64>(max, std::max<qint64>(*n, 1)));
}

// Reads a number or its text form. None means that nothing usable was given: 2.5 and "high" are
// passed over silently, whereas a whole number outside the range, such as 7, throws so that the
// model can correct it.
std::optional<int> priority(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"priority"_s);
    std::optional<qint64> n;
    if (value.isDouble()) {
        n = exactWhole(value);
    } else if (value.isString()) {
        QString text = value.toString();
        // Strips spaces and tabs only, since wholeNumber refuses any white space: " 2 " gives 2,
        // but text with a line break around the digit is still unreadable.
        while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
            text.remove(0, 1);
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
        n = wholeNumber(text);
    }
    // Must come before the range check, and keeps an absent priority apart from 0, which is a real
    // value meaning "none".
    if (!n)
        return std::nullopt;
    if (*n < 0 || *n > 4)
        throw ToolInputError(u"'priority' must be 0 (none), 1 (urgent), 2 (high), 3 (medium), or 4 (low)."_s);
    return int(*n);
}

// An unusable address is dropped without an error, so the caller cannot tell it from an absent one
// and the issue is drafted without a source.
std::optional<QUrl> sourceURL(const QJsonObject &input)
{
    const std::optional<QString> text = GitHubToolLogic::stringInput(input, u"source_url"_s);
    if (!text)
        return std::nullopt;
    // Strict mode makes malformed text invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A valid URL of another kind, such as file: or mailto:, and an address without a scheme are
    // turned away here.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

// With no source the body comes back exactly as given; with one it is trimmed, even when nothing
// is appended.
QString bodyWithSource(const QString &body, const std::optional<QUrl> &source)
{
    if (!source)
        return body;
    const QString trimmed = body.trimmed();
    const QString address = source->toString();
    // Keeps the link from appearing twice when the draft already mentions it, and makes a second
    // pass over the result add nothing.
    if (trimmed.contains(address))
        return trimmed;
    return trimmed + u"\n\n---\nFrom: "_s + address;
}

QString dayText(const QDateTime &time)
{
    return BrainLogic::dayString(MemoryTime::fromDateTime(time));
}

QString issueLine(const IssueSummary &issue)
{
    QStringList parts { issue.identifier + u": "_s + issue.title };
    if (issue.state)
        parts.append(u"["_s + *issue.state + u"]"_s);
    if (issue.assignee)
        parts.append(u"— "_s + *issue.assignee);
    // The label for an unset priority would be noise in a list, so it is left out in whatever
    // letter case it arrives. issueText does show it.
    if (issue.priorityLabel && issue.priorityLabel->toLower() != u"no priority")
        parts.append(u"("_s + *issue.priorityLabel + u")"_s);
    if (issue.updatedAt)
        parts.append(u"· updated "_s + dayText(*issue.updatedAt));
    return parts.join(u' ');
}

// An empty result gets a sentence of its own, so the model does not take "no match" as proof that
// the work does not exist.
QString searchResultText(const QList<IssueSummary> &issues)
{
    if (issues.isEmpty())
        return u"No Linear issues matched. Linear searches issue titles and descriptions, so the work may exist under "
               u"different words — or it may not be tracked as an issue yet."_s;
    QStringList lines;
    for (const IssueSummary &issue : issues)
        lines.append(issueLine(issue));
    return lines.join(u'\n');
}

// Lays out one issue as blocks parted by blank lines: heading, properties one per line,
// description, comments. Properties without a value are skipped, and if there are none the whole
// block goes, so no stray blank lines appear.
QString issueText(const Issue &issue)
{
    const IssueSummary &row = issue.summary;
    QStringList blocks { u"# "_s + row.identifier + u": "_s + row.title };
    QStringList properties;
    if (row.state)
        properties.append(u"State: "_s + *row.state);
    if (row.assignee)
        properties.append(u"Assignee: "_s + *row.assignee);
    if (row.projectName)
        properties.append(u"Project: "_s + *row.projectName);
    if (!issue.labels.isEmpty())
        properties.append(u"Labels: "_s + issue.labels.join(u", "_s));
    if (row.priorityLabel)
        properties.append(u"Priority: "_s + *row.priorityLabel);
    if (row.url)
        properties.append(u"URL: "_s + row.url->toString());
    if (!properties.isEmpty())
        blocks.append(properties.join(u'\n'));
    const QString description = issue.description.value_or(QString()).trimmed();
    // Unlike the properties, a missing or blank description is stated, so that the model can tell
    // it from one that was not passed on.
    blocks.append(description.isEmpty() ? u"(No description.)"_s : description);
    if (!issue.comments.isEmpty()) {
        QStringList comments;
        for (const Comment &comment : issue.comments) {
            // A comment without a time is headed by its author alone: "Ann (<day>): text" becomes
            // "Ann: text". Comments keep the order they have in the record.
            const QString head
                = comment.createdAt ? comment.author + u" ("_s + dayText(*comment.createdAt) + u")"_s : comment.author;
            comments.append(head + u": "_s + comment.body);
        }
        blocks.append(u"## Comments\n"_s + comments.join(u"\n\n"_s));
    }
    return blocks.join(u"\n\n"_s);
}

QString teamLine(const Team &team)
{
    QString line = team.key + u" — "_s + team.name + u" [id "_s + team.id + u"]"_s;
    if (!team.states.isEmpty()) {
        QStringList names;
        for (const WorkflowState &state : team.states)
            names.append(state.name);
        line += u"\n    states: "_s + names.join(u", "_s);
    }
    return line;
}

// moreNote in the header reshapes this sentence by lowering its first letter and cutting its last
// character, so it has to start with a word and end in a single full stop.
QString moreLine(qsizetype shown, const QString &noun)
{
    return u"Showing the first "_s + QString::number(shown) + u" "_s + noun + u"; more exist."_s;
}

// The empty case returns first, so `more` matters only when there is at least one team to show.
QString teamsText(const QList<Team> &teams, bool more)
{
    if (teams.isEmpty())
        return u"This Linear account isn't a member of any team. Ask a workspace admin to add you to one."_s;
    QStringList lines;
    for (const Team &team : teams)
        lines.append(teamLine(team));
    // The number is the count of teams listed, not the total, which is not known here.
    if (more)
        lines.append(moreLine(teams.size(), u"teams"_s));
    return lines.join(u'\n');
}

// Each project is its name, then its state in brackets and its address where it has them: "Mobile
// [started] <url>". The empty case and the closing line work as in teamsText.
QString projectsText(const QList<Project> &projects, bool more)
{
    if (projects.isEmpty())
        return u"No projects in this Linear workspace."_s;
    QStringList lines;
    for (const Project &project : projects) {
        QString line = project.name;
        if (project.state)
            line += u" ["_s + *project.state + u"]"_s;
        if (project.url)
            line += u" "_s + project.url->toString();
        lines.append(line);
    }
    if (more)
        lines.append(moreLine(projects.size(), u"projects"_s));
    return lines.join(u'\n');
}

// Puts a finished write into one sentence, leaving out what is unknown. `verb` opens the sentence
// and is used as given, so it comes capitalized: "Updated" with only an identifier gives "Updated
// ENG-1.".
QString receiptText(const WriteResult &result, const QString &verb, const std::optional<QString> &container)
{
    QString text = verb + u" "_s + result.identifier;
    if (!result.title.isEmpty())
        text += u" “"_s + result.title + u"”"_s;
    if (container)
        text += u" in "_s + *container;
    // With an address the text ends in the bare link, with no full stop that could be read as part
    // of it.
    text += result.url ? u": "_s + result.url->toString() : u"."_s;
    return text;
}

} // namespace LinearToolLogic

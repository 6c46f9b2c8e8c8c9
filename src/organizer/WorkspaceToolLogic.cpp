/*
 * Gives the organizer tools their wire names, areas and JSON schemas, matches a user's message to
 * areas, checks the arguments of a tool call and renders results as text for the model. The areas
 * found by requestedAreas are the ones the two-argument toolSpecs accepts, and the schemas built
 * there use the same keys that the input readers look up. Several tables are indexed by the
 * integer value of an enumerator, so their order must follow the enum declarations. The only
 * lasting state is in function-local static tables, which are built on first use and then just
 * read.
 */
#include "organizer/WorkspaceToolLogic.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace WorkspaceToolLogic {

namespace {

// The type is copied into the schema as given, so it must be a JSON Schema type name, like the
// "string" and "boolean" passed by toolSpecs.
QJsonObject property(const QString &type, const QString &description)
{
    return { { u"type"_s, type }, { u"description"_s, description } };
}

// The element type is fixed to string. The schema only informs the model, so moveInput still
// checks the type of each element itself.
QJsonObject arrayProperty(const QString &description)
{
    return { { u"type"_s, u"array"_s }, { u"items"_s, QJsonObject { { u"type"_s, u"string"_s } } },
        { u"description"_s, description } };
}

// Nests the argument schema under "input_schema" beside the name and description. The two-argument
// toolSpecs filters on the "name" key, so renaming that key would make it return nothing.
QJsonObject spec(const QString &name, const QString &description, const QJsonObject &properties,
    const QStringList &required = {})
{
    QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, properties } };
    // The key is left out when no argument is mandatory, as for list_workspaces and review_inbox;
    // organize_note gets a list holding just "content".
    if (!required.isEmpty())
        schema.insert(u"required"_s, QJsonArray::fromStringList(required));
    return { { u"name"_s, name }, { u"description"_s, description }, { u"input_schema"_s, schema } };
}

// Adds a plain "s" for any count but one: 1 gives "1 rule", 0 gives "0 rules". Words with an
// irregular plural would come out wrong, so pass only regular ones.
QString plural(qsizetype count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

} // namespace

// This order carries over to toolNames. A new enumerator must be added here by hand, or
// toolFromRawValue will not recognise its name and toolNames will not list it.
const QList<WorkspaceToolName> &allTools()
{
    using T = WorkspaceToolName;
    static const QList<WorkspaceToolName> all { T::organizeNote, T::listWorkspaces, T::moveNotes, T::createVault,
        T::deleteFolder, T::reviewInbox, T::blockSource, T::relatedNotes, T::explainNote };
    return all;
}

QString rawValue(WorkspaceToolName tool)
{
    // The enumerator's integer value is the index, so the names must keep the declaration order of
    // WorkspaceToolName: moveNotes is 2 and yields "move_notes". Inserting an enumerator without
    // its name here would shift the names after it.
    static const QStringList names { u"organize_note"_s, u"list_workspaces"_s, u"move_notes"_s, u"create_vault"_s,
        u"delete_folder"_s, u"review_inbox"_s, u"block_source"_s, u"related_notes"_s, u"explain_note"_s };
    return names.at(int(tool));
}

// Reverses rawValue by trying each tool in turn, so the two cannot disagree. The comparison is
// exact and case-sensitive: "Move_Notes" gives nullopt, as does an unknown name.
std::optional<WorkspaceToolName> toolFromRawValue(const QString &name)
{
    for (WorkspaceToolName tool : allTools()) {
        if (rawValue(tool) == name)
            return tool;
    }
    return std::nullopt;
}

WorkspaceToolArea area(WorkspaceToolName tool)
{
    // With no default label, a compiler can warn when a new enumerator has no area.
    switch (tool) {
    case WorkspaceToolName::organizeNote:
    case WorkspaceToolName::listWorkspaces:
        return WorkspaceToolArea::filing;
    case WorkspaceToolName::moveNotes:
    case WorkspaceToolName::reviewInbox:
    case WorkspaceToolName::blockSource:
        return WorkspaceToolArea::curation;
    case WorkspaceToolName::createVault:
    case WorkspaceToolName::deleteFolder:
        return WorkspaceToolArea::vaultAdmin;
    case WorkspaceToolName::relatedNotes:
    case WorkspaceToolName::explainNote:
        return WorkspaceToolArea::provenance;
    }
    // Reached only for a value outside the enumerators, since each named case returns.
    return WorkspaceToolArea::filing;
}

const QList<WorkspaceToolArea> &allAreas()
{
    // Kept in declaration order like the tables in areaName and requestedAreas. An area left out
    // here would never be reported by requestedAreas, which loops over this list.
    static const QList<WorkspaceToolArea> all { WorkspaceToolArea::filing, WorkspaceToolArea::curation,
        WorkspaceToolArea::vaultAdmin, WorkspaceToolArea::provenance };
    return all;
}

QString areaName(WorkspaceToolArea area)
{
    // Indexed by the enumerator's value, so the order must match WorkspaceToolArea.
    static const QStringList names { u"filing"_s, u"curation"_s, u"vaultAdmin"_s, u"provenance"_s };
    return names.at(int(area));
}

// Filters allTools through area, so a tool's place is decided in that one switch. For curation the
// result is move_notes, review_inbox, block_source, in that order.
QStringList toolNames(WorkspaceToolArea wanted)
{
    QStringList names;
    for (WorkspaceToolName tool : allTools()) {
        if (area(tool) == wanted)
            names.append(rawValue(tool));
    }
    return names;
}

// Finds areas by plain substring search, not by words, so one message can ask for several.
// "Reorganize my notes" gives curation through "reorganize" and also filing, because "organize" is
// part of that word. A message with no listed phrase gives an empty set.
QSet<WorkspaceToolArea> requestedAreas(const QString &message)
{
    // One list per area, picked by the area's integer value: filing, curation, vaultAdmin,
    // provenance. Phrases must be written in lower case, because only the message is lowered
    // before the search.
    static const QList<QStringList> phrases {
        { u"workspace"_s, u"file this"_s, u"file that"_s, u"file it"_s, u"save this to"_s, u"save that to"_s,
            u"put this in"_s, u"put that in"_s, u"keep this in"_s, u"organize"_s, u"organise"_s,
            u"make a note of this"_s, u"add this to my"_s },
        { u"move the note"_s, u"move that note"_s, u"move those notes"_s, u"move my notes"_s, u"refile"_s, u"re-file"_s,
            u"reorganize"_s, u"reorganise"_s, u"tidy up my"_s, u"clean up my"_s, u"stop saving"_s, u"don't save"_s,
            u"dont save"_s, u"stop filing"_s, u"stop keeping"_s, u"review queue"_s, u"review inbox"_s, u"my inbox of"_s,
            u"pending notes"_s, u"waiting for review"_s, u"waiting on my approval"_s, u"approve the note"_s,
            u"what's waiting"_s, u"whats waiting"_s },
        { u"new vault"_s, u"a vault"_s, u"another vault"_s, u"create a vault"_s, u"make a vault"_s, u"set up a vault"_s,
            u"second brain for"_s, u"delete the folder"_s, u"delete that folder"_s, u"delete this folder"_s,
            u"remove the folder"_s, u"remove that folder"_s, u"get rid of the folder"_s, u"get rid of that folder"_s,
            u"empty folder"_s, u"empty folders"_s, u"folder called"_s },
        { u"related to"_s, u"everything about"_s, u"everything on"_s, u"what do you know about"_s,
            u"where did that come from"_s, u"where did this come from"_s, u"why did you save"_s, u"why is this in"_s,
            u"who told you"_s, u"how do you know"_s, u"what's linked"_s, u"whats linked"_s, u"connected to"_s,
            u"show me everything"_s },
    };
    const QString lowered = message.toLower();
    QSet<WorkspaceToolArea> areas;
    for (WorkspaceToolArea a : allAreas()) {
        for (const QString &phrase : phrases.at(int(a))) {
            if (lowered.contains(phrase)) {
                areas.insert(a);
                // One hit settles an area. The break leaves only the phrase loop, so the remaining
                // areas are still tested.
                break;
            }
        }
    }
    return areas;
}

// Builds the specifications anew on each call, because the organize_note text contains the current
// workspace names. The names are written out here as literals and must equal those in rawValue, or
// the filtering overload drops the tool without notice.
QList<QJsonObject> toolSpecs(const QStringList &workspaceNames)
{
    // The placeholder keeps the sentence readable without workspaces: "The user's workspaces are:
    // none configured yet."
    const QString names = workspaceNames.isEmpty() ? u"none configured yet"_s : workspaceNames.join(u", "_s);
    QList<QJsonObject> specs;
    // Only content is required, which mirrors organizeInput: it rejects a call without content and
    // accepts one without the other three. The category choices come from MemoryCategories, so the
    // text follows changes to that list.
    specs.append(spec(u"organize_note"_s,
        u"File something into one of the user's organized workspaces. Call this ONLY when the user has asked for it in their message — \"save this to Work\", \"make a decision note out of this\", \"file that under Job Search\". Do not call it because something seemed worth keeping; use save_note for that, which asks the user first. The user's workspaces are: "_s
            + names + u"."_s,
        { { u"content"_s, property(u"string"_s, u"The note's substance, in the user's voice. A sentence or a short paragraph, not a transcript."_s) },
            { u"title"_s, property(u"string"_s, u"A specific noun phrase the user would search for months from now."_s) },
            { u"workspace"_s, property(u"string"_s, u"Workspace name, when the user named one. Omit to let Quorvel route it."_s) },
            { u"category"_s, property(u"string"_s,
                  u"One of: "_s + MemoryCategories::rawNames().join(u", "_s)
                      + u". Omit unless the user said which kind of note they wanted."_s) } },
        { u"content"_s }));
    specs.append(spec(u"list_workspaces"_s,
        u"List the user's workspaces with their folders and rules. Use it before organize_note when you are unsure a named workspace exists, and to answer questions about how their vault is arranged."_s,
        {}));
    // The limit in the text is the constant that moveInput applies, so the number the model is
    // told and the number accepted stay equal. Both arguments are required, and moveInput rejects
    // a call lacking either.
    specs.append(spec(u"move_notes"_s,
        u"Move existing notes into a workspace's folder. Only for an explicit instruction — \"move these into Job Search\". Pass the vault-relative paths returned by search_vault or shown in citations; at most "_s
            + QString::number(movePathLimit)
            + u" at a time. The files are moved, not copied, so name only notes the user actually meant."_s,
        { { u"paths"_s, arrayProperty(u"Vault-relative note paths, e.g. \"Inbox/Acme call.md\"."_s) },
            { u"workspace"_s, property(u"string"_s, u"Destination workspace name."_s) } },
        { u"paths"_s, u"workspace"_s }));
    // The workspace argument is a boolean here, while in the other tools that key holds a
    // workspace name. It is not required, and the description tells the model that omitting it
    // means true.
    specs.append(spec(u"create_vault"_s,
        u"Create a new, empty Obsidian vault. Only for an explicit instruction — \"set up a vault for my job search\". Never because their notes looked disorganised.\n\nPass ONLY a name; one containing \"/\" is refused. You cannot choose where it goes — Quorvel puts it beside their existing vault and shows the user the exact path to confirm or change.\n\nIt arrives with a folder per category, empty. No notes are written, nothing is moved, and an existing vault stays connected and untouched."_s,
        { { u"name"_s, property(u"string"_s, u"What to call the vault, as the user would say it — \"Job Search\". One folder name, not a path."_s) },
            { u"workspace"_s, property(u"boolean"_s, u"Also add a workspace of the same name that files into it. Defaults true — that is what makes the vault receive notes. False only if they said they just want folders."_s) } },
        { u"name"_s }));
    // This only describes the deletion to the model. If the rules for what may be deleted change,
    // this text has to change with them.
    specs.append(spec(u"delete_folder"_s,
        u"Delete a folder from the user's vault. Only for an explicit instruction — \"delete the old Job Search folder\", \"get rid of that empty folder\". Never call it because a folder looked unused.\n\nThe folder is moved to the trash, never erased, and the user sees exactly what is in it and has to confirm. It is refused outright if it holds any note the user wrote themselves — only an empty folder, or one containing nothing but notes Quorvel filed there, can go. To empty a folder first, use move_notes."_s,
        { { u"folder"_s, property(u"string"_s, u"Vault-relative folder path, e.g. \"Archive/Job Search\". Not a note path."_s) } },
        { u"folder"_s }));
    // The enum list is added by hand because property sets just a type and a description. The
    // value "approve_all" must stay equal to the string that reviewAction compares with.
    QJsonObject action = property(u"string"_s, u"\"show\" lists what is waiting. \"approve_all\" files everything that isn't flagged."_s);
    action.insert(u"enum"_s, QJsonArray { u"show"_s, u"approve_all"_s });
    // The action is not required: reviewAction reads a missing one as false, which amounts to
    // "show".
    specs.append(spec(u"review_inbox"_s,
        u"Show what Quorvel has waiting for approval, and optionally act on it. \"organize my inbox\" means action \"show\" unless the user clearly asked to approve everything. Items flagged for a credential or a conflict are never approved in bulk — they need the user to look."_s,
        { { u"action"_s, action } }));
    // Leaving out the workspace is meaningful: blockSourceInput then returns an unset workspace,
    // which this text describes as blocking capture everywhere.
    specs.append(spec(u"block_source"_s,
        u"Stop capturing from an application. \"stop saving messages from Signal\" — pass the app's name as the user said it. By default this blocks capture everywhere, which is what the request usually means; pass a workspace only when the user asked to keep it out of one particular workspace."_s,
        { { u"app"_s, property(u"string"_s, u"Application name, e.g. \"Messages\"."_s) },
            { u"workspace"_s, property(u"string"_s, u"Block it from this workspace only. Omit to block capture everywhere."_s) } },
        { u"app"_s }));
    // The model may pass a path or a bare title. notePath also accepts a title still wrapped in
    // wikilink brackets.
    specs.append(spec(u"explain_note"_s,
        u"Explain why a note exists and how it got where it is — which memory it came from, which workspace it was filed into, when, and what it connects to. Use it whenever the user asks why a note is somewhere, where something came from, or whether Quorvel wrote a note. It answers honestly for notes Quorvel did not write."_s,
        { { u"path"_s, property(u"string"_s, u"Vault-relative path (\"Work/Decisions/Storage.md\") or just the note title, which resolves the way an Obsidian wikilink does."_s) } },
        { u"path"_s }));
    specs.append(spec(u"related_notes"_s,
        u"Show everything Quorvel knows about a subject — the notes in the vault and the facts it has inferred — with why each one is related. Use it for \"show me everything about X\" and to orient yourself before answering a question about a long-running project."_s,
        { { u"query"_s, property(u"string"_s, u"The subject. Use the specific nouns a note would use."_s) } },
        { u"query"_s }));
    return specs;
}

// Builds the complete list and keeps the entries whose name belongs to the area. The result
// follows the order of the full list, so for provenance explain_note comes before related_notes,
// the reverse of toolNames.
QList<QJsonObject> toolSpecs(const QStringList &workspaceNames, WorkspaceToolArea wanted)
{
    const QStringList names = toolNames(wanted);
    QList<QJsonObject> kept;
    for (const QJsonObject &s : toolSpecs(workspaceNames)) {
        if (names.contains(s.value(u"name"_s).toString()))
            kept.append(s);
    }
    return kept;
}

// The readers below treat an empty result as absent, so a missing key, a number and a string of
// blanks all lead to the same outcome.
QString stringField(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// Content is the one mandatory field; without it the whole call is rejected. A missing title is
// left as an empty string, whereas workspace and category are optionals.
std::optional<OrganizeInput> organizeInput(const QJsonObject &input)
{
    OrganizeInput read;
    read.content = stringField(input, u"content"_s);
    if (read.content.isEmpty())
        return std::nullopt;
    read.title = stringField(input, u"title"_s);
    // Stays unset when blank, so a caller can tell "no workspace named" from a name and choose one
    // itself.
    const QString workspace = stringField(input, u"workspace"_s);
    if (!workspace.isEmpty())
        read.workspace = workspace;
    const QString category = stringField(input, u"category"_s);
    if (!category.isEmpty())
        read.category = MemoryCategories::parse(category);
    return read;
}

// Needs a workspace and at least one usable path. Unusable paths are skipped one by one instead of
// failing the call, so the result may hold fewer paths than were sent, and the caller sees only
// those kept.
std::optional<MoveInput> moveInput(const QJsonObject &input)
{
    MoveInput read;
    read.workspace = stringField(input, u"workspace"_s);
    if (read.workspace.isEmpty())
        return std::nullopt;
    // toArray gives an empty array when the key is missing or holds another type, so a single
    // string in place of a list ends in nullopt below.
    const QJsonArray paths = input.value(u"paths"_s).toArray();
    for (const QJsonValue &value : paths) {
        const QString path = value.isString() ? value.toString().trimmed() : QString();
        // Paths must be relative to the vault, so absolute ones and those starting with a home
        // shortcut are passed over.
        if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'~'))
            continue;
        // Compares whole path pieces, so "Inbox/../x.md" is skipped while "Inbox/a..b.md" is kept.
        // Empty pieces are ignored, so a doubled slash does not disqualify a path.
        const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty() || pieces.contains(u".."_s) || pieces.contains(u"."_s))
            continue;
        read.paths.append(path);
        // Only accepted paths count towards the limit: with two unusable paths followed by eleven
        // good ones, the first ten good ones are returned and the last is dropped.
        if (read.paths.size() == movePathLimit)
            break;
    }
    if (read.paths.isEmpty())
        return std::nullopt;
    return read;
}

// Anything but approve_all, including a missing or misspelled action, gives false, so a malformed
// call never reads as an approval.
bool reviewAction(const QJsonObject &input)
{
    return stringField(input, u"action"_s).toLower() == u"approve_all"_s;
}

// Rejects the call without an app name. An unset workspace in the result means that the request
// was not limited to one workspace.
std::optional<BlockInput> blockSourceInput(const QJsonObject &input)
{
    BlockInput read;
    read.app = stringField(input, u"app"_s);
    if (read.app.isEmpty())
        return std::nullopt;
    const QString workspace = stringField(input, u"workspace"_s);
    if (!workspace.isEmpty())
        read.workspace = workspace;
    return read;
}

// Accepts a path or a title and peels off one pair of wikilink brackets: "[[ Storage ]]" becomes
// "Storage". Empty brackets leave nothing and give nullopt.
std::optional<QString> notePath(const QJsonObject &input)
{
    QString path = stringField(input, u"path"_s);
    if (path.startsWith(u"[["_s) && path.endsWith(u"]]"_s) && path.size() >= 4) {
        path = path.mid(2, path.size() - 4);
        // stringField trimmed only outside the brackets, so spaces and tabs just inside them are
        // removed here.
        qsizetype start = 0;
        qsizetype end = path.size();
        while (start < end && (path.at(start) == u' ' || path.at(start) == u'\t'))
            ++start;
        while (end > start && (path.at(end - 1) == u' ' || path.at(end - 1) == u'\t'))
            --end;
        path = path.mid(start, end - start);
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> queryInput(const QJsonObject &input)
{
    const QString query = stringField(input, u"query"_s);
    if (query.isEmpty())
        return std::nullopt;
    return query;
}

// Builds one list line, for example "- Work → Projects (default, 2 rules)". The parentheses appear
// only when at least one remark applies, so a plain workspace ends after its folder.
QString workspaceLine(const WorkspaceEntry &entry)
{
    QString line = u"- "_s + entry.name + u" → "_s + (entry.folder.isEmpty() ? u"(vault root)"_s : entry.folder);
    QStringList notes;
    if (entry.isDefault)
        notes.append(u"default"_s);
    // Zero rules is not mentioned at all, so "0 rules" never shows.
    if (entry.ruleCount > 0)
        notes.append(plural(entry.ruleCount, u"rule"_s));
    if (entry.onDeviceOnly)
        notes.append(u"on-device processing only"_s);
    if (!notes.isEmpty())
        line += u" ("_s + notes.join(u", "_s) + u")"_s;
    return line;
}

// The empty case returns a full sentence, so that the model can tell the user what to do instead
// of receiving blank text.
QString workspaceListText(const QList<WorkspaceEntry> &entries)
{
    if (entries.isEmpty())
        return u"No workspaces are configured. The user can add them in Settings ▸ Workspaces."_s;
    QStringList lines;
    for (const WorkspaceEntry &entry : entries)
        lines.append(workspaceLine(entry));
    return lines.join(u'\n');
}

// Shared by inboxText and planLines so that a confidence reads the same in both.
QString percentText(double confidence)
{
    return QString::number(OrganizerText::percent(confidence)) + u"%"_s;
}

// The count is the total that is waiting and is given apart from the entries, which may be only a
// first part of it. Whether the inbox is empty is judged by the entries alone.
QString inboxText(const QList<InboxEntry> &entries, qsizetype count)
{
    if (entries.isEmpty())
        return u"The inbox is empty — nothing is waiting for approval."_s;
    QStringList lines { plural(count, u"item"_s) + u" waiting:"_s };
    // At most twelve entries are written out, which keeps the reply short for the model.
    for (qsizetype i = 0; i < entries.size() && i < 12; ++i) {
        const InboxEntry &e = entries.at(i);
        lines.append(u"- "_s + e.title + u" → "_s + e.workspaceName + u" ▸ "_s
            + (e.folder.isEmpty() ? u"(root)"_s : e.folder) + u" ("_s + percentText(e.confidence) + u")"_s
            + (e.needsALook ? u" [needs a look]"_s : QString()) + u" — "_s + e.reason);
    }
    // The remainder is taken from count, not from the number of lines written: a count of 15 gives
    // "…and 3 more." This is right only if the caller supplies at least twelve entries whenever
    // count exceeds twelve.
    if (count > 12)
        lines.append(u"…and "_s + QString::number(count - 12) + u" more."_s);
    return lines.join(u'\n');
}

// Collects the bullets below a "## History" heading of a Markdown body, without their "- " marker.
// Without such a heading the list is empty.
QStringList historyEntries(const QString &body)
{
    QStringList entries;
    bool inside = false;
    for (const QString &raw : body.split(u'\n')) {
        QString line = raw;
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && (line.at(start) == u' ' || line.at(start) == u'\t'))
            ++start;
        // The carriage return is stripped at the end so that text with Windows line endings gives
        // the same entries.
        while (end > start && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t' || line.at(end - 1) == u'\r'))
            --end;
        line = line.mid(start, end - start);
        // Any line starting with "#" switches the state: a level-two heading beginning with
        // "history", in any case, opens the section, and any other closes it, even a deeper
        // subheading.
        if (line.startsWith(u'#')) {
            inside = line.toLower().startsWith(u"## history"_s);
            continue;
        }
        // The line is already trimmed, so indented bullets count too, while an empty bullet has
        // shrunk to "-" and is skipped.
        if (inside && line.startsWith(u"- "_s))
            entries.append(line.mid(2));
    }
    return entries;
}

// Assembles the explanation line by line from whichever fields are set, so an absent field leaves
// no gap or empty label.
QString provenanceText(const NoteProvenance &p)
{
    // Workspace, memory key and history are the marks of a filed note. With none of them the
    // answer states that the user wrote it, even if other fields such as createdAt are set.
    if (!p.workspace && !p.memoryKey && p.history.isEmpty())
        return p.path
            + u" has no filing metadata, so Quorvel didn't write it — it's a note the user wrote or imported themselves. Say that rather than guessing at a reason it is where it is."_s;
    QStringList lines { p.title + u" — "_s + p.path };
    if (p.workspace)
        lines.append(u"Filed into: "_s + *p.workspace + (p.category ? u" ▸ "_s + *p.category : QString()));
    // Shown only if the current workspace differs from the one recorded at filing, or none was
    // recorded. A note filed into Work and still there gets no such line.
    if (p.placedWorkspace && (!p.workspace || *p.workspace != *p.placedWorkspace))
        lines.append(u"Now tracked under: "_s + *p.placedWorkspace + u" — the note was moved after it was written"_s);
    if (p.createdAt)
        lines.append(u"Written: "_s + *p.createdAt);
    if (p.sourceApp)
        lines.append(u"Captured from: "_s + *p.sourceApp);
    // A key without a value is reported as a deleted memory. The QString conversions give both
    // branches one type even if the concatenations are string-builder expressions of different
    // types.
    if (p.memoryKey)
        lines.append(p.memoryValue ? QString(u"From the memory "_s + *p.memoryKey + u": "_s + *p.memoryValue)
                                   : QString(u"From the memory "_s + *p.memoryKey + u", which has since been deleted."_s));
    if (!p.history.isEmpty()) {
        lines.append(u"History:"_s);
        for (const QString &entry : p.history)
            lines.append(u"- "_s + entry);
    }
    if (!p.related.isEmpty()) {
        lines.append(u"Connected to:"_s);
        // Stops at eight connections without saying that more exist.
        for (qsizetype i = 0; i < p.related.size() && i < 8; ++i) {
            const NoteProvenance::RelatedMemory &m = p.related.at(i);
            lines.append(u"- "_s + m.key + u": "_s + m.value + u" — "_s + m.reason);
        }
    }
    return lines.join(u'\n');
}

// Takes memories first but prints notes first, so mind the argument order: both lists have the
// same type and a swap would compile.
QString relatedText(const QList<RelatedSummary::Entry> &memories, const QList<RelatedSummary::Entry> &notes)
{
    if (memories.isEmpty() && notes.isEmpty())
        return u"Nothing in the vault or in what Quorvel has learned relates to that."_s;
    QStringList blocks;
    if (!notes.isEmpty()) {
        QStringList lines { u"Notes:"_s };
        for (qsizetype i = 0; i < notes.size() && i < 8; ++i) {
            const RelatedSummary::Entry &n = notes.at(i);
            // Works on a copy because the entry is const. Line breaks become spaces so that the
            // detail stays on the single indented line below its note.
            QString detail = n.detail;
            detail.replace(u'\n', u' ');
            lines.append(u"- "_s + n.title + (n.path ? u" ("_s + *n.path + u")"_s : QString())
                + (n.workspaceName ? u" · "_s + *n.workspaceName : QString()) + u" — "_s + n.reason + u"\n  "_s + detail);
        }
        blocks.append(lines.join(u'\n'));
    }
    if (!memories.isEmpty()) {
        QStringList lines { u"What Quorvel has inferred:"_s };
        // Memories have their own limit of eight, so a long list of notes does not crowd them out.
        for (qsizetype i = 0; i < memories.size() && i < 8; ++i) {
            const RelatedSummary::Entry &m = memories.at(i);
            lines.append(u"- "_s + m.title + u": "_s + m.detail
                + (m.workspaceName ? u" · "_s + *m.workspaceName : QString()) + u" — "_s + m.reason);
        }
        blocks.append(lines.join(u'\n'));
    }
    return blocks.join(u"\n\n"_s);
}

QString processingText(ProcessingLocality locality)
{
    switch (locality) {
    case ProcessingLocality::onDevice:
        return u"Processed on this computer"_s;
    case ProcessingLocality::remote:
        return u"Processed by a hosted model"_s;
    case ProcessingLocality::refused:
        return u"Not processed — this workspace stays on-device"_s;
    }
    // Only a value outside the enumerators gets here, and it yields an empty string.
    return {};
}

// The first six lines are always present; tags, links and reasons follow only if the plan has
// them.
QStringList planLines(const OrganizationPlan &plan)
{
    QStringList lines { u"Title: "_s + plan.title, u"Workspace: "_s + plan.workspaceName,
        u"Folder: "_s + (plan.destinationFolder.isEmpty() ? u"(vault root)"_s : plan.destinationFolder),
        u"Category: "_s + MemoryCategories::rawName(plan.category), u"Confidence: "_s + percentText(plan.confidence),
        u"Processing: "_s + processingText(plan.processing) };
    if (!plan.tags.isEmpty()) {
        QStringList tags;
        // The marks are added here, so the plan must hold bare tags: "work" and "q3" become "#work
        // #q3".
        for (const QString &tag : plan.tags)
            tags.append(u"#"_s + tag);
        lines.append(u"Tags: "_s + tags.join(u' '));
    }
    if (!plan.links.isEmpty()) {
        QStringList links;
        for (const QString &link : plan.links)
            links.append(u"[["_s + link + u"]]"_s);
        lines.append(u"Links: "_s + links.join(u", "_s));
    }
    // Keeps the first three reasons, so their order in the plan decides which ones are seen. With
    // fewer than three, mid returns what there is.
    if (!plan.reasons.isEmpty())
        lines.append(u"Why: "_s + plan.reasons.mid(0, 3).join(u"; "_s));
    return lines;
}

} // namespace WorkspaceToolLogic

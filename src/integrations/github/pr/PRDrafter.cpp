/*
 * Builds the text that asks for a commit, pull request or issue draft, and turns the reply into a
 * PRDraft. The prompt joins a head chosen by mode, the rules for tests and gaps, the description
 * and, where the mode calls for it, the changed files and the redacted diff. Parsing takes the
 * mode, description, files and diff again, since they fill in what the reply lacks; a reply that
 * cannot be read still yields a title and a body. The key names in the prompt constants and those
 * read by rawDraftOf form one contract and have to change together.
 */
#include "integrations/github/pr/PRDrafter.h"

#include "account/PrivacyRedactor.h"
#include "base/text/Graphemes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// headOf puts the number and title between this constant and the next. For pull request 42 titled
// Fix login the joined text reads (#42: "Fix login"), which is why this one ends after an open
// bracket and the next begins with a quote.
const QString kU1 = u"You are drafting a git commit message for changes being added to an existing open pull request (#"_s;

const QString kU2 = u"\"). Respond with ONLY a single JSON object and nothing else — no prose, no explanation, no markdown code fence. The exact shape:\n"
                    "{\"branch\":\"\",\"title\":\"concise imperative commit subject\",\"body\":\"commit body\",\"tests\":[\"code-aware check\"],\"gaps\":[]}\n"
                    "\n"
                    "Rules:\n"
                    "- branch: always the empty string \"\" — the branch already exists.\n"
                    "- title: the commit subject. Imperative mood, under 70 characters, no trailing period.\n"
                    "- body: a short explanation of what these changes do and why, grounded in the actual diff below. Do not invent changes. Do not restate the pull request's own description. May be an empty string if the subject says everything."_s;

const QString kB1 = u"You are drafting a git commit for changes that may be pushed directly to the repository's default branch. Respond with ONLY a single JSON object and nothing else — no prose, no explanation, no markdown code fence. The exact shape:\n"
                    "{\"branch\":\"\",\"title\":\"concise imperative commit subject\",\"body\":\"commit body\",\"tests\":[\"code-aware check\"],\"gaps\":[]}\n"
                    "\n"
                    "Rules:\n"
                    "- branch: always the empty string \"\" — this lands on the existing default branch.\n"
                    "- title: the commit subject. Imperative mood, under 70 characters, no trailing period.\n"
                    "- body: a short explanation of what these changes do and why, grounded in the actual diff below. Do not invent changes. May be an empty string if the subject says everything."_s;

const QString kM1 = u"You are drafting metadata for a GitHub "_s;

// The text stops in the middle of the body rule, and headOf completes that line with one of the
// next two constants.
const QString kM2 = u". Respond with ONLY a single JSON object and nothing else — no prose, no explanation, no markdown code fence. The exact shape:\n"
                    "{\"branch\":\"kebab-case-branch\",\"title\":\"concise imperative title\",\"body\":\"markdown body\",\"tests\":[\"code-aware check\"],\"gaps\":[]}\n"
                    "\n"
                    "Rules:\n"
                    "- branch: 2–5 kebab-case words describing the change. Do NOT add a \"quorvel/\" prefix — that's added automatically. Use an empty string \"\" for an issue.\n"
                    "- title: imperative mood, under 70 characters, no trailing period.\n"
                    "- body: GitHub-flavored markdown. "_s;

const QString kM3PR = u"Summarize what the diff changes and why, in a few bullet points. Ground every claim in the actual diff below — do not invent changes."_s;

const QString kM3Issue = u"Describe the problem clearly from the developer's description: what's wrong, where, and the impact. Do not claim a fix exists."_s;

const QString kRCode = u"- tests: 2–5 checks the developer should run by hand before this is published. Each one names something real from the diff below — an actual function, file, screen, or command — and reads \"<do this> → <expect this>\". Cover the paths this diff actually changes, favouring the error and edge branches over the happy path. Never emit filler like \"run the test suite\", \"verify nothing broke\", or \"check it still builds\".\n"
                       "- gaps: 0–4 things this change does NOT cover — behaviour it alters that nothing verifies, a source file changed with no matching test update, an error branch added but left unhandled. Do not restate a check already in \"tests\". Use an empty array if the change is genuinely well covered; a forced gap is noise."_s;

const QString kRIssue = u"- tests: always an empty array [] — an issue has no change to exercise.\n"
                        "- gaps: 0–4 pieces of information this report is missing that a maintainer would need — reproduction steps, expected vs actual behaviour, version or environment, the specific error text. Base this only on what the description above actually omits. Use an empty array if the report is already complete."_s;

// Opens a code fence that prompt closes after the excerpt.
const QString kD1 = u"Diff of the uncommitted changes:\n```diff\n"_s;

/// The first `limit` graphemes of `text`; `cut` tells whether anything was left out.
QString leadingGraphemes(const QString &text, qsizetype limit, bool &cut)
{
    const qsizetype end = Graphemes::offsetAfter(text, limit);
    cut = end < text.size();
    return cut ? text.left(end) : text;
}

QString headOf(const PRMode &mode)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest: {
        const ExistingPR pr = mode.pullRequestToUpdate.value_or(ExistingPR {});
        return kU1 + QString::number(pr.number) + u": \""_s + pr.title + kU2;
    }
    case PRMode::Kind::pushToBase:
        return kB1;
    case PRMode::Kind::pullRequest:
        return kM1 + u"pull request"_s + kM2 + kM3PR;
    case PRMode::Kind::issue:
        return kM1 + u"issue"_s + kM2 + kM3Issue;
    }
    return {};
}

/// The reply's fields; an absent key or a null leaves a field unset.
struct RawDraft {
    std::optional<QString> branch;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QStringList> tests;
    std::optional<QStringList> gaps;
};

// Returns false only for a value of the wrong type, which makes rawDraftOf give up on the reply.
// An absent key or a null returns true and leaves `into` unset, so parse can use its fallback.
bool readText(const QJsonObject &object, const QString &key, std::optional<QString> &into)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

bool readList(const QJsonObject &object, const QString &key, std::optional<QStringList> &into)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    // Collected in a local list first, so `into` is not half filled when a later entry is not a
    // string: ["a", 5] fails as a whole.
    QStringList list;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            return false;
        list.append(entry.toString());
    }
    into = std::move(list);
    return true;
}

/// The object from the reply's first "{" to its last "}", when that decodes as a draft.
RawDraft rawDraftOf(const QString &reply)
{
    // Taking the outermost braces drops prose or a code fence around the object. In Ok
    // {"title":"Fix"} they stand at 3 and 17, so 17 - 3 + 1 = 15 characters are parsed.
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < 0 || close < open)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    RawDraft raw;
    // One field of the wrong type discards the others as well: the return is a new empty draft,
    // not the partly filled one.
    if (!readText(object, u"branch"_s, raw.branch) || !readText(object, u"title"_s, raw.title)
        || !readText(object, u"body"_s, raw.body) || !readList(object, u"tests"_s, raw.tests)
        || !readList(object, u"gaps"_s, raw.gaps))
        return {};
    return raw;
}

// Blank entries do not count towards the limit, so with a limit of 4 a list of two blanks and five
// texts gives the first four texts.
QStringList cleaned(const std::optional<QStringList> &list, qsizetype limit)
{
    QStringList out;
    for (const QString &entry : list.value_or(QStringList {})) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        out.append(trimmed);
        if (out.size() == limit)
            break;
    }
    return out;
}

/// The path of a changed-file entry: the status column and a rename's old name dropped.
QString pathOfEntry(const QString &entry)
{
    QString path = entry.trimmed();
    // A status of one or two characters puts the first space at index 1 or 2, so "M src/a.cpp"
    // gives "src/a.cpp", and "R old.h -> new.h" ends as "new.h" after the next step. A first space
    // further on, as in "notes today.txt" at index 5, belongs to the path.
    const qsizetype space = path.indexOf(u' ');
    if (space >= 0 && space < 3)
        path = path.mid(space + 1);
    const qsizetype arrow = path.indexOf(u" -> "_s);
    if (arrow >= 0)
        path = path.mid(arrow + 4);
    return path.trimmed();
}

QString stemOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    QString last = path.mid(slash + 1);
    // The dot must come after the first character, so ".gitignore" keeps its name while
    // "src/LoginView.swift" becomes "LoginView". A path ending in a slash has no last part and is
    // returned whole.
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot > 0)
        last.truncate(dot);
    return last.isEmpty() ? path : last;
}

} // namespace

namespace PRDrafter {

QString prompt(const QString &description, const PRMode &mode, const QStringList &changedFiles, const QString &diff,
    const std::optional<QString> &screenText)
{
    const bool isIssue = mode.kind == PRMode::Kind::issue;
    QStringList sections;
    sections.append(headOf(mode));
    sections.append(isIssue ? kRIssue : kRCode);
    sections.append(u"Developer's description:\n"_s + (description.isEmpty() ? u"(none provided)"_s : description));
    // An issue commits nothing, so it gets neither the file list nor the diff.
    if (!isIssue && !changedFiles.isEmpty())
        sections.append(u"Changed files:\n"_s + changedFiles.join(u'\n'));
    if (!isIssue) {
        bool cut = false;
        // Redaction runs on the whole diff before the cut; cutting first could split a value at
        // the limit so that the redactor no longer recognises it. The marker is added after the
        // cut and so comes on top of diffLimit.
        QString excerpt = leadingGraphemes(PrivacyRedactor::redact(diff), diffLimit, cut);
        if (cut)
            excerpt += QString::fromUtf8(truncationMarker);
        sections.append(kD1 + excerpt + u"\n```"_s);
    }
    if (screenText && !screenText->trimmed().isEmpty()) {
        bool cut = false;
        const QString excerpt = leadingGraphemes(PrivacyRedactor::redact(*screenText), screenLimit, cut);
        sections.append(u"What the developer was looking at on screen (for extra context only):\n"_s + excerpt);
    }
    return sections.join(u"\n\n"_s);
}

// Uses the first non-empty line, cut to 70 graphemes: "\n\nFix login\nDetails" gives "Fix login".
// An empty description gives "Update", so the title is never empty.
QString fallbackTitle(const QString &description)
{
    const QStringList lines = description.split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        bool cut = false;
        const QString title = leadingGraphemes(line.trimmed(), 70, cut);
        return title.isEmpty() ? u"Update"_s : title;
    }
    return u"Update"_s;
}

QStringList fallbackChecks(const QStringList &changedFiles, const QString &diff)
{
    QStringList paths;
    for (const QString &entry : changedFiles) {
        const QString path = pathOfEntry(entry);
        if (!path.isEmpty())
            paths.append(path);
    }
    if (paths.isEmpty())
        return {};
    std::optional<QString> screen;
    for (const QString &path : paths) {
        const QString lower = path.toLower();
        // The dot ties the word to the end of a name before its extension: "LoginView.swift"
        // matches, "views/list.cpp" does not.
        if (lower.contains(u"view."_s) || lower.contains(u"sheet."_s) || lower.contains(u"panel."_s)) {
            screen = path;
            break;
        }
    }
    std::optional<QString> other;
    for (const QString &path : paths) {
        // Without a screen the first path is taken, so at least one of the two is set from here
        // on; the failure check below relies on that when it dereferences `screen`.
        if (!screen || path != *screen) {
            other = path;
            break;
        }
    }
    QStringList checks;
    if (screen)
        checks.append(u"Open the "_s + stemOf(*screen)
            + u" flow and use the changed interaction → expect the updated state and copy to render correctly"_s);
    if (other)
        checks.append(u"Exercise the changed "_s + stemOf(*other)
            + u" path → expect the new behavior to match the implementation in the diff"_s);
    if (diff.contains(u"throw "_s) || diff.contains(u"catch "_s) || diff.contains(u"Error"_s))
        checks.append(u"Trigger the failure path in "_s + stemOf(other ? *other : *screen)
            + u" → expect a safe stop with an actionable error"_s);
    if (paths.size() >= 2 && checks.size() <= 2)
        checks.append(u"Run the changed components together across "_s + QString::number(paths.size())
            + u" files → expect their handoff to complete without unrelated changes"_s);
    return checks.mid(0, 3);
}

PRDraft parse(const QString &reply, const QString &description, const PRMode &mode, const QStringList &changedFiles,
    const QString &diff)
{
    const RawDraft raw = rawDraftOf(reply);
    PRDraft draft;
    const QString title = raw.title.value_or(QString()).trimmed();
    // The title is settled first because body and branch both fall back to it.
    draft.title = title.isEmpty() ? fallbackTitle(description) : title;
    const QString body = raw.body.value_or(QString()).trimmed();
    draft.body = !body.isEmpty() ? body : (!description.isEmpty() ? description : draft.title);
    // Only a new pull request takes a branch name; for the other kinds it stays empty even if the
    // reply gives one.
    if (mode.kind == PRMode::Kind::pullRequest) {
        const QString branch = raw.branch.value_or(QString());
        draft.branch = branch.isEmpty() ? draft.title : branch;
    }
    // An issue has no change to exercise, so tests the reply lists anyway are ignored.
    if (mode.kind != PRMode::Kind::issue) {
        draft.tests = cleaned(raw.tests, 6);
        if (draft.tests.isEmpty())
            draft.tests = fallbackChecks(changedFiles, diff);
    }
    // Gaps have no fallback, because the prompt allows an empty list as a full answer.
    draft.gaps = cleaned(raw.gaps, 4);
    return draft;
}

} // namespace PRDrafter

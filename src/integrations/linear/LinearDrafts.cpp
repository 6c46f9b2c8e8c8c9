/*
 * Turns a write draft into the words shown for it and into the JSON input of its mutation. The
 * wording comes from the draft's display names, the inputs from its IDs, so both must describe the
 * same choice for the shown text to match what is sent. Nothing here contacts Linear or changes
 * the draft.
 */
#include "integrations/linear/LinearDrafts.h"

#include "base/text/Graphemes.h"

#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearToolLogic.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;
using Kind = LinearWriteDraft::Kind;

namespace LinearDrafts {

namespace {

// Treats an absent and an empty value alike and leaves the key out, so a blank choice is not sent
// as an empty ID.
void insertNonEmpty(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        object.insert(key, *value);
}

} // namespace

QString reviewTitle(const LinearWriteDraft &draft)
{
    switch (draft.kind) {
    case Kind::createIssue:
        return draft.teamDisplayName ? u"New issue in "_s + *draft.teamDisplayName : u"New issue"_s;
    case Kind::comment:
        return draft.issueDisplayName ? u"Comment on "_s + *draft.issueDisplayName : u"Comment"_s;
    case Kind::update:
        return draft.issueDisplayName ? u"Update "_s + *draft.issueDisplayName : u"Update"_s;
    }
    return {};
}

// An empty title means the title stays as it is. A priority number that priorityFromRaw does not
// recognise gets no line.
QStringList changeLines(const LinearWriteDraft &draft)
{
    QStringList lines;
    if (draft.stateDisplayName)
        lines.append(u"State → "_s + *draft.stateDisplayName);
    if (draft.assigneeDisplayName)
        lines.append(u"Assignee → "_s + *draft.assigneeDisplayName);
    if (!draft.title.isEmpty())
        lines.append(u"Title → "_s + draft.title);
    if (draft.priority) {
        if (const auto priority = LinearClientLogic::priorityFromRaw(*draft.priority))
            lines.append(u"Priority → "_s + LinearClientLogic::priorityLabel(*priority));
    }
    return lines;
}

QString ledgerTitle(const LinearWriteDraft &draft)
{
    return draft.kind == Kind::createIssue ? u"Issue: "_s + draft.title : reviewTitle(draft);
}

// Newlines become spaces before trimming, so "Fix\nlogin\n" reads "Fix login". The cut counts
// graphemes, which keeps combined characters whole. Equal sizes mean nothing was cut; otherwise
// trailing space is removed before the ellipsis is added.
QString ledgerDetail(const LinearWriteDraft &draft)
{
    if (draft.kind == Kind::update)
        return changeLines(draft).join(u", "_s);
    QString summary = draft.body;
    summary.replace(u'\n', u' ');
    summary = summary.trimmed();
    const QString kept = Graphemes::prefix(summary, 90);
    if (kept.size() == summary.size())
        return summary;
    return kept.trimmed() + u"…"_s;
}

// Team and title are present in every input, the team as an empty string when the draft has none,
// so callers must make sure one is chosen. Other keys appear only when they have a value.
QJsonObject issueCreateInput(const LinearWriteDraft &draft)
{
    QJsonObject input { { u"teamId"_s, draft.teamID.value_or(QString()) }, { u"title"_s, draft.title } };
    if (draft.writeID)
        input.insert(u"id"_s, *draft.writeID);
    const QString description = LinearToolLogic::bodyWithSource(draft.body, draft.sourceURL);
    if (!description.isEmpty())
        input.insert(u"description"_s, description);
    if (draft.priority)
        input.insert(u"priority"_s, *draft.priority);
    insertNonEmpty(input, u"projectId"_s, draft.projectID);
    insertNonEmpty(input, u"stateId"_s, draft.stateID);
    insertNonEmpty(input, u"assigneeId"_s, draft.assigneeID);
    if (draft.labels && !draft.labels->isEmpty()) {
        QJsonArray ids;
        for (const LinearWriteDraft::LabelRef &label : *draft.labels)
            ids.append(label.id);
        input.insert(u"labelIds"_s, ids);
    }
    insertNonEmpty(input, u"dueDate"_s, draft.dueDate);
    return input;
}

// Holds only the fields the draft sets, so the rest of the issue is not mentioned in the mutation.
QJsonObject issueUpdateInput(const LinearWriteDraft &draft)
{
    QJsonObject input;
    if (draft.stateID)
        input.insert(u"stateId"_s, *draft.stateID);
    if (draft.assigneeID)
        input.insert(u"assigneeId"_s, *draft.assigneeID);
    if (!draft.title.isEmpty())
        input.insert(u"title"_s, draft.title);
    if (draft.priority)
        input.insert(u"priority"_s, *draft.priority);
    return input;
}

} // namespace LinearDrafts

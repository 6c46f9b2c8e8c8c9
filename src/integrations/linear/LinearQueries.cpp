/*
 * Builds the GraphQL text for reading and writing Linear issues, comments, teams, projects, labels
 * and users. Each document is joined from literal text and shared field selections, so rows of one
 * kind have the same shape wherever they are requested. Values never enter the text: they are
 * declared as $variables that the sender must supply alongside it.
 */
#include "integrations/linear/LinearQueries.h"

using namespace Qt::StringLiterals;

namespace LinearQueries {

namespace {

// Any document that includes this filter must declare $closed as a list of strings, and the sender
// must fill it, for instance with closedStateTypes().
const QString openIssuesFilter = u"{ state: { type: { nin: $closed } } }"_s;
/// Where a connection says whether it goes on, and from which cursor.
const QString pageInfo = u"pageInfo { hasNextPage endCursor }"_s;
// These selections carry no outer braces; the document using one supplies them.
const QString stateFields = u"id name type position color"_s;
const QString memberFields = u"id name displayName active"_s;
const QString labelFields = u"id name color isGroup team { id }"_s;
const QString projectFields = u"id name status { type } url teams(first: 10) { nodes { id } }"_s;

} // namespace

// Six documents embed this selection, so a field added or removed here changes the single issue as
// well as the five issue lists.
QString issueFields()
{
    return u"id\nidentifier\ntitle\nurl\nupdatedAt\npriorityLabel\nstate { name type }\nassignee { name }\nteam { key }\nproject { name }"_s;
}

QStringList closedStateTypes()
{
    return { u"completed"_s, u"canceled"_s };
}

QString viewer()
{
    return u"query QuorvelViewer {\n  viewer { id name }\n  organization { name urlKey }\n}"_s;
}

QString issue()
{
    // The shared fields open the issue's selection and the extra ones follow before its brace
    // closes. $comments limits how many comments come back.
    return u"query QuorvelIssue($id: String!, $comments: Int!) {\n  issue(id: $id) {\n    "_s + issueFields()
        + u"\n    description\n    labels { nodes { name } }\n    comments(first: $comments) {\n      nodes { body createdAt user { name } }\n    }\n  }\n}"_s;
}

QString searchIssues()
{
    // Sends no state filter, so finished issues can match the term too.
    return u"query QuorvelIssueSearch($term: String!, $first: Int!) {\n  searchIssues(term: $term, first: $first) {\n    nodes { "_s
        + issueFields() + u" }\n  }\n}"_s;
}

QString assignedIssues()
{
    return u"query QuorvelAssignedIssues($first: Int!) {\n  viewer {\n    assignedIssues(first: $first, orderBy: updatedAt) {\n      nodes { "_s
        + issueFields() + u" }\n    }\n  }\n}"_s;
}

QString projectIssues()
{
    // With $closed set to ["completed", "canceled"], the nin test keeps issues whose state type is
    // neither, so started and unstarted ones remain.
    return u"query QuorvelProjectIssues($id: String!, $first: Int!, $closed: [String!]!) {\n  project(id: $id) {\n    issues(first: $first, orderBy: updatedAt, filter: "_s
        + openIssuesFilter + u") {\n      nodes { "_s + issueFields() + u" }\n    }\n  }\n}"_s;
}

QString teamIssues()
{
    return u"query QuorvelTeamIssues($id: String!, $first: Int!, $closed: [String!]!) {\n  team(id: $id) {\n    issues(first: $first, orderBy: updatedAt, filter: "_s
        + openIssuesFilter + u") {\n      nodes { "_s + issueFields() + u" }\n    }\n  }\n}"_s;
}

QString recentIssues()
{
    return u"query QuorvelRecentIssues($first: Int!, $closed: [String!]!) {\n  issues(first: $first, orderBy: updatedAt, filter: "_s
        + openIssuesFilter + u") {\n    nodes { "_s + issueFields() + u" }\n  }\n}"_s;
}

QString teams()
{
    // The two pageInfo selections belong to different lists: the inner one to a team's states, the
    // outer one to the teams. $after moves only the teams. A team with 60 states returns 50 and
    // hasNextPage true, and teamStates() can continue from that endCursor.
    return u"query QuorvelTeams($first: Int!, $after: String) {\n  teams(first: $first, after: $after) {\n    nodes {\n      id key name\n      states(first: 50) { nodes { "_s
        + stateFields + u" } "_s + pageInfo + u" }\n    }\n    "_s + pageInfo + u"\n  }\n}"_s;
}

QString projects()
{
    return u"query QuorvelProjects($first: Int!, $after: String) {\n  projects(first: $first, after: $after) {\n    nodes { "_s
        + projectFields + u" }\n    "_s + pageInfo + u"\n  }\n}"_s;
}

QString issueOptions()
{
    // Gathers everything for one team in a single request, with page sizes written into the text
    // so that $teamId is the only variable. Labels and projects are requested for the whole
    // workspace; their team ids let the reader narrow them down. Each list has its own pageInfo,
    // so one can be cut short while the others are complete.
    return u"query QuorvelIssueOptions($teamId: String!) {\n  viewer { id }\n  teams(first: 50) { nodes { id key name } "_s
        + pageInfo
        + u" }\n  team(id: $teamId) {\n    id key name\n    defaultIssueState { id }\n    states(first: 50) { nodes { "_s
        + stateFields + u" } "_s + pageInfo + u" }\n    members(first: 100) { nodes { "_s + memberFields + u" } "_s
        + pageInfo + u" }\n  }\n  issueLabels(first: 250) { nodes { "_s + labelFields + u" } "_s + pageInfo
        + u" }\n  projects(first: 50) { nodes { "_s + projectFields + u" } "_s + pageInfo + u" }\n}"_s;
}

QString teamStates()
{
    // $after is nullable, so the same document serves the first page without a cursor and later
    // pages with one. The sort of rows matches those in teams() and issueOptions(), which lets
    // pages be joined.
    return u"query QuorvelTeamStates($id: String!, $first: Int!, $after: String) {\n  team(id: $id) {\n    states(first: $first, after: $after) { nodes { "_s
        + stateFields + u" } "_s + pageInfo + u" }\n  }\n}"_s;
}

QString teamMembers()
{
    return u"query QuorvelTeamMembers($id: String!, $first: Int!, $after: String) {\n  team(id: $id) {\n    members(first: $first, after: $after) { nodes { "_s
        + memberFields + u" } "_s + pageInfo + u" }\n  }\n}"_s;
}

QString issueLabels()
{
    return u"query QuorvelIssueLabels($first: Int!, $after: String) {\n  issueLabels(first: $first, after: $after) { nodes { "_s
        + labelFields + u" } "_s + pageInfo + u" }\n}"_s;
}

QString users()
{
    // Inactive users are filtered out by the server here, whereas the member lists select "active"
    // and leave that choice to the reader.
    return u"query QuorvelUsers($first: Int!, $after: String) {\n  users(first: $first, after: $after, filter: { active: { eq: true } }) {\n    nodes { id name email }\n    "_s
        + pageInfo + u"\n  }\n}"_s;
}

QString issueCreate()
{
    return u"mutation QuorvelIssueCreate($input: IssueCreateInput!) {\n  issueCreate(input: $input) {\n    success\n    issue { id identifier title url }\n  }\n}"_s;
}

QString issueLanded()
{
    // A plain read by id that returns what a receipt needs, so repeating it changes nothing in
    // Linear.
    return u"query QuorvelIssueLanded($id: String!) { issue(id: $id) { identifier title url } }"_s;
}

QString commentCreate()
{
    // A comment has no identifier or title of its own, so both are taken from its issue.
    return u"mutation QuorvelCommentCreate($input: CommentCreateInput!) {\n  commentCreate(input: $input) {\n    success\n    comment { id url issue { identifier title } }\n  }\n}"_s;
}

QString commentLanded()
{
    return u"query QuorvelCommentLanded($id: String!) { comment(id: $id) { url issue { identifier title } } }"_s;
}

QString issueUpdate()
{
    return u"mutation QuorvelIssueUpdate($id: String!, $input: IssueUpdateInput!) {\n  issueUpdate(id: $id, input: $input) {\n    success\n    issue { id identifier title url state { name } }\n  }\n}"_s;
}

QStringList all()
{
    // Kept by hand: a new document has to be added here as well. issueFields() is left out because
    // a bare selection cannot be sent.
    return { viewer(), issue(), searchIssues(), assignedIssues(), projectIssues(), teamIssues(), recentIssues(),
        teams(), projects(), issueOptions(), teamStates(), teamMembers(), issueLabels(), users(), issueCreate(),
        issueLanded(), commentCreate(), commentLanded(), issueUpdate() };
}

} // namespace LinearQueries

#include "integrations/linear/LinearQueries.h"

using namespace Qt::StringLiterals;

namespace LinearQueries {

namespace {

const QString openIssuesFilter = u"{ state: { type: { nin: $closed } } }"_s;

} // namespace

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
    return u"query QuorvelIssue($id: String!, $comments: Int!) {\n  issue(id: $id) {\n    "_s + issueFields()
        + u"\n    description\n    labels { nodes { name } }\n    comments(first: $comments) {\n      nodes { body createdAt user { name } }\n    }\n  }\n}"_s;
}

QString searchIssues()
{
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
    return u"query QuorvelTeams($first: Int!) {\n  teams(first: $first) {\n    nodes {\n      id key name\n      states(first: 50) { nodes { id name type position } }\n    }\n  }\n}"_s;
}

QString projects()
{
    return u"query QuorvelProjects($first: Int!) {\n  projects(first: $first) {\n    nodes { id name state url }\n  }\n}"_s;
}

QString issueOptions()
{
    return u"query QuorvelIssueOptions($teamId: String!) {\n  viewer { id }\n  teams(first: 50) { nodes { id key name } }\n  team(id: $teamId) {\n    id key name\n    defaultIssueState { id }\n    states(first: 50) { nodes { id name type position color } }\n    members(first: 150) { nodes { id name displayName active } }\n  }\n  issueLabels(first: 250) { nodes { id name color isGroup team { id } } }\n  projects(first: 100) { nodes { id name state url teams(first: 10) { nodes { id } } } }\n}"_s;
}

QString users()
{
    return u"query QuorvelUsers($first: Int!) {\n  users(first: $first, filter: { active: { eq: true } }) {\n    nodes { id name email }\n  }\n}"_s;
}

QString issueCreate()
{
    return u"mutation QuorvelIssueCreate($input: IssueCreateInput!) {\n  issueCreate(input: $input) {\n    success\n    issue { id identifier title url }\n  }\n}"_s;
}

QString issueLanded()
{
    return u"query QuorvelIssueLanded($id: String!) { issue(id: $id) { identifier title url } }"_s;
}

QString commentCreate()
{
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
    return { viewer(), issue(), searchIssues(), assignedIssues(), projectIssues(), teamIssues(), recentIssues(), teams(),
        projects(), issueOptions(), users(), issueCreate(), issueLanded(), commentCreate(), commentLanded(),
        issueUpdate() };
}

} // namespace LinearQueries

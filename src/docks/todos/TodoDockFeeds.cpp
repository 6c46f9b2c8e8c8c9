/*
 * Supplies the to-do dock's registry entry, whose callback asks the Linear and GitHub feeds for
 * unforced refreshes and looks up anew, on each call, whether a GitHub token is stored.
 */
#include "docks/todos/TodoDockFeeds.h"

#include "account/KeychainStore.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/linear/LinearIssueFeed.h"

using namespace Qt::StringLiterals;

namespace TodoDockFeeds {

void refreshOnReveal()
{
    LinearIssueFeed::shared().refresh(false);
    GitHubWorkFeed &github = GitHubWorkFeed::shared();
    github.setConnected(KeychainStore::isStored(KeychainStore::githubTokenItem));
    github.loadRepositories(false);
    github.refresh(false);
}

EdgeDockRegistry::Entry entry()
{
    return { u"TodoDock.qml"_s, [] { refreshOnReveal(); }, {} };
}

} // namespace TodoDockFeeds

/*
 * Connects the composer to the application's shared stores. One function gathers the vocabularies
 * together with a callback that reads which integrations are connected; the other fills the ports
 * of the slash-command router and of the quick intents, then gives the view model one ordered list
 * of interceptors. Almost all ports reach their store through shared() when they run, so the
 * wiring itself keeps no state. The repository browser is the exception: it is created here and
 * tied to the view model.
 */
#include "app/ComposerWiring.h"
#include "integrations/slack/SlackWorkspace.h"

#include "base/EventBus.h"
#include "composer/ComposerAvailabilityReader.h"
#include "composer/commands/QuickIntents.h"
#include "composer/commands/RepoBrowserFlow.h"
#include "composer/commands/SlashCommandRouter.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"
#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"
#include "integrations/git/RepoBrowserLoading.h"
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "integrations/linear/LinearWorkspace.h"
#include "integrations/notion/NotionWorkspace.h"
#include "projects/ProjectStore.h"
#include "readiness/ReleaseReadinessModel.h"
#include "vault/ObsidianVault.h"
#include "vault/notes/NoteFlow.h"

#include <QDesktopServices>

namespace ComposerWiring {

ComposerVocabularySources sources()
{
    // The last member is a function, not a result: it asks each workspace for its connection
    // whenever it is called, so a connection made or dropped later shows at the next reading.
    return { &SkillStore::shared(), &ZuzLinkStore::shared(), &CopilotStore::shared(), [] {
                ComposerConnectionPorts ports;
                ports.vaultConnected = [] { return ObsidianVault::shared().isConnected(); };
                ports.linearConnected = [] { return LinearWorkspace::shared().isConnected(); };
                ports.slackConnected = [] { return SlackWorkspace::shared().isConnected(); };
                ports.notionConnected = [] { return NotionWorkspace::shared().isConnected(); };
                ports.granolaConnected = [] { return GranolaWorkspace::shared().isConnected(); };
                return ComposerAvailabilityReader::read(ports);
            } };
}

QStringList install(SpotlightViewModel &viewModel)
{
    SlashCommandPorts ports;
    // Taken from sources() so that the router and the composer's vocabularies judge availability
    // by the same reading.
    ports.availability = sources().availability;
    ports.links = &ZuzLinkStore::shared();
    ports.windows = &CopilotStore::shared();
    ports.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    ports.bus = &EventBus::shared();
    ports.startPullRequest = [](SpotlightViewModel &model, const QString &text) {
        PullRequestFlow::of(*model.reviewFlows()).startPullRequestCommand(text);
    };
    ports.draftNote = [](SpotlightViewModel &model, const QString &) {
        NoteFlow::of(model).draftNote(true, std::nullopt, std::nullopt);
    };
    ports.prepareRelease = [](SpotlightViewModel &model, const QString &text) {
        ReleaseReadinessModel::of(model).prepareForCommand(text);
    };
    // The view model is passed as the parent and so deletes the flow; the ports carry just a plain
    // pointer to it.
    ports.repoBrowser = new RepoBrowserFlow(RepoBrowserLoading::loaderFor(&RepoBrowserLoading::shared()), &viewModel);
    // A new conversation closes the browser itself, not only its loading.
    viewModel.addResetHook([browser = QPointer<RepoBrowserFlow>(ports.repoBrowser)] {
        // The QPointer turns null once the flow is deleted, so the hook can outlast it. The shared
        // loading is closed in either case.
        if (browser)
            browser->close();
        RepoBrowserLoading::shared().close();
    });
    // One function serves both the slash command and the quick intent, so the two start an email
    // in the same way.
    const auto startEmail = [](SpotlightViewModel &model, const QString &text) { model.startEmailCommand(text); };
    ports.startEmail = startEmail;
    // The new project becomes the open one; the router shows the projects screen.
    ports.createProject = [](SpotlightViewModel &, const QString &name) { (void)ProjectStore::shared().create(name); };
    QuickIntentPorts intents;
    intents.bus = &EventBus::shared();
    intents.startEmail = startEmail;
    intents.addTodo = [](const QString &capture) -> std::optional<QString> {
        TodoStore &store = TodoStore::shared();
        // The captured text is split into the task and its due time, measured from the store's own
        // clock in the system time zone. The caller gets back whatever refused() reports for the
        // add.
        const TodoLogic::Captured task = TodoLogic::capture(capture, store.now(), QTimeZone::systemTimeZone());
        return store.add(task.text, 0, task.dueAt, task.hasTime, std::nullopt).refused();
    };
    // The names have to be collected before the moves below, which leave `ports` and `intents`
    // without dependable contents.
    const QStringList unset = SlashCommandRouter::unsetPortNames(ports) + QuickIntents::unsetPortNames(intents);
    // The router goes first in the list and the quick intents are appended after it; keep this
    // order when adding an interceptor.
    QList<SpotlightViewModel::Interceptor> interceptors { SlashCommandRouter::interceptor(std::move(ports)) };
    interceptors += QuickIntents::interceptors(std::move(intents));
    viewModel.setInterceptors(std::move(interceptors));
    return unset;
}

} // namespace ComposerWiring

/*
 * Tries a query first as a built-in slash command, then as a saved link, then as a saved window,
 * and stops at the first that can act. A true result means the query was consumed and no normal
 * turn should follow. Built-in commands work through view model properties and optional ports; an
 * empty port is skipped while the rest of the command still runs. The handlers differ in when they
 * clear the query, because some put new text into it.
 */
#include "composer/commands/SlashCommandRouter.h"

#include "base/EventBus.h"
#include "composer/commands/RepoBrowserFlow.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/ZuzLinkStore.h"

using namespace Qt::StringLiterals;

namespace {

void runSlashReasoning(SpotlightViewModel &viewModel, const QString &argument)
{
    // The level stays as it is during a reply. The query is left too, yet route() still reports
    // the command as consumed.
    if (viewModel.isStreaming())
        return;
    // The argument is lower-cased first, so "High" and "high" are looked up alike.
    if (const std::optional<ReasoningChoice> level = reasoningChoiceFromRawValue(argument.toLower())) {
        viewModel.setReasoningChoice(*level);
        viewModel.setQuery(QString());
        return;
    }
    // With a missing or unknown level, the command is put back with a trailing space, ready for
    // the user to type one.
    viewModel.setQuery(u"/reasoning "_s);
}

void runSlashBuiltIn(SpotlightViewModel &viewModel, const SlashCommands::Parsed &parsed, const SlashCommandPorts &ports)
{
    const QString &argument = parsed.argument;
    const auto callPort = [&](const auto &port, const QString &text) {
        if (port)
            port(viewModel, text);
    };
    switch (parsed.command) {
    case SlashCommand::createProject:
        callPort(ports.createProject, argument);
        viewModel.setProperty("showingProjects", true);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::projects:
        viewModel.setProperty("showingProjects", true);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::createPR:
        callPort(ports.startPullRequest, argument);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::gmail:
        // The query is not cleared here, unlike in most other commands; what becomes of it is up
        // to the compose flow.
        callPort(ports.startEmail, argument);
        break;
    case SlashCommand::recall:
        SlashCommandRouter::runRecallCommand(viewModel, argument);
        break;
    case SlashCommand::note:
        SlashCommandRouter::runNoteCommand(viewModel, argument, ports);
        break;
    case SlashCommand::repos:
        SlashCommandRouter::runReposCommand(argument, ports);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::actions:
        viewModel.setProperty("showingActions", true);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::release:
        callPort(ports.prepareRelease, argument.trimmed());
        viewModel.setProperty("showingRelease", true);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::clipboard:
        // History and projects are switched off first so that the clipboard screen is not shown
        // together with them.
        viewModel.setShowingHistory(false);
        viewModel.setProperty("showingProjects", false);
        viewModel.setProperty("showingClipboard", true);
        viewModel.setQuery(QString());
        break;
    case SlashCommand::reasoning:
        runSlashReasoning(viewModel, argument);
        break;
    }
}

} // namespace

namespace SlashCommandRouter {

QStringList unsetPortNames(const SlashCommandPorts &ports)
{
    QStringList unset;
    const auto check = [&unset](bool set, const QString &name) {
        if (!set)
            unset.append(u"SlashCommandPorts::"_s + name);
    };
    check(bool(ports.availability), u"availability"_s);
    check(bool(ports.links), u"links"_s);
    check(bool(ports.windows), u"windows"_s);
    check(bool(ports.openURL), u"openURL"_s);
    check(ports.bus != nullptr, u"bus"_s);
    check(bool(ports.repoBrowser), u"repoBrowser"_s);
    check(bool(ports.createProject), u"createProject"_s);
    check(bool(ports.startPullRequest), u"startPullRequest"_s);
    check(bool(ports.startEmail), u"startEmail"_s);
    check(bool(ports.draftNote), u"draftNote"_s);
    check(bool(ports.prepareRelease), u"prepareRelease"_s);
    return unset;
}

QString recallHint()
{
    return u"Ask something after `/recall` \u2014 for example, `/recall what did we decide about auth?`"_s;
}

bool route(SpotlightViewModel &viewModel, const SlashCommandPorts &ports)
{
    const QString query = viewModel.query();
    // Without an availability port the parser gets a default-constructed value.
    const ComposerAvailability availability = ports.availability ? ports.availability() : ComposerAvailability {};
    // Built-in commands are parsed before the stores are asked, so a saved link or window cannot
    // take over a command that parses.
    if (const std::optional<SlashCommands::Parsed> parsed = SlashCommands::parse(query, availability)) {
        runSlashBuiltIn(viewModel, *parsed, ports);
        return true;
    }
    if (ports.links) {
        if (const std::optional<UserZuzLink> link = ports.links->link(query)) {
            // A matching link without a usable URL does not end the search: the windows are tried
            // next, and if they fail too the query becomes a normal turn.
            if (const std::optional<QUrl> url = link->url()) {
                if (ports.openURL)
                    ports.openURL(*url);
                viewModel.setQuery(QString());
                return true;
            }
        }
    }
    if (ports.windows) {
        if (const std::optional<CopilotWindow> window = ports.windows->window(query)) {
            if (const std::optional<QUrl> url = window->url()) {
                // The URL travels over the bus instead of through openURL, and the query is
                // consumed even when there is no bus.
                if (ports.bus)
                    ports.bus->post(EventNames::openWatchRequested, QVariant(*url));
                viewModel.setQuery(QString());
                return true;
            }
        }
    }
    return false;
}

SpotlightViewModel::Interceptor interceptor(SlashCommandPorts ports)
{
    // The ports are moved into the closure, which keeps them for every later message; the bus is a
    // plain pointer and must outlive it.
    return [ports = std::move(ports)](SpotlightViewModel &viewModel) { return route(viewModel, ports); };
}

void runNoteCommand(SpotlightViewModel &viewModel, const QString &text, const SlashCommandPorts &ports)
{
    viewModel.setQuery(QString());
    const QString request = text.trimmed();
    // Stored before the port is called, so the request is already in place when drafting starts. A
    // bare command stores an empty request and still calls the port.
    viewModel.reviewFlows()->pendingNoteRequest = request;
    if (ports.draftNote)
        ports.draftNote(viewModel, request);
}

void runRecallCommand(SpotlightViewModel &viewModel, const QString &text)
{
    const QString question = text.trimmed();
    viewModel.setQuery(QString());
    // The query is already cleared at this point, so a bare "/recall" leaves an empty field and a
    // hint in the conversation, and nothing is submitted.
    if (question.isEmpty()) {
        viewModel.appendAssistantNote(recallHint());
        return;
    }
    // Must be set before submit(), so that the recall applies to this question. The query then
    // receives the trimmed question alone, without the command word.
    viewModel.setForceVaultRecall(true);
    viewModel.setQuery(question);
    viewModel.submit(question, true);
}

void runReposCommand(const QString &text, const SlashCommandPorts &ports)
{
    // The text is passed on even when empty, so a bare command opens the browser with an empty
    // search.
    if (ports.repoBrowser)
        ports.repoBrowser->open(text);
}

} // namespace SlashCommandRouter

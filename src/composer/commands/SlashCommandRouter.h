// The first interceptor of every request: a built-in slash command, then a Zuz Link, then a
// floating web window named by "/" + its slug.
#pragma once

#include "conversation/SpotlightViewModel.h"
#include "composer/ComposerVocabulary.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class CopilotStore;
class EventBus;
class RepoBrowserFlow;
class ZuzLinkStore;

/// @brief What the router reads and where the commands of other features go. Each handler left
/// empty does nothing.
struct SlashCommandPorts {
    /// What is connected, read at each request.
    std::function<ComposerAvailability()> availability;
    QPointer<ZuzLinkStore> links;
    QPointer<CopilotStore> windows;
    /// Opens a Zuz Link's address with the desktop's handler for its scheme.
    std::function<void(const QUrl &)> openURL;
    /// Where "pravel.openWatchRequested" is posted for a floating window.
    EventBus *bus = nullptr;
    /// The repository browser that "/repos" opens; none opens nothing.
    QPointer<RepoBrowserFlow> repoBrowser;

    /// Each gets the argument after the keyword, spaces and tabs trimmed.
    std::function<void(SpotlightViewModel &, const QString &)> createProject;
    std::function<void(SpotlightViewModel &, const QString &)> startPullRequest;
    std::function<void(SpotlightViewModel &, const QString &)> startEmail;
    /// The note drafting (screen allowed, no previous draft, no destination) for the trimmed text.
    std::function<void(SpotlightViewModel &, const QString &)> draftNote;
    /// Prepares the release-readiness check for the trimmed repository search text.
    std::function<void(SpotlightViewModel &, const QString &)> prepareRelease;
};

namespace SlashCommandRouter {

/// The handlers and stores of `ports` left empty ("SlashCommandPorts::<member>"), for the check that
/// the application joins every landed feature.
[[nodiscard]] QStringList unsetPortNames(const SlashCommandPorts &ports);

/// The hint shown for "/recall" without a question.
[[nodiscard]] QString recallHint();

/// Performs the text in the view model's query when it names an offered built-in command, a Zuz
/// Link with an address or a floating window with an address; true when it did (the request is
/// consumed), false with nothing changed otherwise.
bool route(SpotlightViewModel &viewModel, const SlashCommandPorts &ports);

/// The router as the view model's interceptor.
[[nodiscard]] SpotlightViewModel::Interceptor interceptor(SlashCommandPorts ports);

/// "/note": clears the query, keeps the trimmed text as the note request and starts drafting.
void runNoteCommand(SpotlightViewModel &viewModel, const QString &text, const SlashCommandPorts &ports);
/// "/recall": a question runs one turn that recalls from the vault; nothing adds the hint turn
/// and calls no model.
void runRecallCommand(SpotlightViewModel &viewModel, const QString &text);
/// "/repos": opens the repository browser loading with the text as its search.
void runReposCommand(const QString &text, const SlashCommandPorts &ports);

} // namespace SlashCommandRouter

// Whether a request is about what is on screen, judged from its words alone.
#pragma once

#include <QtCore/QString>

#include <functional>

namespace ScreenQuestion {

/// The tests of other features that this one consults. Each starts out answering "nothing" (false,
/// or a score of 0) until the feature that owns it installs its own with setServices().
struct Services {
    /// The request names one of the mention sources.
    std::function<bool(const QString &)> namesMentionSource;
    /// The request asks about a Google area (calendar, mail).
    std::function<bool(const QString &)> asksGoogleArea;
    std::function<bool(const QString &)> mentionsTodoList;
    std::function<bool(const QString &)> mentionsSlack;
    std::function<bool(const QString &)> mentionsNotion;
    std::function<bool(const QString &)> looksLikeGitHubRequest;
    std::function<bool(const QString &)> mentionsLinear;
    /// How much the request reads as a maths problem; 2 or more counts as about the screen.
    std::function<int(const QString &)> mathProblemScore;
};

/// Replaces the installed services; an empty member answers "nothing". Call from the main thread
/// at start-up, before requests are judged.
void setServices(Services services);

} // namespace ScreenQuestion

/// True when the request names one of the connected services.
[[nodiscard]] bool mentionsIntegration(const QString &text);

/// True when the request is about what is on screen: a short request (fewer than 5 words) naming no
/// service, a maths problem, a screen word, or a screen phrase.
[[nodiscard]] bool questionRefersToScreen(const QString &text);

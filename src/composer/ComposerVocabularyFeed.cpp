/*
 * Builds a composer vocabulary from the stores that are present, leaving the list of a missing one
 * empty, and builds it anew in full whenever one of them signals a change.
 */
#include "composer/ComposerVocabularyFeed.h"

#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"

namespace ComposerVocabularyFeed {

ComposerVocabulary current(const ComposerVocabularySources &sources)
{
    ComposerVocabulary v;
    if (sources.skills)
        v.skills = sources.skills->skills();
    if (sources.links)
        v.zuzLinks = sources.links->zuzLinks();
    if (sources.windows)
        v.copilotWindows = sources.windows->windows();
    // now() reads through this function, so it has to be set before the call below.
    v.readAvailability = sources.availability;
    return v.now();
}

void follow(const ComposerVocabularySources &sources, QObject *context, std::function<void(ComposerVocabulary)> apply)
{
    // Captures copies, since later signals run this after follow() has returned.
    const auto update = [sources, apply] { apply(current(sources)); };
    if (sources.skills)
        QObject::connect(sources.skills, &SkillStore::skillsChanged, context, update);
    if (sources.links)
        QObject::connect(sources.links, &ZuzLinkStore::zuzLinksChanged, context, update);
    if (sources.windows)
        QObject::connect(sources.windows, &CopilotStore::windowsChanged, context, update);
    update();
}

} // namespace ComposerVocabularyFeed

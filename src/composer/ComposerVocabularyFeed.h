// Keeps a composer's vocabulary in step with the stores of skills, Zuz Links and windows.
#pragma once

#include "composer/ComposerVocabulary.h"

#include <functional>

class CopilotStore;
class QObject;
class SkillStore;
class ZuzLinkStore;

/// @brief The three stores and the reading of what is connected.
struct ComposerVocabularySources {
    SkillStore *skills = nullptr;
    ZuzLinkStore *links = nullptr;
    CopilotStore *windows = nullptr;
    std::function<ComposerAvailability()> availability;
};

namespace ComposerVocabularyFeed {
/// The stores' lists now; the availability is read again at each use (ComposerVocabulary::now).
[[nodiscard]] ComposerVocabulary current(const ComposerVocabularySources &sources);
/// Calls `apply` with the vocabulary now and after every change of a store, while `context` lives.
void follow(const ComposerVocabularySources &sources, QObject *context, std::function<void(ComposerVocabulary)> apply);
} // namespace ComposerVocabularyFeed

// The optional model rewrite of a dictation, through the route the dictation took.
#pragma once

#include "dictation/DictationManager.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace DictationSmartCleanup {

/// The models a rewrite may ask; null members are the real ones (the on-device model, OpenAI
/// with the team's or the user's key, the account backend's relay).
struct Models {
    std::function<bool()> localInstalled; ///< null: "localLLMInstalled"
    std::function<QCoro::Task<QString>(QString prompt, int maxTokens, float temperature)> local;
    std::function<QCoro::Task<QString>(QString prompt)> openAI;
    std::function<QCoro::Task<QString>(QString prompt)> managed;
};

/// The model's rewrite of `text` (trimmed), or `text` itself for an empty text, a blank answer,
/// or the local route without the on-device model. A failed model call is thrown unchanged.
QCoro::Task<QString> rewrite(QString text, DictationManager::Route route, Models models = {});

} // namespace DictationSmartCleanup

// The two interceptors after the slash-command router: a message that is one mention alone (the
// schedule, the to-do list or Gmail) opens what it names, and "@todos" followed by a task files
// that task as a to-do without asking a model.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "conversation/SpotlightViewModel.h"

#include <QStringList>

#include <functional>
#include <optional>

class EventBus;
class Settings;

/// @brief What the two interceptors read and where they hand work on. Each left empty reads or does
/// nothing: no e-mail compose flow leaves the Gmail intent to a normal turn, and no to-do store
/// leaves a to-do capture to a normal turn.
struct QuickIntentPorts {
    /// Holds the dock switches; none reads the application's settings.
    Settings *settings = nullptr;
    /// Where the dock reveal is posted; none posts nothing.
    EventBus *bus = nullptr;
    /// The stored Google account; empty reads the keyring item "google-account".
    std::function<std::optional<KeychainStore::GoogleAccount>()> googleAccount;
    /// Opens the e-mail compose flow with the argument text (empty: a draft without recipients).
    std::function<void(SpotlightViewModel &, const QString &)> startEmail;
    /// Files one to-do from the capture text (the to-do feature strips request phrasings and reads a
    /// due phrase); none when it was added, else the sentence that says why not.
    std::function<std::optional<QString>(const QString &)> addTodo;
};

namespace QuickIntents {

/// The handlers of `ports` left empty ("QuickIntentPorts::<member>"; the settings and the Google
/// account have defaults of their own), for the check that the application joins every landed feature.
[[nodiscard]] QStringList unsetPortNames(const QuickIntentPorts &ports);

/// The sentence shown when a to-do is typed while its dock is switched off.
[[nodiscard]] QString todoDockOffText();
/// Whether a stored account may send mail: it was granted the Gmail send scope, or its scopes were
/// never recorded.
[[nodiscard]] bool maySendMail(const std::optional<KeychainStore::GoogleAccount> &account);

/// A lone mention of the schedule or the to-do list (with its dock on) or Gmail (with an account
/// that may send and a compose flow): performed, and true (the request is consumed).
bool handleQuickIntent(SpotlightViewModel &viewModel, const QuickIntentPorts &ports);
/// "@todos" and a task: true when it was filed or a sentence says why not.
bool captureTodoFromQuery(SpotlightViewModel &viewModel, const QuickIntentPorts &ports);

/// Both, in this order, as the view model's interceptors.
[[nodiscard]] QList<SpotlightViewModel::Interceptor> interceptors(QuickIntentPorts ports);

} // namespace QuickIntents

/*
 * Handles two kinds of message before they become a normal turn: a lone mention that opens a dock
 * or an e-mail draft, and a to-do capture. Each handler reads the query from the view model and
 * returns true once it has dealt with the request, or false to pass it on. On success the dock and
 * to-do paths clear the query before posting the reveal, while the e-mail path leaves the query to
 * the compose flow.
 */
#include "composer/commands/QuickIntents.h"

#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/ComposerAvailabilityReader.h"
#include "docks/todos/TodoLogic.h"
#include "composer/ComposerVocabulary.h"


using namespace Qt::StringLiterals;

namespace {

const Settings &dockSettings(const QuickIntentPorts &ports)
{
    return ports.settings ? *ports.settings : Settings::shared();
}

void revealDock(const QuickIntentPorts &ports, const QString &dock)
{
    if (ports.bus)
        ports.bus->post(EventNames::edgeDockRevealRequested, dock);
}

std::optional<KeychainStore::GoogleAccount> storedGoogleAccount(const QuickIntentPorts &ports)
{
    if (ports.googleAccount)
        return ports.googleAccount();
    const std::optional<QByteArray> data = KeychainStore::readData(KeychainStore::googleAccountItem);
    // A missing keyring item gives no account, which maySendMail() treats as not allowed to send.
    return data ? KeychainStore::GoogleAccount::fromJson(*data) : std::nullopt;
}

} // namespace

namespace QuickIntents {

QStringList unsetPortNames(const QuickIntentPorts &ports)
{
    QStringList unset;
    if (!ports.bus)
        unset << u"QuickIntentPorts::bus"_s;
    if (!ports.startEmail)
        unset << u"QuickIntentPorts::startEmail"_s;
    if (!ports.addTodo)
        unset << u"QuickIntentPorts::addTodo"_s;
    return unset;
}

QString todoDockOffText()
{
    return u"The to-do dock is switched off, so there's nowhere for this to appear. Turn it back on in "
           "Settings \u25B8 Desktop \u25B8 Edge Docks."_s;
}

bool maySendMail(const std::optional<KeychainStore::GoogleAccount> &account)
{
    if (!account)
        return false;
    // Unrecorded scopes count as permission, but a recorded empty string does not. The list is
    // split at spaces and compared whole, so a longer scope that merely contains the send scope is
    // no match.
    return !account->grantedScopes
        || account->grantedScopes->split(u' ', Qt::SkipEmptyParts)
               .contains(ComposerAvailabilityReader::gmailSendScope());
}

bool handleQuickIntent(SpotlightViewModel &viewModel, const QuickIntentPorts &ports)
{
    const std::optional<MentionSource> source = MentionSources::quickIntent(viewModel.query());
    if (!source)
        return false;
    // A dock that is switched on slides in; one that is off leaves the request to a turn.
    const auto openDock = [&](const SettingsKey<bool> &enabled, const QString &dock) {
        // Checked before anything changes, so a refused request still has its query intact for the
        // turn that follows.
        if (!dockSettings(ports).value(enabled))
            return false;
        viewModel.setQuery(QString());
        revealDock(ports, dock);
        return true;
    };
    switch (*source) {
    case MentionSource::calendar:
        return openDock(SettingsKeys::edgeDockScheduleEnabled, u"schedule"_s);
    case MentionSource::todos:
        return openDock(SettingsKeys::edgeDockTodosEnabled, u"todos"_s);
    case MentionSource::gmail:
        // The port is tested first, so the keyring is not read when there is no compose flow to
        // open.
        if (!ports.startEmail || !maySendMail(storedGoogleAccount(ports)))
            return false;
        ports.startEmail(viewModel, QString());
        return true;
    default:
        return false;
    }
}

bool captureTodoFromQuery(SpotlightViewModel &viewModel, const QuickIntentPorts &ports)
{
    const QString query = viewModel.query();
    const std::optional<QString> capture = MentionSources::todoCaptureText(MentionSource::todos, query);
    if (!capture || capture->isEmpty())
        return false;
    // A question about the to-dos, or a message that also mentions the calendar, needs an answer
    // rather than a new to-do, so it goes on to a normal turn.
    if (MentionSources::mentioned(query).contains(MentionSource::calendar) || TodoLogic::isQuestion(*capture))
        return false;
    // Comes before filing, so no to-do is added where the user could not see it. The query stays
    // in place, and returning true keeps the text from being sent to a model.
    if (!dockSettings(ports).value(SettingsKeys::edgeDockTodosEnabled)) {
        viewModel.setProperty("documentError", todoDockOffText());
        return true;
    }
    if (!ports.addTodo)
        return false;
    // The returned value is the refusal, so an empty optional means success. After a refusal the
    // typed text remains for the user to correct.
    if (const std::optional<QString> refusal = ports.addTodo(*capture)) {
        viewModel.setProperty("documentError", *refusal);
        return true;
    }
    viewModel.setQuery(QString());
    revealDock(ports, u"todos"_s);
    return true;
}

QList<SpotlightViewModel::Interceptor> interceptors(QuickIntentPorts ports)
{
    // Each handler holds its own copy of the ports, but the settings and bus in them are plain
    // pointers and must outlive the interceptors.
    return {
        [ports](SpotlightViewModel &viewModel) { return handleQuickIntent(viewModel, ports); },
        [ports](SpotlightViewModel &viewModel) { return captureTodoFromQuery(viewModel, ports); },
    };
}

} // namespace QuickIntents

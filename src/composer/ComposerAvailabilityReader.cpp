/*
 * Gathers the composer's connection states by asking each port in turn, with the keyring facts and
 * the shared settings standing in where no port is given.
 */
#include "composer/ComposerAvailabilityReader.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

using namespace Qt::StringLiterals;

namespace ComposerAvailabilityReader {

QString gmailSendScope()
{
    return u"https://www.googleapis.com/auth/gmail.send"_s;
}

ComposerAvailability read(const ComposerConnectionPorts &ports)
{
    // An empty port counts as false, and calling an empty std::function would throw, so it is
    // tested first.
    const auto ask = [](const std::function<bool()> &port) { return port && port(); };
    ComposerAvailability a;
    a.vaultConnected = ask(ports.vaultConnected);
    a.notionConnected = ask(ports.notionConnected);
    a.granolaConnected = ask(ports.granolaConnected);
    a.slackConnected = ask(ports.slackConnected);
    a.linearConnected = ask(ports.linearConnected);
    a.localMailReadable = ask(ports.localMailReadable);
    // Asked at every keystroke: the stored account's facts come from memory.
    const std::optional<KeychainStore::GoogleAccount> google
        = ports.googleAccount ? ports.googleAccount() : KeychainStore::googleAccountFacts();
    a.googleAccountStored = google.has_value();
    // The scopes are one space-separated string, compared word by word so that a longer scope
    // containing this one does not count. No account or no recorded scopes gives false.
    a.gmailSendGranted = google && google->grantedScopes
        && google->grantedScopes->split(u' ', Qt::SkipEmptyParts).contains(gmailSendScope());
    const Settings &settings = ports.settings ? *ports.settings : Settings::shared();
    a.todoDockEnabled = settings.value(SettingsKeys::edgeDockTodosEnabled);
    return a;
}

} // namespace ComposerAvailabilityReader

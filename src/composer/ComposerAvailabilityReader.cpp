#include "composer/ComposerAvailabilityReader.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

/// What the stored Google account offers the composer.
struct GoogleFacts {
    bool stored = false;
    bool gmailSendGranted = false;
};

GoogleFacts factsOf(const std::optional<KeychainStore::GoogleAccount> &google)
{
    return { google.has_value(),
        google && google->grantedScopes
            && google->grantedScopes->split(u' ', Qt::SkipEmptyParts).contains(ComposerAvailabilityReader::gmailSendScope()) };
}

/// The stored account's facts, read from the keyring only when the item exists and a key was saved
/// or deleted, or the keyring reported a change, since the last read: the composer asks at every
/// keystroke, which must never wait on the keyring.
GoogleFacts storedGoogleFacts()
{
    if (!KeychainStore::isStored(KeychainStore::googleAccountItem))
        return {};
    static std::mutex mutex;
    static std::optional<std::pair<quint64, GoogleFacts>> last;
    // Taken before the read: a change during it makes the next call read again.
    const quint64 changes = KeychainStore::keyChangeCount();
    {
        const std::lock_guard lock(mutex);
        if (last && last->first == changes)
            return last->second;
    }
    const std::optional<QByteArray> data = KeychainStore::readData(KeychainStore::googleAccountItem);
    const GoogleFacts facts = factsOf(data ? KeychainStore::GoogleAccount::fromJson(*data) : std::nullopt);
    const std::lock_guard lock(mutex);
    last = std::pair { changes, facts };
    return facts;
}

} // namespace

namespace ComposerAvailabilityReader {

QString gmailSendScope()
{
    return u"https://www.googleapis.com/auth/gmail.send"_s;
}

ComposerAvailability read(const ComposerConnectionPorts &ports)
{
    const auto ask = [](const std::function<bool()> &port) { return port && port(); };
    ComposerAvailability a;
    a.vaultConnected = ask(ports.vaultConnected);
    a.notionConnected = ask(ports.notionConnected);
    a.granolaConnected = ask(ports.granolaConnected);
    a.slackConnected = ask(ports.slackConnected);
    a.linearConnected = ask(ports.linearConnected);
    a.localMailReadable = ask(ports.localMailReadable);
    const GoogleFacts google = ports.googleAccount ? factsOf(ports.googleAccount()) : storedGoogleFacts();
    a.googleAccountStored = google.stored;
    a.gmailSendGranted = google.gmailSendGranted;
    const Settings &settings = ports.settings ? *ports.settings : Settings::shared();
    a.todoDockEnabled = settings.value(SettingsKeys::edgeDockTodosEnabled);
    return a;
}

} // namespace ComposerAvailabilityReader

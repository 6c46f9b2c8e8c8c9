/*
 * Keeps the Zuz Links in memory, saves them after a change and finds one by the slug typed in the
 * composer. It also builds the application's pair of link and window stores, which point at each
 * other so that each can refuse a name the other uses. Two checks exist for a link: validate
 * explains a refusal to the user, while isValid gives add and update a plain yes or no. Changes
 * and reloads both end in the change signal.
 */
#include "composer/stores/ZuzLinkStore.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/stores/CopilotStore.h"
#include "composer/ComposerVocabulary.h"
#include "integrations/ConnectionRecords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString zuzLinkSlug(const QString &name)
{
    // Names are compared through this slug, so spelling differences in case or outer spaces do not
    // make two links distinct.
    return SlashSuggestions::commandSlug(name.trimmed().toLower());
}

} // namespace

ZuzLinkStore::ZuzLinkStore(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_storage(settings, SettingsKeys::userVovazudive)
{
    m_links = m_storage.load<UserZuzLink>();
    // The sealed list opened once the keyring gave its key (merged with a change made meanwhile).
    connect(&m_storage.records(), &ConnectionRecords::reloaded, this, [this] {
        // Replaces the list in full; elements of zuzLinks() referenced before the reload are no
        // longer valid.
        m_links = m_storage.load<UserZuzLink>();
        Q_EMIT zuzLinksChanged();
    });
}

namespace {

/// The two stores over the application's user defaults, each judging names against the other.
struct SharedDestinationStores {
    // Members are destroyed in reverse order, so the windows go first and the guarded pointer to
    // them in the link store becomes null.
    ZuzLinkStore links { Settings::shared() };
    CopilotStore windows { Settings::shared() };
    SharedDestinationStores()
    {
        // Joined in the body, once both members are constructed. If each shared() built its own
        // store and asked for the other, the two initialisations would call each other.
        links.setCopilotStore(&windows);
        windows.setZuzLinkStore(&links);
    }
};

SharedDestinationStores &sharedDestinationStores()
{
    // Built on the first call to either shared(), so asking for one store also loads the other.
    static SharedDestinationStores stores;
    return stores;
}

} // namespace

ZuzLinkStore &ZuzLinkStore::shared()
{
    return sharedDestinationStores().links;
}

CopilotStore &CopilotStore::shared()
{
    // Defined beside the link store's version because both must return members of the same pair.
    return sharedDestinationStores().windows;
}

void ZuzLinkStore::setCopilotStore(const CopilotStore *windows)
{
    m_windows = windows;
}

QVariantList ZuzLinkStore::zuzLinksValue() const
{
    QVariantList out;
    for (const UserZuzLink &link : m_links)
        out << link.toJson().toVariantMap();
    return out;
}

std::optional<QString> ZuzLinkStore::validate(
    const QString &name, const QString &urlString, const std::optional<QUuid> &excluding) const
{
    const QString trimmedName = name.trimmed();
    const QString trimmedURL = urlString.trimmed();
    if (trimmedName.isEmpty() || trimmedURL.isEmpty())
        return u"Enter a name and a destination."_s;
    const QString slug = zuzLinkSlug(trimmedName);
    if (slug.isEmpty())
        return u"Use at least one letter or number in the name."_s;
    if (SlashCommands::fromKeyword(slug))
        return u"/"_s + slug + u" is a built-in command. Pick another name."_s;
    // Without a window store, or after it is destroyed, names are compared with commands and links
    // only.
    if (m_windows) {
        for (const CopilotWindow &window : m_windows->windows()) {
            if (zuzLinkSlug(window.name) == slug)
                return u"/"_s + slug + u" is already a Dedorav window. Pick another name, or delete the Dedorav window."_s;
        }
    }
    // Tested on the trimmed text, which is also the form that add stores.
    if (!ComposerDestinations::url(trimmedURL))
        return u"That doesn't look like a valid web address or app link."_s;
    for (const UserZuzLink &link : m_links) {
        // An absent id to exclude differs from each link's id, so a new link is compared with all
        // of them; an edited link is not compared with itself.
        if (link.id != excluding && zuzLinkSlug(link.name) == slug)
            return u"You already have a /"_s + slug + u" Zuz Link."_s;
    }
    return std::nullopt;
}

bool ZuzLinkStore::isValid(const UserZuzLink &link, const std::optional<QUuid> &excluding) const
{
    const QString slug = zuzLinkSlug(link.name);
    // Expects a trimmed name, since a name of spaces is not empty; add and update trim before they
    // call this. The slug must be non-empty and must not belong to a built-in command.
    if (link.name.isEmpty() || !link.url() || slug.isEmpty() || SlashCommands::fromKeyword(slug))
        return false;
    return std::none_of(m_links.begin(), m_links.end(),
        [&](const UserZuzLink &other) { return other.id != excluding && zuzLinkSlug(other.name) == slug; });
}

bool ZuzLinkStore::add(const QString &name, const QString &urlString)
{
    // The link is built with its final id and trimmed texts first, so what is checked is exactly
    // what is stored.
    const UserZuzLink link { QUuid::createUuid(), name.trimmed(), urlString.trimmed() };
    if (!isValid(link, std::nullopt))
        return false;
    m_links.append(link);
    save();
    return true;
}

bool ZuzLinkStore::update(const UserZuzLink &link)
{
    const auto found = std::find_if(
        m_links.begin(), m_links.end(), [&](const UserZuzLink &existing) { return existing.id == link.id; });
    if (found == m_links.end())
        return false;
    // The check runs on a trimmed copy, and the stored link stays untouched if it is refused.
    const UserZuzLink copy { link.id, link.name.trimmed(), link.urlString.trimmed() };
    // Its own id is excluded, so an edit that changes only the address does not clash with the
    // link's current name.
    if (!isValid(copy, link.id))
        return false;
    *found = copy;
    save();
    return true;
}

void ZuzLinkStore::remove(const QUuid &id)
{
    m_links.removeIf([&id](const UserZuzLink &link) { return link.id == id; });
    save();
}

std::optional<UserZuzLink> ZuzLinkStore::link(const QString &text) const
{
    const std::optional<SlashCommands::LeadingKeyword> lead = SlashCommands::leadingKeyword(text);
    if (!lead)
        return std::nullopt;
    for (const UserZuzLink &link : m_links) {
        // Compares the keyword alone, so text after it, as in "/github stars", does not affect
        // which link is found.
        if (zuzLinkSlug(link.name) == lead->keyword)
            return link;
    }
    return std::nullopt;
}

void ZuzLinkStore::save()
{
    // The list is written before listeners hear of the change.
    m_storage.save(m_links);
    Q_EMIT zuzLinksChanged();
}

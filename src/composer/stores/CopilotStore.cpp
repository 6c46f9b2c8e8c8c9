/*
 * Holds the floating windows in memory and rewrites the stored list after a change. Both add and
 * update pass through validate before they touch the list, so the rules for names, addresses and
 * the limit sit in one place. Lookup takes the leading keyword of a composer text and compares it
 * with slugs computed from the names, which are not stored. The change signal is emitted after the
 * list is saved, and also after the storage reports a reload.
 */
#include "composer/stores/CopilotStore.h"

#include "base/settings/SettingsKeys.h"
#include "composer/stores/ZuzLinkStore.h"
#include "composer/ComposerVocabulary.h"
#include "integrations/ConnectionRecords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString copilotSlug(const QString &name)
{
    // Trimming and lowercasing come first, so "Lecture" and " lecture " give the same slug and
    // count as the same name.
    return SlashSuggestions::commandSlug(name.trimmed().toLower());
}

} // namespace

CopilotStore::CopilotStore(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_storage(settings, SettingsKeys::copilotWindows)
{
    m_windows = m_storage.load<CopilotWindow>();
    // The sealed list opened once the keyring gave its key (merged with a change made meanwhile).
    connect(&m_storage.records(), &ConnectionRecords::reloaded, this, [this] {
        // The whole list is replaced, so a reference to an element of windows() taken earlier must
        // not be used after a reload.
        m_windows = m_storage.load<CopilotWindow>();
        Q_EMIT windowsChanged();
    });
}

void CopilotStore::setZuzLinkStore(const ZuzLinkStore *links)
{
    m_links = links;
}

QVariantList CopilotStore::windowsValue() const
{
    QVariantList out;
    for (const CopilotWindow &window : m_windows)
        out << window.toJson().toVariantMap();
    return out;
}

std::optional<QString> CopilotStore::validate(
    const QString &name, const QString &urlString, const std::optional<QUuid> &excluding) const
{
    // The checks below return at the first failure, so their order decides which message the user
    // sees.
    const QString trimmedName = name.trimmed();
    const QString trimmedURL = urlString.trimmed();
    if (trimmedName.isEmpty() || trimmedURL.isEmpty())
        return u"Enter a name and a web address."_s;
    const QString slug = copilotSlug(trimmedName);
    if (slug.isEmpty())
        return u"Use at least one letter or number in the name."_s;
    // A window with the slug of a built-in command is refused because both would be typed the same
    // way.
    if (SlashCommands::fromKeyword(slug))
        return u"/"_s + slug + u" is a built-in command. Pick another name."_s;
    // The guarded pointer turns null when the link store is destroyed; the comparison with links
    // is then skipped.
    if (m_links) {
        for (const UserZuzLink &link : m_links->zuzLinks()) {
            if (copilotSlug(link.name) == slug)
                return u"/"_s + slug + u" is already a Zuz Link. Pick another name, or delete the Zuz Link."_s;
        }
    }
    for (const CopilotWindow &window : m_windows) {
        // With no id to exclude, the inequality holds for each window and all are compared. During
        // an edit the window skips itself, so renaming "Lecture" to "lecture" is accepted.
        if (window.id != excluding && copilotSlug(window.name) == slug)
            return u"You already have a /"_s + slug + u" Dedorav window."_s;
    }
    // A temporary window with a null id lends its address checks to the unsaved text; it never
    // enters the list.
    const CopilotWindow candidate { QUuid(), trimmedName, trimmedURL };
    if (!candidate.url())
        return u"That doesn't look like a valid web address."_s;
    if (!candidate.isAllowedURL())
        return u"Dedorav windows can only float web pages, not app links. Use an https:// address."_s;
    // The limit applies to additions alone: with 20 windows a new one is refused, while an edit of
    // an existing one can still pass.
    if (!excluding && m_windows.size() >= windowLimit)
        return u"You've reached the "_s + QString::number(windowLimit)
            + u" Dedorav window limit. Delete one to add another."_s;
    return std::nullopt;
}

bool CopilotStore::add(const QString &name, const QString &urlString)
{
    if (validate(name, urlString, std::nullopt))
        return false;
    m_windows.append(CopilotWindow { QUuid::createUuid(), name.trimmed(), urlString.trimmed() });
    save();
    return true;
}

bool CopilotStore::update(const CopilotWindow &window)
{
    const auto found = std::find_if(
        m_windows.begin(), m_windows.end(), [&](const CopilotWindow &existing) { return existing.id == window.id; });
    if (found == m_windows.end())
        return false;
    // Passing the window's own id keeps it from clashing with itself. The iterator found above
    // stays valid because validate does not change the list.
    if (validate(window.name, window.urlString, window.id))
        return false;
    *found = CopilotWindow { window.id, window.name.trimmed(), window.urlString.trimmed() };
    save();
    return true;
}

void CopilotStore::remove(const QUuid &id)
{
    // An id that matches nothing leaves the list as it was.
    m_windows.removeIf([&id](const CopilotWindow &window) { return window.id == id; });
    save();
}

std::optional<CopilotWindow> CopilotStore::window(const QString &text) const
{
    const std::optional<SlashCommands::LeadingKeyword> lead = SlashCommands::leadingKeyword(text);
    if (!lead)
        return std::nullopt;
    for (const CopilotWindow &window : m_windows) {
        // Slugs are compared in list order and the first match is returned.
        if (copilotSlug(window.name) == lead->keyword)
            return window;
    }
    return std::nullopt;
}

void CopilotStore::save()
{
    // Stored before the signal, so a listener that reads the storage finds the new list.
    m_storage.save(m_windows);
    Q_EMIT windowsChanged();
}

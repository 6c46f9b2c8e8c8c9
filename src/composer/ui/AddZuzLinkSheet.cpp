/*
 * Holds the edited name and address of one captured page and passes them to the link store on
 * saving. An edit clears the last refusal, a failed save sets a new one, and a successful save
 * asks the host to close. One signal covers all properties, so the hint and the save state refresh
 * together.
 */
#include "composer/ui/AddZuzLinkSheet.h"

#include "composer/stores/ZuzLinkStore.h"
#include "composer/ComposerVocabulary.h"

using namespace Qt::StringLiterals;

AddZuzLinkSheet::AddZuzLinkSheet(const CapturedPage &page, ZuzLinkStore &store, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_name(page.suggestedName())
    , m_urlString(page.url.toString())
{
}

void AddZuzLinkSheet::setName(const QString &name)
{
    // An unchanged value leaves the refusal in place and emits nothing.
    if (name == m_name)
        return;
    m_name = name;
    m_errorMessage.clear();
    Q_EMIT changed();
}

void AddZuzLinkSheet::setUrlString(const QString &urlString)
{
    if (urlString == m_urlString)
        return;
    m_urlString = urlString;
    m_errorMessage.clear();
    Q_EMIT changed();
}

bool AddZuzLinkSheet::canSave() const
{
    return !m_name.trimmed().isEmpty() && !m_urlString.trimmed().isEmpty();
}

QString AddZuzLinkSheet::hint() const
{
    // A refusal takes precedence over the typing hint until the next edit.
    if (!m_errorMessage.isEmpty())
        return m_errorMessage;
    const QString slug = SlashSuggestions::commandSlug(m_name.toLower());
    if (!slug.isEmpty())
        return u"Invoke by typing /"_s + slug + u" in Quorvel."_s;
    return u"Use at least one letter or number in the name."_s;
}

void AddZuzLinkSheet::save()
{
    // The guarded pointer is null once the store is destroyed, and saving then does nothing.
    if (!canSave() || !m_store)
        return;
    // Asked first because add returns only true or false and could not tell the user the reason.
    if (const std::optional<QString> refusal = m_store->validate(m_name, m_urlString, std::nullopt)) {
        m_errorMessage = *refusal;
        Q_EMIT changed();
        return;
    }
    if (m_store->add(m_name, m_urlString)) {
        Q_EMIT closeRequested();
        return;
    }
    // Reached when add's own check refuses what validate accepted; the sheet stays open with a
    // general message.
    m_errorMessage = u"Couldn't save that Zuz Link. Check the name and address."_s;
    Q_EMIT changed();
}

void AddZuzLinkSheet::cancel()
{
    Q_EMIT closeRequested();
}

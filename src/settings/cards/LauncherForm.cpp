/*
 * Keeps the state of a two-field form and turns a save into an update or an addition through the
 * callbacks in m_hooks. Both fields pass through trimming and the optional check before any
 * storing callback runs. The editing id decides between the two outcomes and is also handed to the
 * check. Of the callbacks, exists, update and add are called without a test for being set, so the
 * owner has to supply them.
 */
#include "settings/cards/LauncherForm.h"

#include "base/text/TextHelpers.h"
#include "composer/ComposerVocabulary.h"

using namespace Qt::StringLiterals;

LauncherForm::LauncherForm(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

void LauncherForm::setName(const QString &name)
{
    // Equal text stops here, so a field bound both ways to this property does not set off a round
    // of change signals.
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void LauncherForm::setDetail(const QString &detail)
{
    if (m_detail == detail)
        return;
    m_detail = detail;
    Q_EMIT changed();
}

QString LauncherForm::editingIdText() const
{
    return m_editingId ? m_editingId->toString(QUuid::WithoutBraces) : QString();
}

QString LauncherForm::hint() const
{
    if (m_hooks.hintPrefix.isEmpty() || trimmedOfSpacesAndTabs(m_name).isEmpty())
        return {};
    return m_hooks.hintPrefix + SlashSuggestions::commandSlug(m_name.toLower()) + u" in Quorvel."_s;
}

QString LauncherForm::primaryTitle() const
{
    return m_editingId ? u"Save Changes"_s : m_hooks.addTitle;
}

bool LauncherForm::canSave() const
{
    return !ComposerDestinations::trimmedText(m_name).isEmpty()
        && !ComposerDestinations::trimmedText(m_detail).isEmpty();
}

void LauncherForm::edit(const QUuid &id, const QString &name, const QString &detail)
{
    m_editingId = id;
    m_name = name;
    m_detail = detail;
    m_error.clear();
    Q_EMIT changed();
}

void LauncherForm::remove(const QUuid &id)
{
    // An empty optional equals no id, so deleting a row while a new record is being typed leaves
    // that text alone.
    if (m_editingId == id)
        reset();
    if (m_hooks.remove)
        m_hooks.remove(id);
}

void LauncherForm::reset()
{
    m_editingId.reset();
    m_name.clear();
    m_detail.clear();
    m_error.clear();
    Q_EMIT changed();
}

void LauncherForm::save()
{
    const QString name = ComposerDestinations::trimmedText(m_name);
    const QString detail = ComposerDestinations::trimmedText(m_detail);
    if (name.isEmpty() || detail.isEmpty())
        return;
    if (m_hooks.validate) {
        if (const std::optional<QString> problem = m_hooks.validate(name, detail, m_editingId)) {
            m_error = *problem;
            Q_EMIT changed();
            return;
        }
    }
    // The && binds before the ?:, so exists is asked only when there is an id to ask about.
    const bool accepted = m_editingId && m_hooks.exists(*m_editingId) ? m_hooks.update(*m_editingId, name, detail)
                                                                      : m_hooks.add(name, detail);
    if (accepted || m_hooks.refusal.isEmpty()) {
        reset();
        return;
    }
    // The fields and the editing id stay as they are, so the user can change the text and try
    // again.
    m_error = m_hooks.refusal;
    Q_EMIT changed();
}

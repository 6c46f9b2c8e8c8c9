/*
 * Feeds the launcher settings with rows for slash commands, mentions, links, floating windows and
 * skills. Row builders read the stores afresh on each call and return plain maps that carry ids as
 * text; the edit and open methods parse such an id and look the record up again. Three
 * LauncherForm objects do the adding, changing and removing through callbacks into the stores.
 * Signals from a store and from its form are merged into one per list, so a change in either
 * refreshes the rows.
 */
#include "settings/cards/LauncherCards.h"

#include "base/EventBus.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"
#include "settings/SettingsCommandList.h"
#include "settings/cards/LauncherForm.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Used by the three custom lists so their triggers follow the same slug rule: lower-cased first,
// then made into a slug, then given the slash.
QString launcherTypedForm(const QString &name)
{
    return u"/"_s + SlashSuggestions::commandSlug(name.toLower());
}

// Linear search by id, null when there is no match. The result points into the given list, so that
// list must outlive its use and stay unmodified meanwhile; callers use the pointer at once and do
// not store it.
template<typename Record>
const Record *launcherRecord(const QList<Record> &records, const QUuid &id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record &r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

} // namespace

QString LauncherCards::mentionSymbol(MentionSource source)
{
    return MentionSources::symbolName(source);
}

QString LauncherCards::mentionDescription(MentionSource source)
{
    // The card says what each source does in the composer's own words.
    return MentionSources::description(source);
}

LauncherCards::LauncherCards(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The callbacks capture this and look the store up on each call; the form is a child of this
    // object, so it does not outlive it in normal ownership. Designated initializers must keep the
    // order in which LauncherForm declares the fields.
    m_zuzLinkForm = new LauncherForm(
        {
            .validate = [this](const QString &name, const QString &url,
                            const std::optional<QUuid> &excluding) { return zuzLinks().validate(name, url, excluding); },
            .exists = [this](const QUuid &id) { return launcherRecord(zuzLinks().zuzLinks(), id) != nullptr; },
            .update = [this](const QUuid &id, const QString &name,
                          const QString &url) { return zuzLinks().update(UserZuzLink { id, name, url }); },
            .add = [this](const QString &name, const QString &url) { return zuzLinks().add(name, url); },
            .remove = [this](const QUuid &id) { zuzLinks().remove(id); },
            .refusal = u"Couldn't save that Zuz Link. Check the name and address."_s,
            .hintPrefix = u"Invoke by typing /"_s,
            .addTitle = u"Add Zuz Link"_s,
        },
        this);
    // Same wiring as the link form, with the window store behind it. The store's own answers to
    // update and add are passed back, so the form can show the refusal text.
    m_copilotForm = new LauncherForm(
        {
            .validate = [this](const QString &name, const QString &url,
                            const std::optional<QUuid> &excluding) { return copilot().validate(name, url, excluding); },
            .exists = [this](const QUuid &id) { return launcherRecord(copilot().windows(), id) != nullptr; },
            .update = [this](const QUuid &id, const QString &name,
                          const QString &url) { return copilot().update(CopilotWindow { id, name, url }); },
            .add = [this](const QString &name, const QString &url) { return copilot().add(name, url); },
            .remove = [this](const QUuid &id) { copilot().remove(id); },
            .refusal = u"Couldn't save that Dedorav window. Check the name and address."_s,
            .hintPrefix = u"Float it by typing /"_s,
            .addTitle = u"Add Dedorav Window"_s,
        },
        this);
    // Skills carry instructions where the other two carry an address. No validate function,
    // refusal or hint is supplied, so LauncherForm has to accept an empty validate.
    m_skillForm = new LauncherForm(
        {
            .validate = {},
            .exists = [this](const QUuid &id) { return launcherRecord(skills().skills(), id) != nullptr; },
            .update =
                [this](const QUuid &id, const QString &name, const QString &instructions) {
                    skills().update(AISkill { id, name, instructions });
                    // The form expects a bool, so an update reports success here, whereas the
                    // other two forms return the store's answer.
                    return true;
                },
            .add = [this](const QString &name, const QString &instructions) { return skills().add(name, instructions); },
            .remove = [this](const QUuid &id) { skills().remove(id); },
            .refusal = {},
            .hintPrefix = {},
            .addTitle = u"Add Skill"_s,
        },
        this);

    // Connected to the stores resolved at this moment, which are the same ones the getters return
    // as long as m_services is left alone.
    connect(&zuzLinks(), &ZuzLinkStore::zuzLinksChanged, this, &LauncherCards::zuzLinksChanged);
    connect(&copilot(), &CopilotStore::windowsChanged, this, &LauncherCards::copilotChanged);
    connect(&skills(), &SkillStore::skillsChanged, this, &LauncherCards::skillsChanged);
    // The rows mark the record in the form.
    connect(m_zuzLinkForm, &LauncherForm::changed, this, &LauncherCards::zuzLinksChanged);
    connect(m_copilotForm, &LauncherForm::changed, this, &LauncherCards::copilotChanged);
    // Also needed for skillsAtLimit, whose answer depends on whether the form is editing.
    connect(m_skillForm, &LauncherForm::changed, this, &LauncherCards::skillsChanged);
}

ZuzLinkStore &LauncherCards::zuzLinks() const
{
    return m_services.zuzLinks ? *m_services.zuzLinks : ZuzLinkStore::shared();
}

CopilotStore &LauncherCards::copilot() const
{
    return m_services.copilot ? *m_services.copilot : CopilotStore::shared();
}

SkillStore &LauncherCards::skills() const
{
    return m_services.skills ? *m_services.skills : SkillStore::shared();
}

QObject *LauncherCards::zuzLinkFormObject() const
{
    return m_zuzLinkForm;
}

QObject *LauncherCards::copilotFormObject() const
{
    return m_copilotForm;
}

QObject *LauncherCards::skillFormObject() const
{
    return m_skillForm;
}

ComposerAvailability LauncherCards::availability() const
{
    // Without a callback, a default-constructed ComposerAvailability stands in, and the rows are
    // built from its values.
    return m_services.availability ? m_services.availability() : ComposerAvailability();
}

QVariantList LauncherCards::commandRows() const
{
    QVariantList rows;
    // SettingsCommandList decides which commands appear for the current availability, so that rule
    // is not repeated here.
    for (SlashCommand command : SettingsCommandList::listed(availability())) {
        rows.append(QVariantMap { { u"typed"_s, SlashCommands::typedText(command) },
            { u"symbol"_s, SlashCommands::symbolName(command) },
            { u"description"_s, SlashCommands::subtitle(command) } });
    }
    return rows;
}

QVariantList LauncherCards::mentionRows() const
{
    // Read once before the loop, so one list cannot mix two different states.
    const ComposerAvailability now = availability();
    QVariantList rows;
    for (MentionSource source : MentionSources::all) {
        // An unavailable source keeps its row. Its description is replaced by the hint for the
        // current state, or by empty text when there is no hint, and the flag lets the view tell
        // the rows apart.
        const bool available = MentionSources::isAvailable(source, now);
        rows.append(QVariantMap { { u"token"_s, MentionSources::token(source) },
            { u"symbol"_s, mentionSymbol(source) },
            { u"description"_s,
                available ? mentionDescription(source) : MentionSources::unavailableHint(source, now).value_or(QString()) },
            { u"available"_s, available } });
    }
    return rows;
}

QVariantList LauncherCards::zuzLinkRows() const
{
    QVariantList rows;
    for (const UserZuzLink &link : zuzLinks().zuzLinks()) {
        // The id is written without braces; QUuid::fromString in editZuzLink reads that form back.
        rows.append(QVariantMap { { u"id"_s, link.id.toString(QUuid::WithoutBraces) },
            { u"typed"_s, launcherTypedForm(link.name) }, { u"subtitle"_s, link.subtitle() },
            { u"editing"_s, m_zuzLinkForm->editingId() == link.id } });
    }
    return rows;
}

QString LauncherCards::zuzLinksSubtitle() const
{
    return u"Type a slash trigger to jump straight to an app or site \u00B7 "_s
        + QString::number(zuzLinks().zuzLinks().size()) + u" custom"_s;
}

QVariantList LauncherCards::copilotRows() const
{
    QVariantList rows;
    for (const CopilotWindow &window : copilot().windows()) {
        // The editing flag is true only for the record open in the window form, which is why that
        // form's changes also have to refresh these rows.
        rows.append(QVariantMap { { u"id"_s, window.id.toString(QUuid::WithoutBraces) },
            { u"typed"_s, launcherTypedForm(window.name) }, { u"subtitle"_s, window.subtitle() },
            { u"editing"_s, m_copilotForm->editingId() == window.id } });
    }
    return rows;
}

QString LauncherCards::copilotSubtitle() const
{
    return u"Float a site over everything else \u00B7 "_s + QString::number(copilot().windows().size()) + u"/"_s
        + QString::number(CopilotStore::windowLimit);
}

bool LauncherCards::copilotAtLimit() const
{
    // Saving an edit replaces a record and adds none, so a full list does not count as at its
    // limit while the form is editing. Using >= also covers a stored list that already exceeds the
    // limit.
    return copilot().windows().size() >= CopilotStore::windowLimit && !m_copilotForm->isEditing();
}

QVariantList LauncherCards::skillRows() const
{
    QVariantList rows;
    for (const AISkill &skill : skills().skills()) {
        rows.append(QVariantMap { { u"id"_s, skill.id.toString(QUuid::WithoutBraces) },
            { u"typed"_s, launcherTypedForm(skill.name) }, { u"instructions"_s, skill.instructions },
            { u"editing"_s, m_skillForm->editingId() == skill.id } });
    }
    return rows;
}

QString LauncherCards::skillsSubtitle() const
{
    return u"Invoke in Quorvel by typing /name \u00B7 "_s + QString::number(skills().skills().size()) + u"/"_s
        + QString::number(SkillStore::skillLimit);
}

bool LauncherCards::skillsAtLimit() const
{
    // Follows the same rule as copilotAtLimit: a full list blocks a new skill but leaves an open
    // edit usable.
    return skills().skills().size() >= SkillStore::skillLimit && !m_skillForm->isEditing();
}

void LauncherCards::editZuzLink(const QString &id)
{
    // Looks up the record as it is now, not as it was when the row was built. A row whose record
    // has since been removed does nothing, and text that is no UUID parses to the null id.
    if (const UserZuzLink *link = launcherRecord(zuzLinks().zuzLinks(), QUuid::fromString(id)))
        m_zuzLinkForm->edit(link->id, link->name, link->urlString);
}

void LauncherCards::editCopilotWindow(const QString &id)
{
    if (const CopilotWindow *window = launcherRecord(copilot().windows(), QUuid::fromString(id)))
        m_copilotForm->edit(window->id, window->name, window->urlString);
}

void LauncherCards::editSkill(const QString &id)
{
    // Hands over the instructions as the form's second value, in the place where the other two
    // pass the address.
    if (const AISkill *skill = launcherRecord(skills().skills(), QUuid::fromString(id)))
        m_skillForm->edit(skill->id, skill->name, skill->instructions);
}

void LauncherCards::openCopilotWindowNow(const QString &id)
{
    const CopilotWindow *window = launcherRecord(copilot().windows(), QUuid::fromString(id));
    // Must stay ahead of the dereference of url() below: a missing record or an address that is
    // not allowed ends here, and no event is posted.
    if (!window || !window->isAllowedURL())
        return;
    // The card only posts the request with the address as its payload; opening the window is left
    // to whoever listens on the bus.
    EventBus &bus = m_services.bus ? *m_services.bus : EventBus::shared();
    bus.post(EventNames::openWatchRequested, QVariant(*window->url()));
}

void LauncherCards::connectMention()
{
    // Without a callback the request does nothing.
    if (m_services.openIntegrations)
        m_services.openIntegrations();
}

void LauncherCards::refreshAvailability()
{
    // Nothing in this class watches the availability callback, so the owner has to call this when
    // its answer changes; otherwise a view keeps the old command and mention rows.
    Q_EMIT availabilityChanged();
}

/*
 * Feeds a card with texts and rows computed afresh on each read, and holds at most one workspace
 * as a detached working copy. The change signals carry no data; they only tell the view to read
 * again. edit() and addWorkspace() fill the copy, the opened id and the editor texts together, and
 * the field and rule setters then change only the copy and texts. save() passes both through
 * WorkspaceCardLogic::saved() to the store. save(), deleteEdited() and cancel() end by emptying
 * the copy, which closes the editor and turns the setters into no-ops.
 */
#include "organizer/ui/WorkspaceCardModel.h"

#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/OrganizerInboxRequests.h"
#include "organizer/WorkspaceStore.h"
#include "vault/ObsidianVault.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Only this constructor listens to the shared vault, inbox and inbox requests; the one it
// delegates to wires just the store and settings it is given.
WorkspaceCardModel::WorkspaceCardModel(QObject *parent)
    : WorkspaceCardModel(WorkspaceStore::shared(), Settings::shared(), parent)
{
    connect(&ObsidianVault::shared(), &ObsidianVault::changed, this, &WorkspaceCardModel::changed);
    connect(&OrganizerInbox::shared(), &OrganizerInbox::stateChanged, this, &WorkspaceCardModel::changed);
    // The organizer's tools bring the inbox up, also before this card existed.
    OrganizerInboxRequests &requests = OrganizerInboxRequests::shared();
    // The signal alone does not open the inbox: the request must still be there to take.
    connect(&requests, &OrganizerInboxRequests::requested, this, [this] {
        if (OrganizerInboxRequests::shared().takePending())
            openInbox();
    });
    // Sets the flag without openInbox(), since nothing can be connected to this object's signals
    // while it is still being constructed.
    if (requests.takePending())
        m_showingInbox = true;
}

WorkspaceCardModel::WorkspaceCardModel(WorkspaceStore &store, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
{
    connect(&m_store, &WorkspaceStore::workspacesChanged, this, &WorkspaceCardModel::changed);
    connect(&m_store, &WorkspaceStore::isLoadedChanged, this, &WorkspaceCardModel::changed);
    // The signal fires with a setting's name, so other settings are filtered out and do not make
    // the card read everything again.
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::workspaceOrganizerEnabled.name)
            Q_EMIT changed();
    });
}

bool WorkspaceCardModel::vaultConnected() const
{
    return m_vaultConnected ? m_vaultConnected() : ObsidianVault::shared().isConnected();
}

QString WorkspaceCardModel::subtitle() const
{
    return WorkspaceCardLogic::subtitle(vaultConnected(),
        m_settings.value(SettingsKeys::workspaceOrganizerEnabled), m_store.workspaces().size());
}

QVariantList WorkspaceCardModel::rows() const
{
    QVariantList rows;
    for (const Workspace &workspace : m_store.workspaces()) {
        rows.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(workspace.id) }, { u"name"_s, workspace.name },
            { u"summary"_s, WorkspaceCardLogic::summary(workspace) } });
    }
    return rows;
}

bool WorkspaceCardModel::organizerEnabled() const
{
    return m_settings.value(SettingsKeys::workspaceOrganizerEnabled);
}

void WorkspaceCardModel::setOrganizerEnabled(bool enabled)
{
    // Does not emit changed() itself; that is left to the valueChanged connection made in the
    // constructor.
    if (enabled != organizerEnabled())
        m_settings.setValue(SettingsKeys::workspaceOrganizerEnabled, enabled);
}

QString WorkspaceCardModel::inboxSummary() const
{
    return WorkspaceCardLogic::inboxSummary(OrganizerInbox::shared().pendingCount());
}

QString WorkspaceCardModel::inboxButtonText() const
{
    return WorkspaceCardLogic::inboxButton(OrganizerInbox::shared().pendingCount());
}

void WorkspaceCardModel::openInbox()
{
    if (m_showingInbox)
        return;
    m_showingInbox = true;
    Q_EMIT showingInboxChanged();
}

void WorkspaceCardModel::closeInbox()
{
    if (!m_showingInbox)
        return;
    m_showingInbox = false;
    Q_EMIT showingInboxChanged();
}

void WorkspaceCardModel::start()
{
    // Nothing here waits for the loading; the rows are read again when the store emits
    // isLoadedChanged.
    if (!m_store.isLoaded()) {
        auto loading = m_store.ensureLoaded();
        (void)loading;
    }
}

QVariantMap WorkspaceCardModel::editor() const
{
    if (!m_editing)
        return {};
    const Workspace &w = *m_editing;
    QVariantList rules;
    for (const RoutingRule &rule : w.rules) {
        rules.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(rule.id) },
            { u"field"_s, RoutingRule::fieldName(rule.field) }, { u"match"_s, RoutingRule::matchName(rule.match) },
            { u"value"_s, rule.value }, { u"weight"_s, rule.weight },
            { u"weightText"_s, QString::asprintf("%.1f", rule.weight) }, { u"isVeto"_s, rule.isVeto } });
    }
    // The vault path and the app and domain lists come from m_texts, not from the copy, so the
    // sheet gets back exactly what was typed. The copy's own values for them stay as they were
    // opened until save().
    return { { u"name"_s, w.name }, { u"folder"_s, w.folder }, { u"vaultPath"_s, m_texts.vaultPath },
        { u"isDefault"_s, w.isDefault }, { u"foldersByCategory"_s, w.organization.foldersByCategory },
        { u"merge"_s, w.organization.mergeIntoExistingEntities }, { u"threshold"_s, w.organization.autoFileThreshold },
        { u"thresholdText"_s, WorkspaceCardLogic::thresholdText(w.organization.autoFileThreshold) },
        { u"allowsRemote"_s, w.privacy.allowsRemoteProcessing },
        { u"requireApproval"_s, w.privacy.requireApprovalForSensitive }, { u"blockedApps"_s, m_texts.blockedApps },
        { u"blockedDomains"_s, m_texts.blockedDomains }, { u"allowedApps"_s, m_texts.allowedApps },
        { u"title"_s, WorkspaceCardLogic::title(w.name) }, { u"filingHelp"_s, WorkspaceCardLogic::filingHelp(w.folder) },
        { u"rules"_s, rules } };
}

void WorkspaceCardModel::edit(const QString &workspaceID)
{
    // Text that is no UUID and an id the store does not know end the same way: an editor that is
    // already open keeps its copy.
    const std::optional<QUuid> id = JsonCoding::uuidFromText(workspaceID);
    const std::optional<Workspace> workspace = id ? m_store.workspace(*id) : std::nullopt;
    if (!workspace)
        return;
    m_editing = workspace;
    m_openedID = workspace->id;
    m_texts = WorkspaceCardLogic::texts(*workspace);
    Q_EMIT editorChanged();
}

void WorkspaceCardModel::addWorkspace()
{
    // The new workspace exists only in this copy until save(), so cancel() drops it without
    // touching the store.
    m_editing = WorkspaceCardLogic::newWorkspace(m_store.workspaces().size());
    m_openedID = m_editing->id;
    m_texts = WorkspaceCardLogic::texts(*m_editing);
    Q_EMIT editorChanged();
}

// A known key emits editorChanged even when the value is the same; an unknown key changes nothing
// and emits nothing. The threshold is clamped, so 0.2 becomes 0.3 and 0.99 becomes 0.95; a value
// that is not a number reads as 0 and also ends at 0.3.
void WorkspaceCardModel::setEditorField(const QString &key, const QVariant &value)
{
    if (!m_editing)
        return;
    Workspace &w = *m_editing;
    if (key == u"name")
        w.name = value.toString();
    else if (key == u"folder")
        w.folder = value.toString();
    else if (key == u"vaultPath")
        m_texts.vaultPath = value.toString();
    else if (key == u"isDefault")
        w.isDefault = value.toBool();
    else if (key == u"foldersByCategory")
        w.organization.foldersByCategory = value.toBool();
    else if (key == u"merge")
        w.organization.mergeIntoExistingEntities = value.toBool();
    else if (key == u"threshold")
        w.organization.autoFileThreshold = std::clamp(value.toDouble(), 0.3, 0.95);
    else if (key == u"allowsRemote")
        w.privacy.allowsRemoteProcessing = value.toBool();
    else if (key == u"requireApproval")
        w.privacy.requireApprovalForSensitive = value.toBool();
    else if (key == u"blockedApps")
        m_texts.blockedApps = value.toString();
    else if (key == u"blockedDomains")
        m_texts.blockedDomains = value.toString();
    else if (key == u"allowedApps")
        m_texts.allowedApps = value.toString();
    else
        return;
    Q_EMIT editorChanged();
}

void WorkspaceCardModel::addRule()
{
    if (!m_editing)
        return;
    // Appending keeps the indexes of the existing rules valid for setRuleField(), and the fresh id
    // is what removeRule() finds the rule by.
    m_editing->rules.append(
        RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains, {}, 1.0, false });
    Q_EMIT editorChanged();
}

void WorkspaceCardModel::removeRule(const QString &ruleID)
{
    const std::optional<QUuid> id = JsonCoding::uuidFromText(ruleID);
    if (!m_editing || !id)
        return;
    // Later rules move down, so an index read before this call may name another rule: with three
    // rules, removing the first turns index 2 into 1.
    m_editing->rules.removeIf([&id](const RoutingRule &rule) { return rule.id == *id; });
    Q_EMIT editorChanged();
}

void WorkspaceCardModel::setRuleField(int index, const QString &key, const QVariant &value)
{
    if (!m_editing || index < 0 || index >= m_editing->rules.size())
        return;
    RoutingRule &rule = m_editing->rules[index];
    if (key == u"field") {
        // An unknown name keeps the old field but still reaches the signal below, so the view
        // reads the kept value again. The match names work the same way.
        if (const auto field = RoutingRule::fieldFromName(value.toString()))
            rule.field = *field;
    } else if (key == u"match") {
        if (const auto match = RoutingRule::matchFromName(value.toString()))
            rule.match = *match;
    } else if (key == u"value") {
        rule.value = value.toString();
    } else if (key == u"weight") {
        // Keeps the weight between -2 and 2: 3.5 is stored as 2.0.
        rule.weight = std::clamp(value.toDouble(), -2.0, 2.0);
    } else if (key == u"isVeto") {
        rule.isVeto = value.toBool();
    } else {
        return;
    }
    Q_EMIT editorChanged();
}

void WorkspaceCardModel::save()
{
    if (!m_editing)
        return;
    // Must come before cancel(), which empties the copy that is read here.
    m_store.upsert(WorkspaceCardLogic::saved(*m_editing, m_texts));
    cancel();
}

void WorkspaceCardModel::deleteEdited()
{
    if (!m_editing)
        return;
    (void)m_store.remove(m_openedID);
    cancel();
}

void WorkspaceCardModel::cancel()
{
    // Only the copy is emptied. The opened id and the texts keep their last values until the next
    // opening, so code using them has to check m_editing first.
    m_editing.reset();
    Q_EMIT editorChanged();
}

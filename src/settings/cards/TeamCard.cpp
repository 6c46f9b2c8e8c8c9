/*
 * Turns the team store's state into texts, rows and button states for a settings screen, and turns
 * clicks back into store calls. Membership, people and keys are read afresh from the store, whose
 * signals are relayed as the one changed signal that makes the screen read again. A click that
 * changes the team checks its guard, copies its inputs and hands the work to run, which holds the
 * busy flag while the action is under way. A task can outlast the card, so it shares a flag that
 * the destructor clears and looks at it before touching the card.
 */
#include "settings/cards/TeamCard.h"

#include "account/OrganizationStore.h"
#include "base/async/Clock.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QVariantMap>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

bool trimmedEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

const QStringList &TeamCard::teamProviders()
{
    // The order here is the order of the chips, and selectProvider accepts only these exact names,
    // so a new provider has to be added here first.
    static const QStringList names { u"anthropic"_s, u"openai"_s, u"gemini"_s, u"openrouter"_s, u"perplexity"_s,
        u"deepseek"_s };
    return names;
}

QString TeamCard::capitalized(const QString &provider)
{
    if (provider.isEmpty())
        return provider;
    return provider.left(1).toUpper() + provider.mid(1).toLower();
}

QString TeamCard::roleLabel(const QString &role)
{
    if (role == "owner"_L1)
        return u"Owner"_s;
    if (role == "admin"_L1)
        return u"Admin"_s;
    return u"Member"_s;
}

TeamCard::TeamCard(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    OrganizationStore *s = &store();
    // The signals go through one braced list, so they must all have the same signature; one with
    // other parameters needs its own connect.
    for (auto signal : { &OrganizationStore::membershipChanged, &OrganizationStore::membersChanged,
             &OrganizationStore::invitesChanged, &OrganizationStore::configuredProvidersChanged,
             &OrganizationStore::lastErrorChanged })
        connect(s, signal, this, &TeamCard::changed);
}

// Running tasks hold their own reference to this flag, so it stays readable after the card is
// gone. It is cleared before the members, m_tasks among them, are destroyed.
TeamCard::~TeamCard()
{
    *m_alive = false;
}

OrganizationStore &TeamCard::store() const
{
    // Neither store is owned by the card. Tasks take the address before they start, so they need
    // not come back through the card for it.
    return m_services.store ? *m_services.store : OrganizationStore::shared();
}

QString TeamCard::subtitle() const
{
    const auto &membership = store().membership();
    if (!membership)
        return u"Set up a team for your company: one shared provider key, and you decide who has access."_s;
    return membership->org_name + u" \u00b7 "_s + roleLabel(membership->org_role);
}

bool TeamCard::hasMembership() const
{
    return store().membership().has_value();
}

bool TeamCard::canManage() const
{
    return store().canManage();
}

void TeamCard::setInviteRole(const QString &role)
{
    // Anything but the exact text "admin" falls back to the lesser role, so "Admin" or "owner"
    // gives "member". Comparing after this step keeps such input from signalling a change when the
    // role is "member" already.
    const QString chosen = role == "admin"_L1 ? u"admin"_s : u"member"_s;
    if (chosen == m_inviteRole)
        return;
    m_inviteRole = chosen;
    Q_EMIT changed();
}

void TeamCard::selectProvider(const QString &provider)
{
    // Unknown names are ignored, so the selection is always one of teamProviders and the key texts
    // have a name to show.
    if (!teamProviders().contains(provider) || provider == m_selectedProvider)
        return;
    m_selectedProvider = provider;
    Q_EMIT changed();
}

QString TeamCard::errorText() const
{
    // The card's own error hides the store's until the next run resets it.
    if (m_error)
        return *m_error;
    return store().lastError().value_or(QString());
}

QVariantList TeamCard::members() const
{
    // Only a manager gets removable rows, and an owner's row is not removable even then. A member
    // without an email, or with an empty one, is labelled by user id.
    const bool manager = canManage();
    QVariantList rows;
    for (const OrganizationStore::Member &member : store().members()) {
        rows.append(QVariantMap {
            { u"userId"_s, member.user_id },
            { u"label"_s, member.email && !member.email->isEmpty() ? *member.email : member.user_id },
            { u"roleLabel"_s, roleLabel(member.role) },
            { u"removable"_s, manager && member.role != "owner"_L1 },
            { u"pending"_s, m_pendingRemoval == member.user_id },
        });
    }
    return rows;
}

QVariantList TeamCard::invites() const
{
    QVariantList rows;
    for (const OrganizationStore::Invite &invite : store().invites())
        rows.append(QVariantMap { { u"token"_s, invite.token }, { u"email"_s, invite.email } });
    return rows;
}

QVariantList TeamCard::providers() const
{
    QVariantList chips;
    for (const QString &name : teamProviders()) {
        const bool configured = store().configuredProviders().contains(name);
        // Both branches are turned into QString because the conditional needs one common type, and
        // with Qt's string builder enabled the operator + yields types that differ.
        const QString tooltip = configured ? QString(capitalized(name) + u" key is set"_s)
                                           : QString(u"No "_s + capitalized(name) + u" key set"_s);
        chips.append(QVariantMap {
            { u"name"_s, name },
            { u"label"_s, capitalized(name) },
            { u"configured"_s, configured },
            { u"selected"_s, name == m_selectedProvider },
            { u"tooltip"_s, tooltip },
        });
    }
    return chips;
}

bool TeamCard::selectedProviderConfigured() const
{
    return store().configuredProviders().contains(m_selectedProvider);
}

QString TeamCard::keyPlaceholder() const
{
    const QString verb = selectedProviderConfigured() ? u"Replace the "_s : u"Set the "_s;
    return verb + capitalized(m_selectedProvider) + u" key"_s;
}

QString TeamCard::removeKeyTitle() const
{
    return u"Remove the "_s + capitalized(m_selectedProvider) + u" key"_s;
}

QString TeamCard::roleCaption() const
{
    return m_inviteRole == "admin"_L1 ? u"Invites and removes people, sets the provider key."_s
                                      : u"Uses the team's provider key and sees who is on the team."_s;
}

bool TeamCard::canCreate() const
{
    return !m_busy && !trimmedEmpty(m_newOrgName);
}

bool TeamCard::canJoin() const
{
    return !m_busy && !trimmedEmpty(m_joinToken);
}

bool TeamCard::canInvite() const
{
    // Only the presence of an @ is tested here; sendInvite trims the address before it goes to the
    // store.
    return !m_busy && m_inviteEmail.contains(u'@');
}

bool TeamCard::canSaveKey() const
{
    return !m_busy && !trimmedEmpty(m_providerKeyDraft);
}

void TeamCard::setField(QString &field, const QString &text)
{
    // Staying silent on equal text ends the loop when a two-way bound input writes back the value
    // it was just given.
    if (text == field)
        return;
    field = text;
    Q_EMIT changed();
}

void TeamCard::setNewOrgName(const QString &text)
{
    setField(m_newOrgName, text);
}

void TeamCard::setInviteEmail(const QString &text)
{
    setField(m_inviteEmail, text);
}

void TeamCard::setJoinToken(const QString &text)
{
    setField(m_joinToken, text);
}

void TeamCard::setProviderKeyDraft(const QString &text)
{
    setField(m_providerKeyDraft, text);
}

// Does not test the busy flag itself: each caller must do so first, or two actions would share one
// flag and one error. The store must outlive the action, which holds only a plain pointer to it.
void TeamCard::run(std::function<QCoro::Task<void>(OrganizationStore &)> action, std::function<void()> succeeded)
{
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    OrganizationStore *target = &store();
    std::shared_ptr<bool> alive = m_alive;
    m_tasks.track(TaskHandle::start(
        [this, alive, target, action = std::move(action), succeeded = std::move(succeeded)](
            std::stop_token) -> QCoro::Task<void> {
            // The failure waits in a local because the card may be gone by the time the action
            // ends; m_error is written only after the check below.
            std::optional<QString> failure;
            try {
                co_await action(*target);
            } catch (const OrganizationStore::OrganizationError &error) {
                failure = error.message();
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
            if (!*alive)
                co_return;
            // The success step runs before busy drops, so the single changed signal below shows
            // the cleared fields and the enabled buttons together.
            if (failure)
                m_error = failure;
            else if (succeeded)
                succeeded();
            m_busy = false;
            Q_EMIT changed();
        }));
}

void TeamCard::appeared()
{
    OrganizationStore *target = &store();
    // Goes around run, so a reload neither sets the busy flag nor clears the error of an earlier
    // action.
    m_tasks.track(TaskHandle::start([target](std::stop_token) { return target->refresh(); }));
}

void TeamCard::createTeam()
{
    if (!canCreate())
        return;
    const QString name = m_newOrgName; // as typed
    run([name](OrganizationStore &s) { return s.createOrganization(name); });
}

void TeamCard::join()
{
    if (!canJoin())
        return;
    const QString code = m_joinToken.trimmed();
    // The field is emptied only on success, so a refused code stays there to be corrected.
    run([code](OrganizationStore &s) { return s.acceptInvite(code); }, [this] { m_joinToken.clear(); });
}

void TeamCard::sendInvite()
{
    if (!canInvite())
        return;
    const QString email = m_inviteEmail.trimmed();
    const OrganizationStore::Role role
        = m_inviteRole == "admin"_L1 ? OrganizationStore::Role::admin : OrganizationStore::Role::member;
    // Carries the new code from the action to the success step. The action writes only to this
    // shared string and not to the card, which may be gone by then; the success step runs after
    // the alive check and can store it.
    auto token = std::make_shared<QString>();
    run(
        [email, role, token](OrganizationStore &s) -> QCoro::Task<void> {
            QString code = co_await s.invite(email, role);
            *token = std::move(code);
        },
        [this, token] {
            m_lastInviteToken = *token;
            m_inviteEmail.clear();
        });
}

void TeamCard::askRemoval(const QString &userId)
{
    if (m_busy)
        return;
    m_pendingRemoval = userId;
    Q_EMIT changed();
}

void TeamCard::cancelRemoval()
{
    m_pendingRemoval.reset();
    Q_EMIT changed();
}

void TeamCard::confirmRemoval(const QString &userId)
{
    if (m_busy)
        return;
    // The question is closed before the action starts, and the changed signal in run shows that
    // along with the busy state. A failed removal does not bring the question back.
    m_pendingRemoval.reset();
    run([userId](OrganizationStore &s) { return s.removeMember(userId); });
}

void TeamCard::revoke(const QString &token)
{
    if (m_busy)
        return;
    run([token](OrganizationStore &s) { return s.revokeInvite(token); });
}

void TeamCard::saveKey()
{
    if (!canSaveKey())
        return;
    // Provider and key are copied at the click, so selecting another chip or editing the draft
    // while the action runs does not affect it. The draft is cleared only on success.
    const QString provider = m_selectedProvider;
    const QString key = m_providerKeyDraft; // the store trims it
    run([provider, key](OrganizationStore &s) { return s.setProviderKey(provider, key); },
        [this] { m_providerKeyDraft.clear(); });
}

void TeamCard::removeKey()
{
    if (m_busy)
        return;
    const QString provider = m_selectedProvider;
    // Uses the same store call as saveKey, with no key in place of a new one.
    run([provider](OrganizationStore &s) { return s.setProviderKey(provider, std::nullopt); });
}

void TeamCard::copyCode(const QString &code)
{
    // Secret content: clipboard histories, ours included, leave it out.
    Pasteboard &pasteboard = m_services.pasteboard ? *m_services.pasteboard : desktopPasteboard();
    pasteboard.writeText(code, true);
    m_copiedToken = code;
    Q_EMIT changed();
    // Fetched before the task starts, so the task does not read m_services from a card that may be
    // gone.
    Clock *clock = m_services.clock ? m_services.clock : &systemClock();
    std::shared_ptr<bool> alive = m_alive;
    m_tasks.track(TaskHandle::start([this, alive, clock, code](std::stop_token token) -> QCoro::Task<void> {
        try {
            co_await clock->sleep(std::chrono::seconds(2), token);
        } catch (...) {
            // A cancelled wait counts as over.
        }
        // The comparison protects a newer copy. With A copied at 0 s and B at 1 s, A's wait ends
        // at 2 s, finds B marked and leaves it; B's own wait clears it at 3 s. The alive flag is
        // tested first, since reading m_copiedToken needs the card.
        if (*alive && m_copiedToken == code) {
            m_copiedToken.reset();
            Q_EMIT changed();
        }
    }));
}

/*
 * Holds what the settings window shows (section, search text, highlighted card, pending scroll)
 * and tells the view by signals when to redraw and where to scroll. Sidebar clicks, search results
 * and bus requests end in small setters that ignore an unchanged value, and the order in which
 * they are called decides which scroll wins. Delayed and asynchronous work runs through after()
 * and start(), is tracked in m_tasks and checks the shared m_alive flag. The view also owns the
 * objects behind the cards, some built in the constructor and others on first use, and turns
 * changes of settings, connections and account into a few broad signals.
 */
#include "settings/ui/SettingsView.h"

#include "integrations/ConnectionRecords.h"
#include "integrations/github/GitHubConnection.h"
#include "integrations/linear/LinearConnection.h"
#include "account/AuthManager.h"
#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/TextHelpers.h"
#include "platform/screens/SearchBarSize.h"
#include "panel/composer/SearchBarLogic.h"
#include "settings/LocalDataWipe.h"
#include "settings/cards/DesktopFeatureCards.h"
#include "settings/cards/FeedbackCard.h"
#include "settings/cards/LauncherCards.h"
#include "settings/cards/PreferenceCards.h"
#include "composer/ComposerAvailabilityReader.h"
#include "vault/ObsidianVault.h"
#include "settings/cards/MemoryCard.h"
#include "settings/cards/TeamCard.h"
#include "settings/cards/UsageMeasurementCard.h"
#include "settings/SettingsTexts.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// The appear index stops at 6: position 3 keeps 3, while position 9 gets 6 like each row from the
// seventh on.
QVariantMap settingsViewResultRow(const SettingsSearchEntry &entry, int position)
{
    return {
        { u"id"_s, entry.id() },
        { u"title"_s, entry.title },
        { u"detail"_s, entry.detail },
        { u"card"_s, SettingsCards::rawValue(entry.card) },
        { u"icon"_s, SettingsCards::icon(entry.card) },
        { u"sectionTitle"_s, SettingsSections::title(SettingsCards::section(entry.card)) },
        { u"appearIndex"_s, std::min(position, 6) },
    };
}

} // namespace

SettingsView::SettingsView(QObject *parent)
    : SettingsView(Services {}, parent)
{
}

QObject *SettingsView::github() const
{
    return m_github;
}

QObject *SettingsView::linear() const
{
    return m_linear;
}

const QStringList &SettingsView::servicesWithDefaults()
{
    static const QStringList names { u"settings"_s, u"clock"_s, u"auth"_s, u"bus"_s, u"wipe"_s, u"localLLM"_s,
        u"verifyKey"_s, u"deleteAccount"_s, u"refreshProfile"_s, u"memoryStore"_s, u"organizations"_s,
        u"pasteboard"_s, u"clipboardHistory"_s, u"commandLetterWriter"_s, u"zuzLinks"_s, u"copilot"_s, u"skills"_s,
        u"vaultLocation"_s };
    return names;
}

// The cards are built from m_services, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_services must stay declared
// ahead of the cards.
SettingsView::SettingsView(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_memoryCard(new MemoryCard(m_services.memoryStore, this))
    , m_usageCard(new UsageMeasurementCard(m_services.usageLog, this))
    , m_teamCard(new TeamCard({ m_services.organizations, m_services.pasteboard, m_services.clock }, this))
    , m_feedbackCard(new FeedbackCard(m_services.auth, this))
{
    m_commandChars = SettingsHotkeys::loadCommandShortcuts(settings());
    GitHubConnection::Dependencies github;
    github.settings = &settings();
    github.clock = m_services.clock;
    github.refreshLogin = m_services.refreshGitHubLogin;
    m_github = new GitHubConnection(std::move(github), this);
    // The Slack row and its count follow the section's connection.
    if (m_services.slackConnection)
        connect(m_services.slackConnection, SIGNAL(changed()), this, SIGNAL(integrationsChanged()));
    // The Notion row follows its section; the shared pages load again after a connect or disconnect.
    if (m_services.notionConnection) {
        // The string form of connect() looks the signal up at run time and asks nothing of the
        // object but a changed() signal. A misspelt name here shows as a warning when the program
        // runs, not as a compile error. The rows are told before the slot below runs, as slots are
        // called in the order they were connected.
        connect(m_services.notionConnection, SIGNAL(changed()), this, SIGNAL(integrationsChanged()));
        connect(m_services.notionConnection, SIGNAL(changed()), this, SLOT(notionConnectionChanged()));
    }
    // The Granola row and its count follow its section.
    if (m_services.granolaConnection)
        connect(m_services.granolaConnection, SIGNAL(changed()), this, SIGNAL(integrationsChanged()));
    // The integrations row follows the section's connection.
    connect(m_github, &GitHubConnection::changed, this, [this] {
        // Only a different token is passed on, so other changes of the connection do not rebuild
        // the rows. The new token is stored before the signal goes out, which stops a nested
        // changed() with the same token here.
        if (m_githubToken == m_github->token())
            return;
        m_githubToken = m_github->token();
        Q_EMIT integrationsChanged();
    });
    m_linear = new LinearConnection({}, this);
    // Taken now so that the first changed() that brings no new name stays quiet.
    m_linearShown = m_linear->organizationName();
    // The Linear row and the connected count follow the connection record; a typed key does not
    // rebuild the rows (and with them the section under the row).
    connect(m_linear, &LinearConnection::changed, this, [this] {
        if (m_linearShown == m_linear->organizationName())
            return;
        m_linearShown = m_linear->organizationName();
        Q_EMIT integrationsChanged();
    });
    // The setters for these settings only write the value; the signals to the view come from here,
    // so a change written elsewhere through the same Settings object shows up in the same way.
    // Another setting displayed by this view needs a branch here, or its display goes stale.
    connect(&settings(), &Settings::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::hideFromScreenShare.name)
            Q_EMIT preferencesChanged();
        else if (name == SettingsKeys::dictationHotkey.name || name == SettingsKeys::searchBarSize.name)
            Q_EMIT choosersChanged();
        else if (name == SettingsKeys::localLLMInstalled.name || name == SettingsKeys::localLLMTier.name
            || name == SettingsKeys::localDictationInstalled.name)
            Q_EMIT onDeviceModelsChanged();
    });
    connect(&ConnectionRecords::of(settings()), &ConnectionRecords::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::githubLogin.name)
            Q_EMIT integrationsChanged();
    });
    connect(&auth(), &AuthManager::isAuthenticatedChanged, this, &SettingsView::accountChanged);
    connect(&auth(), &AuthManager::emailChanged, this, &SettingsView::accountChanged);
}

// Tasks may still hold callbacks that capture the view. Clearing the flag they share makes after()
// skip its work and the bodies given to start() skip theirs when they have yet to begin.
SettingsView::~SettingsView()
{
    *m_alive = false;
}

// An injected service wins over the shared one; clock(), auth() and bus() follow the same pattern.
// Code here should go through these accessors, as the fields in m_services may be unset.
Settings &SettingsView::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

Clock &SettingsView::clock() const
{
    return m_services.clock ? *m_services.clock : systemClock();
}

AuthManager &SettingsView::auth() const
{
    return m_services.auth ? *m_services.auth : AuthManager::shared();
}

EventBus &SettingsView::bus() const
{
    return m_services.bus ? *m_services.bus : EventBus::shared();
}

// The stop token is not passed on, so a body started here does not learn of a stop request. It has
// to check the alive flag itself before using the view, as the callers below do.
void SettingsView::start(std::function<QCoro::Task<void>()> body)
{
    m_tasks.track(TaskHandle::start([body = std::move(body)](std::stop_token) { return body(); }));
}

void SettingsView::after(int ms, std::function<void()> work)
{
    // The coroutine captures the clock and the flag instead of the view, which may be gone when
    // the sleep ends. The flag is a shared pointer and so outlives the view; the clock is a plain
    // pointer and has to last until the sleep is over.
    Clock *clock = &this->clock();
    std::shared_ptr<bool> alive = m_alive;
    m_tasks.track(TaskHandle::start(
        [clock, alive, ms, work = std::move(work)](std::stop_token token) -> QCoro::Task<void> {
            co_await clock->sleep(std::chrono::milliseconds(ms), token);
            // work usually captures the view, so it may only run while the flag is still true.
            if (*alive)
                work();
        }));
}

// Waits for the view's own tasks first, then for three of the cards in turn. The usage card and
// the cards built on demand are not part of the wait.
QCoro::Task<void> SettingsView::idle() const
{
    co_await m_tasks.idle();
    co_await m_memoryCard->idle();
    co_await m_teamCard->idle();
    co_await m_feedbackCard->idle();
}

QObject *SettingsView::memoryCardObject() const
{
    return m_memoryCard;
}

QObject *SettingsView::usageCardObject() const
{
    return m_usageCard;
}

QObject *SettingsView::teamCardObject() const
{
    return m_teamCard;
}

QObject *SettingsView::feedbackCardObject() const
{
    return m_feedbackCard;
}

// Built on the first read and then kept. The view becomes the parent and thereby the owner; a
// parent has to be a non-const QObject, hence the const_cast in this const getter. The other cards
// built on demand follow the same scheme.
DesktopFeatureCards &SettingsView::desktopCards() const
{
    if (!m_desktopCards) {
        m_desktopCards = new DesktopFeatureCards(
            { &settings(), m_services.clipboardHistory, m_services.hideBubble }, const_cast<SettingsView *>(this));
    }
    return *m_desktopCards;
}

QObject *SettingsView::desktopCardsObject() const
{
    return &desktopCards();
}

LauncherCards &SettingsView::launcherCards() const
{
    if (!m_launcherCards) {
        auto *self = const_cast<SettingsView *>(this);
        // Availability is handed over as a function, so the card can ask again later instead of
        // keeping the answer from the time it was built.
        m_launcherCards = new LauncherCards({ .zuzLinks = m_services.zuzLinks, .copilot = m_services.copilot,
                                                .skills = m_services.skills, .bus = m_services.bus,
                                                .availability = [self] { return self->composerAvailability(); },
                                                .openIntegrations = [self] { self->openIntegrationsCard(); } },
            self);
        // Without this connection the card would not hear that a service was connected or
        // disconnected after it was built.
        connect(self, &SettingsView::integrationsChanged, m_launcherCards, &LauncherCards::refreshAvailability);
    }
    return *m_launcherCards;
}

QObject *SettingsView::launcherCardsObject() const
{
    return &launcherCards();
}

YourStyleCard &SettingsView::yourStyle() const
{
    if (!m_yourStyle)
        m_yourStyle = new YourStyleCard(m_services.taste, &settings(), const_cast<SettingsView *>(this));
    return *m_yourStyle;
}

QObject *SettingsView::yourStyleObject() const
{
    return &yourStyle();
}

PreferenceCards &SettingsView::preferenceCards() const
{
    if (!m_preferenceCards) {
        auto *self = const_cast<SettingsView *>(this);
        PreferenceCards::Services services;
        services.settings = &settings();
        services.bus = m_services.bus;
        services.linearOrganizationName = m_services.linearOrganizationName;
        services.githubToken = [self] { return self->githubToken(); };
        services.updateState = m_services.updateState;
        services.checkForUpdates = m_services.checkForUpdates;
        services.openIntegrations = [self] { self->openIntegrationsCard(); };
        m_preferenceCards = new PreferenceCards(std::move(services), self);
        // Signal to signal: a changed integration is re-emitted as the card's own changed(), which
        // has its readers fetch the values again.
        connect(self, &SettingsView::integrationsChanged, m_preferenceCards, &PreferenceCards::changed);
    }
    return *m_preferenceCards;
}

QObject *SettingsView::preferenceCardsObject() const
{
    return &preferenceCards();
}

// Collects one yes or no per service. For Notion, Slack, Linear and Granola an unset function
// counts as not connected; for the vault, an unset location function falls back to asking the
// shared vault.
ComposerAvailability SettingsView::composerAvailability() const
{
    ComposerConnectionPorts ports;
    ports.settings = &settings();
    ports.vaultConnected = [this] {
        return m_services.vaultLocation ? m_services.vaultLocation().has_value() : ObsidianVault::shared().isConnected();
    };
    ports.notionConnected = [this] { return m_services.notionIntegrationName && m_services.notionIntegrationName(); };
    ports.slackConnected = [this] { return m_services.slackUserName && m_services.slackUserName(); };
    ports.linearConnected = [this] { return m_services.linearOrganizationName && m_services.linearOrganizationName(); };
    ports.granolaConnected = [this] { return m_services.granolaValidated && m_services.granolaValidated(); };
    return ComposerAvailabilityReader::read(ports);
}

// Takes the route of a search result, so it also ends a running search and highlights the card.
void SettingsView::openIntegrationsCard()
{
    openSearchResult(SettingsCards::rawValue(SettingsCard::integrations));
}

void SettingsView::updatesChanged()
{
    // A card that has not been built has nothing to refresh; it receives the update functions when
    // it is first asked for.
    if (m_preferenceCards)
        m_preferenceCards->notifyUpdatesChanged();
}

// Navigation.

QString SettingsView::sectionName() const
{
    return SettingsSections::rawValue(m_section);
}

// The order of the groups and of the sections within them is the order in the sidebar.
QVariantList SettingsView::sidebarGroups() const
{
    const auto group = [](const QString &caption, std::initializer_list<SettingsSection> sections) {
        QVariantList entries;
        for (SettingsSection s : sections) {
            entries.append(QVariantMap { { u"section"_s, SettingsSections::rawValue(s) },
                { u"title"_s, SettingsSections::title(s) }, { u"icon"_s, SettingsSections::icon(s) } });
        }
        return QVariantMap { { u"caption"_s, caption }, { u"sections"_s, entries } };
    };
    return {
        group(u"Your Quorvel"_s, { SettingsSection::account, SettingsSection::ai, SettingsSection::integrations }),
        group(u"On Your Screen"_s, { SettingsSection::screen, SettingsSection::desktop, SettingsSection::launchers }),
        group(u"App"_s, { SettingsSection::shortcuts, SettingsSection::general }),
    };
}

QVariantList SettingsView::pageCards() const
{
    QVariantList cards;
    const QList<SettingsCard> page = SettingsCards::page(m_section);
    for (qsizetype i = 0; i < page.size(); ++i) {
        cards.append(QVariantMap { { u"card"_s, SettingsCards::rawValue(page.at(i)) }, { u"index"_s, int(i) },
            { u"icon"_s, SettingsCards::icon(page.at(i)) }, { u"title"_s, SettingsCards::title(page.at(i)) },
            { u"subtitle"_s, SettingsCards::subtitle(page.at(i)) } });
    }
    return cards;
}

void SettingsView::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    // Title and subtitle of the pane depend on whether a search is on, so they have to be read
    // again along with the query.
    Q_EMIT paneChanged();
    // A new query starts its results at the top. Clearing the query does not scroll, which leaves
    // the position to the caller, and a pending card scroll is not disturbed.
    if (!query.trimmed().isEmpty() && !m_scrollTarget) {
        // The count changes with every request, so two requests in a row can be told apart by a
        // reader of the number.
        ++m_scrollToTopRequest;
        Q_EMIT scrollToTopRequested();
    }
}

void SettingsView::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    Q_EMIT searchFocusedChanged();
    if (focused)
        Q_EMIT searchFieldFocusRequested();
}

bool SettingsView::isSearching() const
{
    // Spaces and tabs only: line breaks count as text.
    return !trimmedOfSpacesAndTabs(m_searchQuery).isEmpty();
}

// The search runs anew on each call and nothing is cached, so the rows, the summary and
// openFirstSearchResult() all follow the current query.
QList<SettingsSearchEntry> SettingsView::currentResults() const
{
    return isSearching() ? SettingsSearchEntry::results(m_searchQuery) : QList<SettingsSearchEntry> {};
}

QVariantList SettingsView::searchResults() const
{
    QVariantList rows;
    const QList<SettingsSearchEntry> results = currentResults();
    for (qsizetype i = 0; i < results.size(); ++i)
        rows.append(settingsViewResultRow(results.at(i), int(i)));
    return rows;
}

QString SettingsView::searchSummary() const
{
    return SettingsTexts::searchSummary(int(currentResults().size()), m_searchQuery);
}

QString SettingsView::paneTitle() const
{
    return isSearching() ? u"Search"_s : SettingsSections::title(m_section);
}

QString SettingsView::paneSubtitle() const
{
    return isSearching() ? searchSummary() : SettingsSections::subtitle(m_section);
}

QString SettingsView::noResultsTitle() const
{
    return SettingsTexts::noResultsTitle(m_searchQuery);
}

QString SettingsView::highlightedCardName() const
{
    return m_highlightedCard ? SettingsCards::rawValue(*m_highlightedCard) : QString();
}

QString SettingsView::scrollTargetName() const
{
    return m_scrollTarget ? SettingsCards::rawValue(*m_scrollTarget) : QString();
}

QString SettingsView::versionText() const
{
    return SettingsTexts::versionText(m_services.version, m_services.build);
}

void SettingsView::setSection(SettingsSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    Q_EMIT sectionChanged();
    Q_EMIT paneChanged();
    // A pending card scroll wins: the section change must not undo it.
    if (!m_scrollTarget) {
        ++m_scrollToTopRequest;
        Q_EMIT scrollToTopRequested();
    }
}

void SettingsView::setHighlightedCard(std::optional<SettingsCard> card)
{
    if (card == m_highlightedCard)
        return;
    m_highlightedCard = card;
    Q_EMIT highlightedCardChanged();
}

void SettingsView::setScrollTarget(std::optional<SettingsCard> card)
{
    // Asking again for the card that is already pending does nothing. openSearchResult() relies on
    // this: it sets the target itself and then once more through reveal(), yet only one scroll is
    // scheduled.
    if (card == m_scrollTarget)
        return;
    m_scrollTarget = card;
    Q_EMIT scrollTargetChanged();
    if (!card)
        return;
    const SettingsCard target = *card;
    // While the target is pending, for 80 ms, setSection() and setSearchQuery() hold back their
    // jump to the top. The callback scrolls to the card it captured, not to the member: with B
    // requested 50 ms after A, A is scrolled to at 80 ms and B at 130 ms, so the page ends on B.
    after(80, [this, target] {
        Q_EMIT scrollToCardRequested(SettingsCards::rawValue(target));
        setScrollTarget(std::nullopt);
    });
}

void SettingsView::setIntegrationServiceTarget(const QString &anchor)
{
    if (anchor == m_integrationServiceTarget)
        return;
    m_integrationServiceTarget = anchor;
    Q_EMIT integrationServiceTargetChanged();
    if (anchor.isEmpty())
        return;
    // The 200 ms are longer than the 80 ms of the card scroll, so when both are requested together
    // the page goes to the card first and then to the service within it. Resetting the target
    // afterwards lets the same anchor be requested again.
    after(200, [this, anchor] {
        Q_EMIT scrollToAnchorRequested(anchor);
        setIntegrationServiceTarget(QString());
    });
}

void SettingsView::endSearch(bool dropFocus)
{
    setSearchQuery(QString());
    if (dropFocus)
        setSearchFocused(false);
}

void SettingsView::selectSection(const QString &rawValue)
{
    // An unknown section name is ignored and leaves search and highlight as they were.
    if (const std::optional<SettingsSection> section = SettingsSections::fromRawValue(rawValue))
        selectSection(*section);
}

void SettingsView::selectSection(SettingsSection section)
{
    setSearchQuery(QString());
    setHighlightedCard(std::nullopt);
    // Requested here regardless of the section, because setSection() returns early for the current
    // one; choosing the section already shown thus still scrolls its page to the top.
    ++m_scrollToTopRequest;
    Q_EMIT scrollToTopRequested();
    setSection(section);
}

void SettingsView::showSection(SettingsCard card)
{
    setSection(SettingsCards::section(card));
}

void SettingsView::reveal(SettingsCard card)
{
    setHighlightedCard(card);
    setScrollTarget(card);
    after(2000, [this, card] {
        // The highlight is removed only if it is still this card's. With A revealed at 0 s and B
        // at 1 s, A's timer finds B at 2 s and leaves it, and B's own timer clears it at 3 s.
        if (m_highlightedCard == card)
            setHighlightedCard(std::nullopt);
    });
}

void SettingsView::openSearchResult(const QString &cardRawValue)
{
    const std::optional<SettingsCard> card = SettingsCards::fromRawValue(cardRawValue);
    if (!card)
        return;
    // The search ends first so that the pane is back on a section page when the delayed scroll
    // looks for the card.
    endSearch(true);
    // The card scroll is pending before the section changes, so the page does not jump to the top.
    setScrollTarget(*card);
    showSection(*card);
    reveal(*card);
}

void SettingsView::openFirstSearchResult()
{
    const QList<SettingsSearchEntry> results = currentResults();
    // Also the case for a blank query, which has no results.
    if (results.isEmpty())
        return;
    openSearchResult(SettingsCards::rawValue(results.first().card));
}

void SettingsView::clearSearch()
{
    setSearchQuery(QString());
    setSearchFocused(true);
    // setSearchFocused() stays silent when the flag is already true, so the request is sent here
    // as well to reach the field in that case. focusSearchField() does the same.
    Q_EMIT searchFieldFocusRequested();
}

void SettingsView::searchEscape()
{
    // Works in two steps: the first call clears the text and the next gives up the focus. A query
    // of spaces alone does not count as a search, so the focus goes at once.
    if (isSearching())
        setSearchQuery(QString());
    else
        setSearchFocused(false);
}

void SettingsView::focusSearchField()
{
    setSearchFocused(true);
    Q_EMIT searchFieldFocusRequested();
}

void SettingsView::handleSectionRequest(const QVariant &object)
{
    const std::optional<QString> text = EventBus::textObject(object);
    if (!text)
        return;
    const std::optional<SettingsSection> section = SettingsSections::fromRawValue(*text);
    if (!section)
        return;
    // Unlike selectSection(), this does not force a jump to the top: a request for the section
    // already shown keeps its scroll position.
    setSearchQuery(QString());
    setHighlightedCard(std::nullopt);
    setSection(*section);
}

void SettingsView::handleCardRequest(const QVariant &object)
{
    const std::optional<QString> text = EventBus::textObject(object);
    if (!text)
        return;
    // These names stand for services inside the integrations card and are handled ahead of the
    // lookup by card name. As in openSearchResult(), the scroll target is set before the section,
    // or the section change would send the page to the top.
    if (*text == "integration-github"_L1 || *text == "integration-slack"_L1 || *text == "integration-notion"_L1) {
        endSearch(true);
        setScrollTarget(SettingsCard::integrations);
        setSection(SettingsSection::integrations);
        reveal(SettingsCard::integrations);
        setIntegrationServiceTarget(*text);
        return;
    }
    if (SettingsCards::fromRawValue(*text))
        openSearchResult(*text);
}

// Start-up.

void SettingsView::settingsDidAppear()
{
    loadStoredCredentials();
    loadHotkeys();
    // The body holds its own reference to the flag, so it can be read even if the view is gone
    // before the body begins.
    std::shared_ptr<bool> alive = m_alive;
    m_memoryCard->reload();
    start([this, alive]() -> QCoro::Task<void> {
        if (*alive)
            co_await refreshAccountState();
    });
}

// Repeats just the account refresh on each activation; credentials, hotkeys and memories are
// loaded in settingsDidAppear() alone.
void SettingsView::applicationDidBecomeActive()
{
    std::shared_ptr<bool> alive = m_alive;
    start([this, alive]() -> QCoro::Task<void> {
        if (*alive)
            co_await refreshAccountState();
    });
}

QCoro::Task<void> SettingsView::refreshAccountState()
{
    // An injected function is awaited whether or not anyone is signed in. The shared path asks the
    // manager only when it is authenticated.
    if (m_services.refreshProfile) {
        co_await m_services.refreshProfile();
    } else {
        QPointer<AuthManager> manager = &auth();
        if (manager && manager->isAuthenticated())
            co_await manager->refreshProfile();
    }
}

// Account.

QString SettingsView::accountName() const
{
    return SettingsTexts::accountName(auth().displayName(), auth().email());
}

bool SettingsView::isAuthenticated() const
{
    return auth().isAuthenticated();
}

bool SettingsView::hideFromScreenShare() const
{
    return settings().value(SettingsKeys::hideFromScreenShare);
}

void SettingsView::setHideFromScreenShare(bool hide)
{
    if (hide == hideFromScreenShare())
        return;
    // Written before the event is posted, so a listener that reads the setting gets the new value.
    // The view's own preferencesChanged() comes from the settings connection made in the
    // constructor.
    settings().setValue(SettingsKeys::hideFromScreenShare, hide);
    bus().post(EventNames::screenSharePrivacyChanged);
}

namespace {

// "fn" is not offered: X11 never reports it, and a stored "fn" (the old default) means right Ctrl.
const QStringList settingsViewDictationKeys { u"rightCommand"_s, u"rightOption"_s, u"rightControl"_s };

QVariantMap settingsViewChoice(const QString &raw, const QString &label)
{
    return { { u"raw"_s, raw }, { u"label"_s, label } };
}

} // namespace

QString SettingsView::dictationHotkeyRaw() const
{
    // The key push-to-talk listens to: anything but the three offered keys is right Ctrl.
    const QString stored = settings().value(SettingsKeys::dictationHotkey);
    return settingsViewDictationKeys.contains(stored) ? stored : u"rightControl"_s;
}

QString SettingsView::searchBarSizeRaw() const
{
    return SearchBarSizes::rawValue(SearchBarSizes::current(settings()));
}

// Built from the same list that setDictationHotkey() checks against, so each key offered is also
// accepted.
QVariantList SettingsView::dictationKeyChoices()
{
    QVariantList choices;
    for (const QString &raw : settingsViewDictationKeys)
        choices.append(settingsViewChoice(raw, SearchBarLogic::hotkeyGlyph(raw)));
    return choices;
}

QVariantList SettingsView::searchBarSizeChoices()
{
    QVariantList choices;
    for (SearchBarSize size : SearchBarSizes::all)
        choices.append(settingsViewChoice(SearchBarSizes::rawValue(size), SearchBarSizes::label(size)));
    return choices;
}

void SettingsView::setDictationHotkey(const QString &raw)
{
    // A name outside the list is dropped and the stored key stays as it is.
    if (settingsViewDictationKeys.contains(raw))
        settings().setValue(SettingsKeys::dictationHotkey, raw);
}

void SettingsView::setSearchBarSize(const QString &raw)
{
    if (SearchBarSizes::fromRawValue(raw))
        settings().setValue(SettingsKeys::searchBarSize, raw);
}

QString SettingsView::screenSharePrivacyNote()
{
    return u"Linux desktops can't keep one app's windows out of screen recordings, shares and screenshots, so "
           u"Quorvel stays visible in them."_s;
}

void SettingsView::signOut()
{
    // Only asks for the sign-out. Nothing changes in the view until the account manager reports
    // its new state, which arrives as accountChanged().
    bus().post(EventNames::signOutRequested);
}

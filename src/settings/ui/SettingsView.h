// The settings window's model: navigation, search, the highlight of a requested card, the
// provider keys, the integrations summary, the on-device models, the shortcuts and the data
// and account deletions.
#pragma once

#include "base/async/RunningTasks.h"
#include "models/AIProvider.h"
#include "settings/SettingsCatalog.h"
#include "settings/SettingsHotkeys.h"
#include "settings/cards/YourStyleCard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class GitHubConnection;
class LinearConnection;
class AuthManager;
class CloudKitManager;
class Clock;
class ClipboardHistory;
class CopilotStore;
class DesktopFeatureCards;
class LauncherCards;
class PreferenceCards;
class SkillStore;
class ZuzLinkStore;
struct ComposerAvailability;
struct SettingsUpdateState;
class FeedbackCard;
class MemoryCard;
class OrganizationStore;
class Pasteboard;
class TeamCard;
class UsageLog;
class UsageMeasurementCard;
class EventBus;
class LocalDataWipe;
class LocalLLM;
class Settings;

/// @brief The state behind the settings window and what its controls do.
///
/// One object per settings window, made with the window and dropped with it (at sign-out). The
/// services are the shared ones unless a test gives its own; the stores this build lacks (memories,
/// the integrations' workspaces, the on-device speech model) are reached through hooks that do
/// nothing or report nothing while unset. Every delay (the scroll to a card, the highlight) runs on
/// the given clock. Keys typed into the fields live only in this object and in the keyring: they
/// are never logged or written anywhere else. Main thread.
class SettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window controller")

    // Navigation and search.
    Q_PROPERTY(QString section READ sectionName NOTIFY sectionChanged)
    Q_PROPERTY(QVariantList sidebarGroups READ sidebarGroups CONSTANT)
    Q_PROPERTY(QVariantList pageCards READ pageCards NOTIFY sectionChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchQueryChanged)
    Q_PROPERTY(QVariantList searchResults READ searchResults NOTIFY searchQueryChanged)
    Q_PROPERTY(QString paneTitle READ paneTitle NOTIFY paneChanged)
    Q_PROPERTY(QString paneSubtitle READ paneSubtitle NOTIFY paneChanged)
    Q_PROPERTY(QString noResultsTitle READ noResultsTitle NOTIFY searchQueryChanged)
    /// Raw value of the highlighted card; empty for none.
    Q_PROPERTY(QString highlightedCard READ highlightedCardName NOTIFY highlightedCardChanged)
    Q_PROPERTY(QString scrollTarget READ scrollTargetName NOTIFY scrollTargetChanged)
    Q_PROPERTY(QString integrationServiceTarget READ integrationServiceTarget NOTIFY integrationServiceTargetChanged)
    Q_PROPERTY(int scrollToTopRequest READ scrollToTopRequest NOTIFY scrollToTopRequested)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

    // Account and data.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY accountChanged)
    Q_PROPERTY(bool hideFromScreenShare READ hideFromScreenShare WRITE setHideFromScreenShare NOTIFY preferencesChanged)
    Q_PROPERTY(bool screenSharePrivacySupported READ screenSharePrivacySupported CONSTANT)
    Q_PROPERTY(QString screenSharePrivacyNote READ screenSharePrivacyNote CONSTANT)
    Q_PROPERTY(bool isDeletingAll READ isDeletingAll NOTIFY dataStateChanged)
    Q_PROPERTY(bool isDeletingAccount READ isDeletingAccount NOTIFY dataStateChanged)
    Q_PROPERTY(QString deleteAllFailure READ deleteAllFailure NOTIFY dataStateChanged)
    Q_PROPERTY(QString deleteAccountFailure READ deleteAccountFailure NOTIFY dataStateChanged)
    Q_PROPERTY(bool showDeleteAllConfirm READ showDeleteAllConfirm WRITE setShowDeleteAllConfirm NOTIFY dataStateChanged)
    Q_PROPERTY(bool showDeleteAccountConfirm READ showDeleteAccountConfirm WRITE setShowDeleteAccountConfirm NOTIFY dataStateChanged)

    // Provider keys: one map per provider (label, text, visible, status, message, placeholder, help).
    Q_PROPERTY(QVariantList providerKeys READ providerKeys NOTIFY providerKeysChanged)
    Q_PROPERTY(int providerKeyCount READ providerKeyCount CONSTANT)

    // Integrations.
    Q_PROPERTY(QVariantList integrationRows READ integrationRows NOTIFY integrationsChanged)
    /// The GitHub connect section's state (a GitHubConnection).
    Q_PROPERTY(QObject *github READ github CONSTANT)
    /// The Slack section's connection controller; none when this build wires no Slack.
    Q_PROPERTY(QObject *slack READ slack CONSTANT)
    /// The Linear connect section's state (a LinearConnection).
    Q_PROPERTY(QObject *linear READ linear CONSTANT)
    /// The Notion section's controller; none hides the section.
    Q_PROPERTY(QObject *notion READ notion CONSTANT)
    /// The Granola section's controller; none hides the section.
    Q_PROPERTY(QObject *granola READ granola CONSTANT)
    Q_PROPERTY(int connectedServiceCount READ connectedServiceCount NOTIFY integrationsChanged)
    Q_PROPERTY(QString connectedServiceCountText READ connectedServiceCountText NOTIFY integrationsChanged)
    /// The Notion pages offered as note destinations: maps "id", "title".
    Q_PROPERTY(QVariantList notionPages READ notionPagesValue NOTIFY notionPagesChanged)

    // On-device models.
    Q_PROPERTY(QVariantMap onDeviceModels READ onDeviceModels NOTIFY onDeviceModelsChanged)
    Q_PROPERTY(QString tierOverride READ tierOverride WRITE setTierOverride NOTIFY onDeviceModelsChanged)

    // Shortcuts.
    Q_PROPERTY(QVariantList hotkeys READ hotkeys NOTIFY hotkeysChanged)
    Q_PROPERTY(QVariantList commandShortcuts READ commandShortcutRows NOTIFY hotkeysChanged)
    Q_PROPERTY(QString hotkeyError READ hotkeyError NOTIFY hotkeysChanged)

    // Choosers: one segment per case, each a map of "raw" and "label".
    Q_PROPERTY(QString dictationHotkeyRaw READ dictationHotkeyRaw NOTIFY choosersChanged)
    Q_PROPERTY(QString searchBarSizeRaw READ searchBarSizeRaw NOTIFY choosersChanged)
    Q_PROPERTY(QVariantList dictationKeyChoices READ dictationKeyChoices CONSTANT)
    Q_PROPERTY(QVariantList searchBarSizeChoices READ searchBarSizeChoices CONSTANT)

    // Feature cards with a model of their own.
    Q_PROPERTY(QObject *memoryCard READ memoryCardObject CONSTANT)
    Q_PROPERTY(QObject *usageCard READ usageCardObject CONSTANT)
    Q_PROPERTY(QObject *teamCard READ teamCardObject CONSTANT)
    Q_PROPERTY(QObject *feedbackCard READ feedbackCardObject CONSTANT)
    Q_PROPERTY(QObject *desktopCards READ desktopCardsObject CONSTANT)
    Q_PROPERTY(QObject *launcherCards READ launcherCardsObject CONSTANT)
    Q_PROPERTY(QObject *preferenceCards READ preferenceCardsObject CONSTANT)
    Q_PROPERTY(QObject *yourStyle READ yourStyleObject CONSTANT)

public:
    /// @brief One result of a Notion search.
    struct NotionSearchResult {
        QString id;
        QString title;
        QString kind; ///< "page" or "database"
        friend bool operator==(const NotionSearchResult &, const NotionSearchResult &) = default;
    };

    /// @brief The validation state of a typed key.
    struct KeyFieldStatus {
        enum class Kind { idle, validating, valid, invalid };
        Kind kind = Kind::idle;
        QString message; ///< invalid: shown under the field
        friend bool operator==(const KeyFieldStatus &, const KeyFieldStatus &) = default;
    };

    /// @brief A download of one on-device model as the card shows it.
    struct InstallState {
        enum class Kind { idle, installing, failed };
        Kind kind = Kind::idle;
        double fraction = 0;
        QString message;
        friend bool operator==(const InstallState &, const InstallState &) = default;
    };

    /// The five providers in the card's order.
    static constexpr std::array<AIProvider, 5> keyProviders { AIProvider::anthropic, AIProvider::openAI,
        AIProvider::perplexity, AIProvider::gemini, AIProvider::deepseek };

    /// @brief What the view works with; unset members take the shared services or do nothing.
    struct Services {
        Settings *settings = nullptr; ///< none: Settings::shared()
        Clock *clock = nullptr; ///< none: the system clock
        AuthManager *auth = nullptr; ///< none: AuthManager::shared()
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        LocalDataWipe *wipe = nullptr; ///< none: LocalDataWipe::shared()
        LocalLLM *localLLM = nullptr; ///< none: LocalLLM::shared()
        /// The check of the stored key; unset: verifyProviderKey with the shared clients.
        std::function<QCoro::Task<std::optional<QString>>(AIProvider)> verifyKey;
        /// Closes the account; unset: AuthManager::deleteAccount.
        std::function<QCoro::Task<std::optional<QString>>()> deleteAccount;
        /// Refreshes the profile; unset: AuthManager::refreshProfile.
        std::function<QCoro::Task<void>()> refreshProfile;
        CloudKitManager *memoryStore = nullptr; ///< none: CloudKitManager::shared()
        UsageLog *usageLog = nullptr; ///< none: measuring reads off and cannot be switched on
        OrganizationStore *organizations = nullptr; ///< none: OrganizationStore::shared()
        Pasteboard *pasteboard = nullptr; ///< none: the desktop's clipboard
        ClipboardHistory *clipboardHistory = nullptr; ///< none: ClipboardHistory::shared()
        /// Takes a shown selection bubble off the screen; unset: this build has no bubble.
        std::function<void()> hideBubble;
        /// The connected accounts of the services without a store here; unset: not connected.
        std::function<std::optional<QString>()> slackUserName;
        /// The Slack section's controller (a ServiceConnection with a changed() signal); none hides it.
        QObject *slackConnection = nullptr;
        /// The Notion section's controller (a ServiceConnection); none hides it.
        QObject *notionConnection = nullptr;
        std::function<std::optional<QString>()> notionIntegrationName;
        std::function<std::optional<QString>()> notionWorkspaceName;
        /// Searches the connected Notion workspace (query, limit); none on failure. Unset: no
        /// Notion client in this build, so nothing is listed.
        std::function<QCoro::Task<std::optional<QList<NotionSearchResult>>>(QString, int)> searchNotion;
        std::function<std::optional<QString>()> linearOrganizationName;
        std::function<bool()> granolaValidated;
        /// The Granola section's controller (a GranolaConnection with a changed() signal); none hides it.
        QObject *granolaConnection = nullptr;
        /// The token's GitHub login; unset: none.
        std::function<QCoro::Task<std::optional<QString>>(QString token)> refreshGitHubLogin;
        /// Writes a command letter for the composer's table; unset: the user default.
        SettingsHotkeys::CommandLetterWriter commandLetterWriter;
        /// Registers a recorded hot key (slot 0 open, 1 resume, 2 zuz, 3 screen text); true when
        /// it took. Unset: stored in the user defaults only.
        std::function<bool(int slot, quint32 code, quint32 modifiers)> commitHotkey;
        /// The on-device speech model; unset: not available here.
        std::function<QCoro::Task<void>(std::function<void(double)> progress)> installDictation;
        std::function<void()> removeDictation;
        /// Whether the speech runtime runs here, asked when the section is drawn (the first ask
        /// loads the runtime); unset: wherever installDictation is set.
        std::function<bool()> dictationRuns;
        ZuzLinkStore *zuzLinks = nullptr; ///< none: ZuzLinkStore::shared()
        CopilotStore *copilot = nullptr; ///< none: CopilotStore::shared()
        SkillStore *skills = nullptr; ///< none: SkillStore::shared()
        /// The connected notes folder; unset: ObsidianVault::shared().
        std::function<std::optional<QString>()> vaultLocation;
        /// The application's updater; unset: updates are unavailable in this window.
        std::function<SettingsUpdateState()> updateState;
        std::function<void()> checkForUpdates;
        /// The learned answer style; unset: an empty state and nobody signed in.
        YourStyleCard::Port taste;
        /// Physical memory in bytes; 0: this machine's.
        double physicalMemoryBytes = 0;
        /// The application's version and build; empty: "1.0" and "1".
        QString version;
        QString build;
    };

    /// The members of Services whose unset form is a real service (the shared one, the system's, the
    /// built-in behaviour), not a feature left dark: the composition root may leave these unset.
    [[nodiscard]] static const QStringList &servicesWithDefaults();

    explicit SettingsView(Services services, QObject *parent = nullptr);
    explicit SettingsView(QObject *parent = nullptr);
    ~SettingsView() override;

    // Navigation.
    [[nodiscard]] SettingsSection section() const { return m_section; }
    [[nodiscard]] QString sectionName() const;
    [[nodiscard]] QVariantList sidebarGroups() const;
    [[nodiscard]] QVariantList pageCards() const;
    [[nodiscard]] QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    [[nodiscard]] bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    /// The query with spaces and tabs trimmed is not empty (line breaks are not blanks here).
    [[nodiscard]] bool isSearching() const;
    [[nodiscard]] QList<SettingsSearchEntry> currentResults() const;
    [[nodiscard]] QVariantList searchResults() const;
    [[nodiscard]] QString searchSummary() const;
    [[nodiscard]] QString paneTitle() const;
    [[nodiscard]] QString paneSubtitle() const;
    [[nodiscard]] QString noResultsTitle() const;
    [[nodiscard]] std::optional<SettingsCard> highlightedCard() const { return m_highlightedCard; }
    [[nodiscard]] QString highlightedCardName() const;
    [[nodiscard]] std::optional<SettingsCard> scrollTarget() const { return m_scrollTarget; }
    [[nodiscard]] QString scrollTargetName() const;
    [[nodiscard]] QString integrationServiceTarget() const { return m_integrationServiceTarget; }
    [[nodiscard]] int scrollToTopRequest() const { return m_scrollToTopRequest; }
    [[nodiscard]] QString versionText() const;

    /// A click on a sidebar entry: ends the search, drops the highlight, scrolls to the top, shows
    /// the section.
    Q_INVOKABLE void selectSection(const QString &rawValue);
    void selectSection(SettingsSection section);
    /// Shows the card's section (no scroll of its own).
    void showSection(SettingsCard card);
    /// Highlights the card for two seconds and scrolls to it 0.08 s later.
    void reveal(SettingsCard card);
    /// A click on a result row (by card raw value).
    Q_INVOKABLE void openSearchResult(const QString &cardRawValue);
    /// Return in the search field: opens the first result; nothing when there is none.
    Q_INVOKABLE void openFirstSearchResult();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void searchEscape();
    Q_INVOKABLE void focusSearchField();
    /// The bodies of the two request notifications; other objects and unknown texts are ignored.
    Q_INVOKABLE void handleSectionRequest(const QVariant &object);
    Q_INVOKABLE void handleCardRequest(const QVariant &object);

    /// The window came on screen: loads the keys and tokens, the hot keys, the memories and the
    /// account.
    Q_INVOKABLE void settingsDidAppear();
    /// The application became active while the window shows.
    Q_INVOKABLE void applicationDidBecomeActive();
    /// The keys and tokens from the keyring into the fields (the user's own keys only).
    void loadStoredCredentials();
    QCoro::Task<void> refreshAccountState();

    // Account and data.
    [[nodiscard]] QString accountName() const;
    [[nodiscard]] bool isAuthenticated() const;
    [[nodiscard]] bool hideFromScreenShare() const;
    void setHideFromScreenShare(bool hide);
    /// Whether this desktop can keep the application's windows out of captures (not on Linux).
    [[nodiscard]] static bool screenSharePrivacySupported() { return false; }
    [[nodiscard]] static QString screenSharePrivacyNote();

    // Choosers.
    /// The stored hold key of dictation ("fn" when none is stored).
    [[nodiscard]] QString dictationHotkeyRaw() const;
    /// The stored composer bar size ("standard" when none or an unknown value is stored).
    [[nodiscard]] QString searchBarSizeRaw() const;
    /// "fn", "rightCommand", "rightOption", "rightControl", labelled with this desktop's key names.
    [[nodiscard]] static QVariantList dictationKeyChoices();
    /// "compact", "standard", "large", "huge" with the card's labels.
    [[nodiscard]] static QVariantList searchBarSizeChoices();
    /// Writes a chooser's case; a value that is no case writes nothing.
    Q_INVOKABLE void setDictationHotkey(const QString &raw);
    Q_INVOKABLE void setSearchBarSize(const QString &raw);
    [[nodiscard]] bool isDeletingAll() const { return m_isDeletingAll; }
    [[nodiscard]] bool isDeletingAccount() const { return m_isDeletingAccount; }
    [[nodiscard]] QString deleteAllFailure() const { return m_deleteAllFailure; }
    [[nodiscard]] QString deleteAccountFailure() const { return m_deleteAccountFailure; }
    [[nodiscard]] bool showDeleteAllConfirm() const { return m_showDeleteAllConfirm; }
    void setShowDeleteAllConfirm(bool show);
    [[nodiscard]] bool showDeleteAccountConfirm() const { return m_showDeleteAccountConfirm; }
    void setShowDeleteAccountConfirm(bool show);
    Q_INVOKABLE void signOut();
    /// "Delete Everything" in the confirmation.
    Q_INVOKABLE void deleteEverything();
    /// "Delete Account" in the confirmation.
    Q_INVOKABLE void deleteAccount();
    /// Runs the wipe and empties the fields of this window; true when every copy was reached.
    QCoro::Task<bool> deleteAllLocalData();
    QCoro::Task<void> deleteEverythingFlow();
    QCoro::Task<void> deleteAccountFlow();
    [[nodiscard]] MemoryCard &memoryCard() const { return *m_memoryCard; }
    [[nodiscard]] QObject *memoryCardObject() const;
    [[nodiscard]] UsageMeasurementCard &usageCard() const { return *m_usageCard; }
    [[nodiscard]] QObject *usageCardObject() const;
    [[nodiscard]] TeamCard &teamCard() const { return *m_teamCard; }
    [[nodiscard]] QObject *teamCardObject() const;
    [[nodiscard]] FeedbackCard &feedbackCard() const { return *m_feedbackCard; }
    [[nodiscard]] QObject *feedbackCardObject() const;
    [[nodiscard]] DesktopFeatureCards &desktopCards() const;
    [[nodiscard]] QObject *desktopCardsObject() const;
    [[nodiscard]] LauncherCards &launcherCards() const;
    [[nodiscard]] QObject *launcherCardsObject() const;
    [[nodiscard]] YourStyleCard &yourStyle() const;
    [[nodiscard]] QObject *yourStyleObject() const;
    [[nodiscard]] PreferenceCards &preferenceCards() const;
    [[nodiscard]] QObject *preferenceCardsObject() const;
    /// What the composer offers with the current connections.
    [[nodiscard]] ComposerAvailability composerAvailability() const;
    /// Ends any search, shows the Integrations section and highlights its card.
    Q_INVOKABLE void openIntegrationsCard();
    /// The updater's state moved: the Updates card is drawn again.
    void updatesChanged();

    // Provider keys.
    [[nodiscard]] QVariantList providerKeys() const;
    [[nodiscard]] static int providerKeyCount() { return int(keyProviders.size()); }
    [[nodiscard]] QString providerText(AIProvider provider) const;
    [[nodiscard]] KeyFieldStatus providerStatus(AIProvider provider) const;
    [[nodiscard]] bool teamKeyInUse(AIProvider provider) const;
    void setProviderText(AIProvider provider, const QString &text);
    Q_INVOKABLE void setProviderText(int index, const QString &text);
    Q_INVOKABLE void toggleProviderVisible(int index);
    Q_INVOKABLE void saveProviderKey(int index);
    Q_INVOKABLE void removeProviderKey(int index);
    /// Stores the trimmed key and starts its check; a key the keyring refuses is not checked.
    void saveProviderKey(AIProvider provider);
    void removeProviderKey(AIProvider provider);
    /// Resumes once every check, load and flow started so far has ended (tests).
    QCoro::Task<void> idle() const;

    // Integrations.
    [[nodiscard]] QVariantList integrationRows() const;
    [[nodiscard]] int connectedServiceCount() const;
    [[nodiscard]] QString connectedServiceCountText() const;
    [[nodiscard]] QString githubToken() const { return m_githubToken; }
    [[nodiscard]] GitHubConnection *githubConnection() const { return m_github; }
    [[nodiscard]] QObject *github() const;
    [[nodiscard]] QObject *slack() const { return m_services.slackConnection; }
    [[nodiscard]] LinearConnection *linearConnection() const { return m_linear; }
    [[nodiscard]] QObject *linear() const;
    [[nodiscard]] QObject *notion() const { return m_services.notionConnection; }
    [[nodiscard]] QObject *granola() const { return m_services.granolaConnection; }
    [[nodiscard]] QString googleAccountEmail() const { return m_googleAccountEmail; }
    /// Other parts changed a connection: the rows are drawn again.
    Q_INVOKABLE void refreshIntegrations();
    [[nodiscard]] QList<NotionSearchResult> notionPages() const { return m_notionPages; }
    [[nodiscard]] QVariantList notionPagesValue() const;
    /// The pages of the connected workspace (the first 25 results, databases dropped); nothing
    /// while Notion is not connected, an empty list when the search fails. A stop requested
    /// before the search answers leaves the list as it was.
    QCoro::Task<void> loadNotionPages(std::stop_token stop = {});
    /// The integrations card came on screen: its page list is refreshed.
    Q_INVOKABLE void integrationsCardShown();
    /// The Notion section changed: a disconnect empties the pages, a connect loads them.
    Q_SLOT void notionConnectionChanged();
    /// The integrations card went away: a refresh still waiting for its search is dropped.
    Q_INVOKABLE void integrationsCardHidden();

    // On-device models.
    [[nodiscard]] QVariantMap onDeviceModels() const;
    [[nodiscard]] QString tierOverride() const;
    void setTierOverride(const QString &tier);
    [[nodiscard]] InstallState llmState() const { return m_llmState; }
    [[nodiscard]] InstallState dictationState() const { return m_dictationState; }
    Q_INVOKABLE void installLocalLLM();
    Q_INVOKABLE void removeLocalLLM();
    Q_INVOKABLE void installDictation();
    Q_INVOKABLE void removeDictation();

    // Shortcuts.
    void loadHotkeys();
    [[nodiscard]] SettingsHotkeys::Hotkeys hotkeyPairs() const { return m_hotkeys; }
    [[nodiscard]] QMap<QString, QString> commandChars() const { return m_commandChars; }
    [[nodiscard]] QVariantList hotkeys() const;
    [[nodiscard]] QVariantList commandShortcutRows() const;
    [[nodiscard]] QString hotkeyError() const { return m_hotkeyError; }
    /// A recorder committed a hot key for slot 0 (open), 1 (resume), 2 (zuz) or 3 (screen text).
    Q_INVOKABLE void commitHotkey(int slot, quint32 code, quint32 modifiers);
    Q_INVOKABLE void saveCommandShortcut(const QString &letter, const QString &commandRawValue);
    void saveCommandShortcut(const QString &letter, CommandShortcut command);

Q_SIGNALS:
    void sectionChanged();
    void searchQueryChanged();
    void searchFocusedChanged();
    void paneChanged();
    void highlightedCardChanged();
    void scrollTargetChanged();
    void integrationServiceTargetChanged();
    /// Scroll the content to its top, at once.
    void scrollToTopRequested();
    /// Scroll the card's top (raw value) to the top edge, animated 0.3 s.
    void scrollToCardRequested(const QString &card);
    /// Scroll the service row ("integration-github", "integration-slack") to the top edge.
    void scrollToAnchorRequested(const QString &anchor);
    /// The search field takes the keyboard focus.
    void searchFieldFocusRequested();
    void accountChanged();
    void preferencesChanged();
    void choosersChanged();
    void dataStateChanged();
    void providerKeysChanged();
    void integrationsChanged();
    void onDeviceModelsChanged();
    void hotkeysChanged();
    void notionPagesChanged();

private:
    struct KeyField {
        QString text;
        bool visible = false;
        KeyFieldStatus status;
        bool teamKey = false;
    };

    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] Clock &clock() const;
    [[nodiscard]] AuthManager &auth() const;
    [[nodiscard]] EventBus &bus() const;
    [[nodiscard]] static int providerIndex(AIProvider provider);
    void setSection(SettingsSection section);
    void setHighlightedCard(std::optional<SettingsCard> card);
    void setScrollTarget(std::optional<SettingsCard> card);
    void setIntegrationServiceTarget(const QString &anchor);
    void endSearch(bool dropFocus);
    /// Runs `work` on the main thread after `ms` on the view's clock.
    void after(int ms, std::function<void()> work);
    void start(std::function<QCoro::Task<void>()> body);
    QCoro::Task<void> verifyStoredKey(AIProvider provider);
    void setDataState(std::function<void()> change);

    Services m_services;
    SettingsSection m_section = SettingsSection::account;
    QString m_searchQuery;
    bool m_searchFocused = false;
    std::optional<SettingsCard> m_scrollTarget;
    std::optional<SettingsCard> m_highlightedCard;
    int m_scrollToTopRequest = 0;
    QString m_integrationServiceTarget;

    std::array<KeyField, 5> m_keys;
    QString m_githubToken;
    GitHubConnection *m_github = nullptr;
    LinearConnection *m_linear = nullptr;
    /// The Linear organization the integrations row last showed.
    QString m_linearShown;
    QString m_googleAccountEmail;
    QList<NotionSearchResult> m_notionPages;
    std::stop_source m_notionPagesStop;
    MemoryCard *m_memoryCard = nullptr;
    UsageMeasurementCard *m_usageCard = nullptr;
    TeamCard *m_teamCard = nullptr;
    FeedbackCard *m_feedbackCard = nullptr;
    /// Made on first use: the clipboard history it watches is only started by the application.
    mutable DesktopFeatureCards *m_desktopCards = nullptr;
    /// Made on first use, over the composer's shared stores.
    mutable LauncherCards *m_launcherCards = nullptr;
    mutable PreferenceCards *m_preferenceCards = nullptr;
    mutable YourStyleCard *m_yourStyle = nullptr;

    bool m_showDeleteAllConfirm = false;
    bool m_isDeletingAll = false;
    QString m_deleteAllFailure;
    bool m_showDeleteAccountConfirm = false;
    bool m_isDeletingAccount = false;
    QString m_deleteAccountFailure;

    InstallState m_llmState;
    InstallState m_dictationState;

    SettingsHotkeys::Hotkeys m_hotkeys;
    QMap<QString, QString> m_commandChars;
    QString m_hotkeyError;

    /// Shared with the tasks, which check it before touching the view after a suspension.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};

// The settings window's cards: provider keys, integrations, on-device models, shortcuts and the
// deletion of local data and of the account.
#include "settings/ui/SettingsView.h"
#include "vault/ObsidianVault.h"

#include "integrations/github/GitHubConnection.h"
#include "integrations/github/GitHubOAuth.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/BackgroundJobs.h"
#include "models/local/LocalLLM.h"
#include "settings/LocalDataWipe.h"
#include "settings/cards/MemoryCard.h"
#include "settings/SettingsTexts.h"
#include "settings/ShortcutDisplay.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

struct ProviderCardRow {
    const char16_t *label;
    const char16_t *placeholder;
    const char16_t *help;
};

// In the order of SettingsView::keyProviders.
const std::array<ProviderCardRow, 5> settingsProviderRows { {
    { u"Anthropic", u"sk-ant-\u2026", u"console.anthropic.com/settings/keys" },
    { u"OpenAI", u"sk-\u2026", u"platform.openai.com/api-keys" },
    { u"Perplexity", u"pplx-\u2026", u"Sonar models search the web \u2014 www.perplexity.ai/settings/api" },
    { u"Google Gemini", u"AIza\u2026", u"aistudio.google.com/app/apikey" },
    { u"DeepSeek", u"sk-\u2026", u"platform.deepseek.com/api_keys" },
} };

QString settingsKeyStatusName(SettingsView::KeyFieldStatus::Kind kind)
{
    switch (kind) {
    case SettingsView::KeyFieldStatus::Kind::idle:
        return u"idle"_s;
    case SettingsView::KeyFieldStatus::Kind::validating:
        return u"validating"_s;
    case SettingsView::KeyFieldStatus::Kind::valid:
        return u"valid"_s;
    case SettingsView::KeyFieldStatus::Kind::invalid:
        return u"invalid"_s;
    }
    return {};
}

QString settingsInstallStateName(SettingsView::InstallState::Kind kind)
{
    switch (kind) {
    case SettingsView::InstallState::Kind::idle:
        return u"idle"_s;
    case SettingsView::InstallState::Kind::installing:
        return u"installing"_s;
    case SettingsView::InstallState::Kind::failed:
        return u"failed"_s;
    }
    return {};
}

QString settingsUserKeyItem(AIProvider provider)
{
    return keychainName(provider).value_or(QString()) + u"-api-key"_s;
}

std::optional<CommandShortcut> settingsCommandFromRaw(const QString &raw)
{
    for (CommandShortcut command : SettingsHotkeys::commandOrder()) {
        if (CommandShortcuts::rawValue(command) == raw)
            return command;
    }
    return std::nullopt;
}

QString settingsErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"The download failed."_s;
    }
}

} // namespace

int SettingsView::providerIndex(AIProvider provider)
{
    for (std::size_t i = 0; i < keyProviders.size(); ++i) {
        if (keyProviders[i] == provider)
            return int(i);
    }
    return -1;
}

// Provider keys.

void SettingsView::loadStoredCredentials()
{
    for (AIProvider provider : keyProviders) {
        KeyField &field = m_keys[std::size_t(providerIndex(provider))];
        // A team key is only reported, known without reading it: it is never put into a field the
        // user can reveal or copy.
        field.teamKey = KeychainStore::isStored(KeychainStore::organizationKeyItem(*keychainName(provider)));
        const std::optional<QString> own = KeychainStore::readString(settingsUserKeyItem(provider));
        if (!own)
            continue;
        if (provider == AIProvider::anthropic && own->startsWith(u"sk-ant-YOUR"_s))
            continue;
        field.text = *own;
    }
    Q_EMIT providerKeysChanged();

    m_github->reload();
    if (const std::optional<QString> token = KeychainStore::readString(KeychainStore::githubTokenItem)) {
        m_githubToken = *token;
        if (GitHubOAuth::loginOf(settings()).isEmpty() && m_services.refreshGitHubLogin) {
            std::shared_ptr<bool> alive = m_alive;
            const QString tokenCopy = *token;
            start([this, alive, tokenCopy]() -> QCoro::Task<void> {
                const std::optional<QString> login = co_await m_services.refreshGitHubLogin(tokenCopy);
                if (*alive && login)
                    GitHubOAuth::keepLogin(settings(), *login);
            });
        }
    }
    if (const std::optional<QByteArray> data = KeychainStore::readData(KeychainStore::googleAccountItem)) {
        const QJsonDocument doc = QJsonDocument::fromJson(*data);
        const QString email = doc.object().value(u"email"_s).toString();
        if (doc.isObject() && !email.isEmpty())
            m_googleAccountEmail = email;
    }
    Q_EMIT integrationsChanged();
}

QVariantList SettingsView::providerKeys() const
{
    QVariantList list;
    for (std::size_t i = 0; i < keyProviders.size(); ++i) {
        const KeyField &field = m_keys[i];
        const ProviderCardRow &row = settingsProviderRows[i];
        const bool hasText = !field.text.trimmed().isEmpty();
        QString help = QString::fromUtf16(row.help);
        if (field.teamKey)
            help = SettingsTexts::teamKeyHelp();
        list.append(QVariantMap {
            { u"label"_s, QString::fromUtf16(row.label) },
            { u"text"_s, field.text },
            { u"visible"_s, field.visible },
            { u"status"_s, settingsKeyStatusName(field.status.kind) },
            { u"message"_s, field.status.message },
            { u"placeholder"_s, QString::fromUtf16(row.placeholder) },
            { u"help"_s, help },
            { u"teamKey"_s, field.teamKey },
            { u"canSave"_s, hasText && field.status.kind != KeyFieldStatus::Kind::validating },
            { u"canRemove"_s, hasText },
        });
    }
    return list;
}

QString SettingsView::providerText(AIProvider provider) const
{
    const int i = providerIndex(provider);
    return i < 0 ? QString() : m_keys[std::size_t(i)].text;
}

SettingsView::KeyFieldStatus SettingsView::providerStatus(AIProvider provider) const
{
    const int i = providerIndex(provider);
    return i < 0 ? KeyFieldStatus {} : m_keys[std::size_t(i)].status;
}

bool SettingsView::teamKeyInUse(AIProvider provider) const
{
    const int i = providerIndex(provider);
    return i >= 0 && m_keys[std::size_t(i)].teamKey;
}

void SettingsView::setProviderText(AIProvider provider, const QString &text)
{
    setProviderText(providerIndex(provider), text);
}

void SettingsView::setProviderText(int index, const QString &text)
{
    if (index < 0 || index >= int(keyProviders.size()) || m_keys[std::size_t(index)].text == text)
        return;
    m_keys[std::size_t(index)].text = text;
    Q_EMIT providerKeysChanged();
}

void SettingsView::toggleProviderVisible(int index)
{
    if (index < 0 || index >= int(keyProviders.size()))
        return;
    m_keys[std::size_t(index)].visible = !m_keys[std::size_t(index)].visible;
    Q_EMIT providerKeysChanged();
}

void SettingsView::saveProviderKey(int index)
{
    if (index >= 0 && index < int(keyProviders.size()))
        saveProviderKey(keyProviders[std::size_t(index)]);
}

void SettingsView::removeProviderKey(int index)
{
    if (index >= 0 && index < int(keyProviders.size()))
        removeProviderKey(keyProviders[std::size_t(index)]);
}

void SettingsView::saveProviderKey(AIProvider provider)
{
    KeyField &field = m_keys[std::size_t(providerIndex(provider))];
    const QString trimmed = field.text.trimmed();
    if (trimmed.isEmpty() || field.status.kind == KeyFieldStatus::Kind::validating)
        return;
    // A key the keyring refused must not be reported on: the check would test another key.
    if (!KeychainStore::save(trimmed.toUtf8(), settingsUserKeyItem(provider))) {
        field.status = { KeyFieldStatus::Kind::invalid, SettingsTexts::keySaveFailure() };
        Q_EMIT providerKeysChanged();
        return;
    }
    field.status = { KeyFieldStatus::Kind::validating, {} };
    Q_EMIT providerKeysChanged();
    start([this, provider]() { return verifyStoredKey(provider); });
}

QCoro::Task<void> SettingsView::verifyStoredKey(AIProvider provider)
{
    std::shared_ptr<bool> alive = m_alive;
    std::optional<QString> failure;
    if (m_services.verifyKey)
        failure = co_await m_services.verifyKey(provider);
    else
        failure = co_await verifyProviderKey(provider);
    if (!*alive)
        co_return;
    KeyField &field = m_keys[std::size_t(providerIndex(provider))];
    field.status = failure ? KeyFieldStatus { KeyFieldStatus::Kind::invalid, *failure }
                           : KeyFieldStatus { KeyFieldStatus::Kind::valid, {} };
    Q_EMIT providerKeysChanged();
}

void SettingsView::removeProviderKey(AIProvider provider)
{
    KeyField &field = m_keys[std::size_t(providerIndex(provider))];
    if (field.status.kind == KeyFieldStatus::Kind::validating)
        return;
    KeychainStore::deleteItem(settingsUserKeyItem(provider));
    field.text.clear();
    field.status = {};
    Q_EMIT providerKeysChanged();
}

// Integrations.

QVariantList SettingsView::integrationRows() const
{
    const QString login = GitHubOAuth::loginOf(settings());
    const std::optional<QString> slack = m_services.slackUserName ? m_services.slackUserName() : std::nullopt;
    const std::optional<QString> notion
        = m_services.notionIntegrationName ? m_services.notionIntegrationName() : std::nullopt;
    const std::optional<QString> notionWorkspace
        = m_services.notionWorkspaceName ? m_services.notionWorkspaceName() : std::nullopt;
    const std::optional<QString> linear
        = m_services.linearOrganizationName ? m_services.linearOrganizationName() : std::nullopt;
    const bool granola = m_services.granolaValidated && m_services.granolaValidated();
    const auto row = [](const QString &title, const QString &description, const QString &logo,
                         const QString &secondLogo, bool connected, const QString &status, const QString &anchor) {
        return QVariantMap { { u"title"_s, title }, { u"description"_s, description }, { u"logo"_s, logo },
            { u"secondLogo"_s, secondLogo }, { u"connected"_s, connected },
            { u"status"_s, connected ? status : u"Not connected"_s }, { u"anchor"_s, anchor } };
    };
    return {
        row(u"GitHub"_s, u"Open pull requests and issues with /pr"_s, u"GitHubLogo"_s, {}, !m_githubToken.isEmpty(),
            login.isEmpty() ? u"Connected"_s : u"@"_s + login, u"integration-github"_s),
        row(u"Gmail & Calendar"_s,
            u"Send email with @gmail and manage your schedule \u2014 mail search reads the mail on this computer"_s,
            u"GmailLogo"_s, u"GoogleCalendarLogo"_s, !m_googleAccountEmail.isEmpty(), m_googleAccountEmail, {}),
        row(u"Slack"_s, u"Search and read channels, and post messages you approve first"_s, u"SlackLogo"_s, {},
            slack.has_value(), u"@"_s + slack.value_or(QString()), u"integration-slack"_s),
        row(u"Notion"_s, u"Search and read pages, and save notes from /note straight into a page"_s, u"NotionLogo"_s,
            {}, notion.has_value(), notionWorkspace.value_or(u"Connected"_s), u"integration-notion"_s),
        row(u"Linear"_s, u"Search and read issues, and file issues, comments, and updates you approve first"_s,
            u"LinearLogo"_s, {}, linear.has_value(), linear.value_or(QString()), {}),
        row(u"Granola"_s, u"Connect your account to search and read meeting context"_s, u"GranolaLogo"_s, {}, granola,
            u"Connected"_s, u"integration-granola"_s),
    };
}

int SettingsView::connectedServiceCount() const
{
    int count = 0;
    for (const QVariant &row : integrationRows())
        count += row.toMap().value(u"connected"_s).toBool() ? 1 : 0;
    // The vault, connected in its own section of the page, is a connected service too.
    const bool vault = m_services.vaultLocation ? m_services.vaultLocation().has_value() : ObsidianVault::shared().isConnected();
    return count + (vault ? 1 : 0);
}

QString SettingsView::connectedServiceCountText() const
{
    return SettingsTexts::connectedServiceCount(connectedServiceCount());
}

QVariantList SettingsView::notionPagesValue() const
{
    QVariantList pages;
    for (const NotionSearchResult &page : m_notionPages)
        pages.append(QVariantMap { { u"id"_s, page.id }, { u"title"_s, page.title } });
    return pages;
}

QCoro::Task<void> SettingsView::loadNotionPages(std::stop_token stop)
{
    if (!m_services.notionIntegrationName || !m_services.notionIntegrationName() || !m_services.searchNotion)
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    const std::optional<QList<NotionSearchResult>> found = co_await m_services.searchNotion(QString(), 25);
    if (!*alive || stop.stop_requested())
        co_return;
    QList<NotionSearchResult> pages;
    for (const NotionSearchResult &result : found.value_or(QList<NotionSearchResult>())) {
        if (result.kind == u"page")
            pages.append(result);
    }
    if (pages == m_notionPages)
        co_return;
    m_notionPages = std::move(pages);
    Q_EMIT notionPagesChanged();
}

void SettingsView::integrationsCardShown()
{
    integrationsCardHidden();
    start([this, stop = m_notionPagesStop.get_token()] { return loadNotionPages(stop); });
}

void SettingsView::notionConnectionChanged()
{
    if (m_services.notionIntegrationName && m_services.notionIntegrationName()) {
        integrationsCardShown();
        return;
    }
    integrationsCardHidden();
    if (m_notionPages.isEmpty())
        return;
    m_notionPages.clear();
    Q_EMIT notionPagesChanged();
}

void SettingsView::integrationsCardHidden()
{
    m_notionPagesStop.request_stop();
    m_notionPagesStop = std::stop_source();
}

void SettingsView::refreshIntegrations()
{
    Q_EMIT integrationsChanged();
}

// On-device models.

QString SettingsView::tierOverride() const
{
    return settings().value(SettingsKeys::localLLMTier);
}

void SettingsView::setTierOverride(const QString &tier)
{
    if (tier == tierOverride())
        return;
    settings().setValue(SettingsKeys::localLLMTier, tier);
    Q_EMIT onDeviceModelsChanged();
}

QVariantMap SettingsView::onDeviceModels() const
{
    const double memory
        = m_services.physicalMemoryBytes > 0 ? m_services.physicalMemoryBytes : LocalLLMTiers::physicalMemoryBytes();
    const QString override = tierOverride();
    const LocalLLMTier effective = OnDeviceModels::effectiveTier(override, memory);
    const bool llmInstalled = settings().value(SettingsKeys::localLLMInstalled);
    const bool dictationInstalled = settings().value(SettingsKeys::localDictationInstalled);
    const auto describe = [](const InstallState &state, const QString &normal) {
        return state.kind == InstallState::Kind::failed ? state.message : normal;
    };
    QVariantList tiers { QVariantMap { { u"title"_s, u"Automatic"_s }, { u"value"_s, QString() } } };
    for (LocalLLMTier tier : LocalLLMTiers::all) {
        tiers.append(QVariantMap {
            { u"title"_s, LocalLLMTiers::displayName(tier) }, { u"value"_s, LocalLLMTiers::rawValue(tier) } });
    }
    return {
        { u"llmInstalled"_s, llmInstalled },
        { u"llmState"_s, settingsInstallStateName(m_llmState.kind) },
        { u"llmPercent"_s, OnDeviceModels::percentText(m_llmState.fraction) },
        { u"llmFraction"_s, m_llmState.fraction },
        { u"llmDescription"_s,
            describe(m_llmState,
                llmInstalled ? OnDeviceModels::llmInstalledText(effective) : OnDeviceModels::llmOfferText(effective)) },
        { u"dictationInstalled"_s, dictationInstalled },
        { u"dictationAvailable"_s,
            bool(m_services.installDictation) && (!m_services.dictationRuns || m_services.dictationRuns()) },
        { u"dictationState"_s, settingsInstallStateName(m_dictationState.kind) },
        { u"dictationPercent"_s, OnDeviceModels::percentText(m_dictationState.fraction) },
        { u"dictationFraction"_s, m_dictationState.fraction },
        { u"dictationDescription"_s,
            describe(m_dictationState,
                dictationInstalled ? OnDeviceModels::dictationInstalledText() : OnDeviceModels::dictationOfferText()) },
        { u"showsTierSection"_s, OnDeviceModels::showsTierSection(llmInstalled, override) },
        { u"effectiveTierName"_s, LocalLLMTiers::displayName(effective) },
        { u"tierNote"_s, OnDeviceModels::tierNote(override, memory) },
        { u"tiers"_s, tiers },
    };
}

void SettingsView::installLocalLLM()
{
    LocalLLM *model = m_services.localLLM ? m_services.localLLM : &LocalLLM::shared();
    m_llmState = { InstallState::Kind::installing, 0, {} };
    Q_EMIT onDeviceModelsChanged();
    std::shared_ptr<bool> alive = m_alive;
    QPointer<SettingsView> self = this;
    start([this, model, alive, self]() -> QCoro::Task<void> {
        LocalLLM::Progress progress = [self](double fraction) {
            QMetaObject::invokeMethod(qApp, [self, fraction] {
                if (self && self->m_llmState.kind == InstallState::Kind::installing) {
                    self->m_llmState.fraction = fraction;
                    Q_EMIT self->onDeviceModelsChanged();
                }
            });
        };
        std::exception_ptr failure;
        try {
            co_await model->install(std::move(progress));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive)
            co_return;
        m_llmState = failure ? InstallState { InstallState::Kind::failed, 0, settingsErrorText(failure) } : InstallState {};
        Q_EMIT onDeviceModelsChanged();
    });
}

void SettingsView::removeLocalLLM()
{
    LocalLLM *model = m_services.localLLM ? m_services.localLLM : &LocalLLM::shared();
    model->remove();
    Q_EMIT onDeviceModelsChanged();
}

void SettingsView::installDictation()
{
    if (!m_services.installDictation)
        return;
    m_dictationState = { InstallState::Kind::installing, 0, {} };
    Q_EMIT onDeviceModelsChanged();
    std::shared_ptr<bool> alive = m_alive;
    QPointer<SettingsView> self = this;
    start([this, alive, self]() -> QCoro::Task<void> {
        std::function<void(double)> progress = [self](double fraction) {
            QMetaObject::invokeMethod(qApp, [self, fraction] {
                if (self && self->m_dictationState.kind == InstallState::Kind::installing) {
                    self->m_dictationState.fraction = fraction;
                    Q_EMIT self->onDeviceModelsChanged();
                }
            });
        };
        std::exception_ptr failure;
        try {
            co_await m_services.installDictation(std::move(progress));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive)
            co_return;
        m_dictationState
            = failure ? InstallState { InstallState::Kind::failed, 0, settingsErrorText(failure) } : InstallState {};
        Q_EMIT onDeviceModelsChanged();
    });
}

void SettingsView::removeDictation()
{
    if (m_services.removeDictation)
        m_services.removeDictation();
    Q_EMIT onDeviceModelsChanged();
}

// Shortcuts.

void SettingsView::loadHotkeys()
{
    m_hotkeys = SettingsHotkeys::loadHotkeys(settings());
    m_commandChars = SettingsHotkeys::loadCommandShortcuts(settings());
    Q_EMIT hotkeysChanged();
}

QVariantList SettingsView::hotkeys() const
{
    const auto row = [](int slot, const QString &title, const QString &description,
                         const SettingsHotkeys::KeyPair &pair) {
        return QVariantMap { { u"slot"_s, slot }, { u"title"_s, title }, { u"description"_s, description },
            { u"code"_s, pair.code }, { u"modifiers"_s, pair.modifiers },
            { u"text"_s, ShortcutDisplay::shortcutText(pair.code, pair.modifiers) } };
    };
    return {
        row(0, u"New conversation"_s, u"Opens Quorvel with a fresh prompt"_s, m_hotkeys.open),
        row(1, u"Resume conversation"_s, u"Reopens your last conversation"_s, m_hotkeys.resume),
        row(2, u"Add page to Zuz Links"_s, u"Saves your current browser tab as a Zuz Link"_s, m_hotkeys.zuz),
        row(3, u"Copy text from screen"_s, u"Drag over any text on screen to copy it, even in images and videos"_s,
            m_hotkeys.screenText),
    };
}

QVariantList SettingsView::commandShortcutRows() const
{
    const auto texts = [](CommandShortcut command) -> std::pair<QString, QString> {
        switch (command) {
        case CommandShortcut::history:
            return { u"History"_s, u"Toggle recent conversations"_s };
        case CommandShortcut::pin:
            return { u"Pin window"_s, u"Keep the window on screen"_s };
        case CommandShortcut::settings:
            return { u"Settings"_s, u"Open Quorvel settings"_s };
        case CommandShortcut::attachment:
            return { u"Attach file"_s, u"Attach a PDF, Word, or text file"_s };
        case CommandShortcut::clipboard:
            return { u"Clipboard history"_s, u"Search and paste text you copied earlier"_s };
        }
        return {};
    };
    QVariantList rows;
    for (CommandShortcut command : SettingsHotkeys::commandOrder()) {
        const QString raw = CommandShortcuts::rawValue(command);
        const QString letter = m_commandChars.value(raw, CommandShortcuts::boundKey(command, settings()));
        const auto [title, description] = texts(command);
        rows.append(QVariantMap { { u"command"_s, raw }, { u"title"_s, title }, { u"description"_s, description },
            { u"letter"_s, letter }, { u"text"_s, ShortcutDisplay::commandLetterText(letter) } });
    }
    return rows;
}

void SettingsView::commitHotkey(int slot, quint32 code, quint32 modifiers)
{
    if (slot < 0 || slot > 3)
        return;
    bool taken = true;
    if (m_services.commitHotkey) {
        taken = m_services.commitHotkey(slot, code, modifiers);
    } else {
        static const std::array<std::pair<QString, QString>, 4> names { {
            { SettingsKeys::customHotkeyCode, SettingsKeys::customHotkeyModifiers },
            { SettingsKeys::resumeHotkeyCode.name, SettingsKeys::resumeHotkeyModifiers.name },
            { SettingsKeys::zuzHotkeyCode.name, SettingsKeys::zuzHotkeyModifiers.name },
            { SettingsKeys::screenTextHotkeyCode.name, SettingsKeys::screenTextHotkeyModifiers.name },
        } };
        settings().setStoredValue(names[std::size_t(slot)].first, qint64(code));
        settings().setStoredValue(names[std::size_t(slot)].second, qint64(modifiers));
    }
    // A failed registration is not rolled back: the row shows the new combination, which the
    // manager tries again at the next launch.
    m_hotkeyError = taken ? QString()
                          : u"That shortcut couldn't be registered — it may be reserved or already in use. Try another."_s;
    loadHotkeys();
}

void SettingsView::saveCommandShortcut(const QString &letter, const QString &commandRawValue)
{
    if (const std::optional<CommandShortcut> command = settingsCommandFromRaw(commandRawValue))
        saveCommandShortcut(letter, *command);
}

void SettingsView::saveCommandShortcut(const QString &letter, CommandShortcut command)
{
    SettingsHotkeys::saveCommandShortcut(letter, command, settings(), m_services.commandLetterWriter);
    m_commandChars = SettingsHotkeys::loadCommandShortcuts(settings());
    Q_EMIT hotkeysChanged();
}

// Data and account.

void SettingsView::setDataState(std::function<void()> change)
{
    change();
    Q_EMIT dataStateChanged();
}

void SettingsView::setShowDeleteAllConfirm(bool show)
{
    if (show != m_showDeleteAllConfirm)
        setDataState([&] { m_showDeleteAllConfirm = show; });
}

void SettingsView::setShowDeleteAccountConfirm(bool show)
{
    if (show != m_showDeleteAccountConfirm)
        setDataState([&] { m_showDeleteAccountConfirm = show; });
}

void SettingsView::deleteEverything()
{
    setShowDeleteAllConfirm(false);
    if (m_isDeletingAll)
        return;
    start([this] { return deleteEverythingFlow(); });
}

void SettingsView::deleteAccount()
{
    setShowDeleteAccountConfirm(false);
    if (m_isDeletingAccount || m_isDeletingAll)
        return;
    start([this] { return deleteAccountFlow(); });
}

QCoro::Task<bool> SettingsView::deleteAllLocalData()
{
    std::shared_ptr<bool> alive = m_alive;
    LocalDataWipe &wipe = m_services.wipe ? *m_services.wipe : LocalDataWipe::shared();
    const bool reached = co_await wipe.run();
    if (*alive) {
        m_memoryCard->clearShown();
        for (KeyField &field : m_keys) {
            field.text.clear();
            field.status = {};
            field.teamKey = false;
        }
        m_githubToken.clear();
        m_github->reload();
        m_googleAccountEmail.clear();
        GitHubOAuth::keepLogin(settings(), QString());
        Q_EMIT providerKeysChanged();
        Q_EMIT integrationsChanged();
    }
    co_return reached;
}

QCoro::Task<void> SettingsView::deleteEverythingFlow()
{
    std::shared_ptr<bool> alive = m_alive;
    EventBus *bus = &this->bus();
    setDataState([this] {
        m_isDeletingAll = true;
        m_deleteAllFailure.clear();
    });
    const bool reached = co_await deleteAllLocalData();
    if (*alive)
        setDataState([this] { m_isDeletingAll = false; });
    if (reached) {
        bus->post(EventNames::signOutRequested);
    } else if (*alive) {
        setDataState([this] { m_deleteAllFailure = SettingsTexts::wipePartialFailure(); });
    }
}

QCoro::Task<void> SettingsView::deleteAccountFlow()
{
    std::shared_ptr<bool> alive = m_alive;
    EventBus *bus = &this->bus();
    setDataState([this] {
        m_isDeletingAccount = true;
        m_deleteAccountFailure.clear();
    });
    std::optional<QString> failure;
    if (m_services.deleteAccount)
        failure = co_await m_services.deleteAccount();
    else
        failure = co_await auth().deleteAccount();
    if (!*alive)
        co_return;
    if (failure) {
        setDataState([&] {
            m_deleteAccountFailure = *failure;
            m_isDeletingAccount = false;
        });
        co_return;
    }
    co_await deleteAllLocalData();
    if (*alive)
        setDataState([this] { m_isDeletingAccount = false; });
    bus->post(EventNames::signOutRequested);
}

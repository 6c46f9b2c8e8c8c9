// The searches search_context runs on this computer: memory, the vault, the local mail store, and
// a connected Linear workspace or Notion integration. Slack joins through its own search port.
#pragma once

#include "conversation/ContextSearch.h"

#include "integrations/google/GoogleMailLogic.h"

#include <functional>

class CloudKitManager;
class LocalMailService;
class ObsidianVault;
class VaultRecall;

namespace ContextSearchHits {
/// "id <message id>", the subject or "(no subject)", sender · date, the snippet.
[[nodiscard]] ContextSearchLogic::Hit contextHit(const GoogleMailLogic::MailMessage &message);
} // namespace ContextSearchHits

/// @brief The sources of this desktop.
class DesktopContextSourceSearcher : public ContextSourceSearcher {
public:
    struct Ports {
        CloudKitManager *memory = nullptr;
        VaultRecall *recall = nullptr;
        ObsidianVault *vault = nullptr;
        /// The local mail service; none: mail is never readable.
        std::function<LocalMailService *()> mail;
        /// Whether Slack is connected, and its search; unset: Slack is not connected.
        std::function<bool()> slackConnected;
        std::function<QCoro::Task<ContextSourceSearch>(QString query, std::stop_token stop)> searchSlack;
    };
    explicit DesktopContextSourceSearcher(Ports ports);

    [[nodiscard]] PromptParts::Connections connections() const override;
    QCoro::Task<ContextSourceSearch> search(
        ContextSearchLogic::Source source, QString query, bool mayReadMail, std::stop_token stop) override;

    /// Over the shared memory, vault and the current user's mail.
    [[nodiscard]] static DesktopContextSourceSearcher &shared();
    /// Slack's connection test and search (the composition root sets them).
    void setSlackSearch(std::function<bool()> connected,
        std::function<QCoro::Task<ContextSourceSearch>(QString, std::stop_token)> search)
    {
        m_ports.slackConnected = std::move(connected);
        m_ports.searchSlack = std::move(search);
    }

private:
    QCoro::Task<ContextSourceSearch> searchMail(QString query, bool mayReadMail, std::stop_token stop);

    Ports m_ports;
};

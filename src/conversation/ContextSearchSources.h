// The searches search_context runs on this computer: memory, the vault and the local mail store;
// a service (Linear, Slack, Notion) joins with its own search, which its registration sets.
#pragma once

#include "conversation/ContextSearch.h"

#include "platform/mail/MailText.h"

#include <functional>
#include <map>

class CloudKitManager;
class LocalMailService;
class ObsidianVault;
class VaultRecall;

namespace ContextSearchHits {
/// "id <message id>", the subject or "(no subject)", sender · date, the snippet.
[[nodiscard]] ContextSearchLogic::Hit contextHit(const MailText::MailMessage &message);
} // namespace ContextSearchHits

/// @brief The sources of this desktop.
class DesktopContextSourceSearcher : public ContextSourceSearcher {
public:
    /// @brief A service's search: whether it is connected, and its search of the query.
    struct ServiceSearch {
        std::function<bool()> connected;
        std::function<QCoro::Task<ContextSourceSearch>(QString query, std::stop_token stop)> search;
    };
    struct Ports {
        CloudKitManager *memory = nullptr;
        VaultRecall *recall = nullptr;
        ObsidianVault *vault = nullptr;
        /// The local mail service; none: mail is never readable.
        std::function<LocalMailService *()> mail;
    };
    explicit DesktopContextSourceSearcher(Ports ports);

    [[nodiscard]] PromptParts::Connections connections() const override;
    QCoro::Task<ContextSourceSearch> search(
        ContextSearchLogic::Source source, QString query, bool mayReadMail, std::stop_token stop) override;

    /// Over the shared memory, vault and the current user's mail.
    [[nodiscard]] static DesktopContextSourceSearcher &shared();
    /// A service's connection test and search (each service's registration sets its own); a source
    /// without one is not connected. Memory, the vault and mail are not services.
    void setServiceSearch(ContextSearchLogic::Source source, ServiceSearch search);
    [[nodiscard]] bool hasServiceSearch(ContextSearchLogic::Source source) const
    {
        return m_services.contains(source);
    }

private:
    QCoro::Task<ContextSourceSearch> searchMail(QString query, bool mayReadMail, std::stop_token stop);
    [[nodiscard]] const ServiceSearch *connectedService(ContextSearchLogic::Source source) const;

    Ports m_ports;
    std::map<ContextSearchLogic::Source, ServiceSearch> m_services;
};

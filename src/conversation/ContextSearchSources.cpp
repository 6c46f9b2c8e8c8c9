/*
 * Runs a query against one source per call and turns what that source answers into the common hit
 * form, so that the sources can be ranked together. search() branches on the source: memory and
 * the vault are asked through their ports, mail goes through searchMail() with its permission
 * check, and services go through the functions stored by setServiceSearch(). An exception from a
 * mail or service search becomes a failure outcome. connections() and search() share
 * connectedService(), so both judge a service by the same test.
 */
#include "conversation/ContextSearchSources.h"

#include "base/text/Graphemes.h"
#include "platform/mail/LocalMailQuery.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/mail/LocalMailService.h"
#include "platform/mail/LocalMailStoreError.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;
using ContextSearchLogic::Source;

namespace {

// Fills in the result alone; the caller adds the items or citations that its source has.
ContextSourceSearch answered(Source source, QList<ContextSearchLogic::Hit> hits)
{
    ContextSourceSearch found;
    found.result = { source, ContextSearchLogic::Hits { std::move(hits) } };
    return found;
}

// QString::first() counts UTF-16 units, so the count n is turned into an offset first; a plain
// first(n) could cut a surrogate pair in two.
QString graphemeHead(const QString &text, qsizetype n)
{
    return text.first(Graphemes::offsetAfter(text, n));
}

} // namespace

namespace ContextSearchHits {

// A message with neither sender nor date gets an empty detail text, not an absent one.
ContextSearchLogic::Hit contextHit(const MailText::MailMessage &message)
{
    QStringList detail;
    if (!message.from.isEmpty())
        detail.append(message.from);
    if (!message.date.isEmpty())
        detail.append(message.date);
    return { Source::mail, u"id "_s + message.id, message.subject.isEmpty() ? u"(no subject)"_s : message.subject,
        detail.join(u" · "_s), message.snippet };
}

} // namespace ContextSearchHits

DesktopContextSourceSearcher::DesktopContextSourceSearcher(Ports ports)
    : m_ports(std::move(ports))
{
}

DesktopContextSourceSearcher &DesktopContextSourceSearcher::shared()
{
    // Built at the first call. Mail is passed as a function, so its service is asked for at each
    // use and not when the searcher is built.
    static DesktopContextSourceSearcher searcher(Ports {
        &CloudKitManager::shared(),
        &VaultRecall::shared(),
        &ObsidianVault::shared(),
        [] { return &LocalMailService::shared(); },
    });
    return searcher;
}

void DesktopContextSourceSearcher::setServiceSearch(Source source, ServiceSearch search)
{
    // A second registration for the same source replaces the first.
    m_services.insert_or_assign(source, std::move(search));
}

// Null stands for each way of not being connected: no registration, a missing function, or a
// connection test that says no. The test runs at every call, so the answer follows the service's
// present state. The pointer leads into m_services.
const DesktopContextSourceSearcher::ServiceSearch *DesktopContextSourceSearcher::connectedService(Source source) const
{
    const auto found = m_services.find(source);
    if (found == m_services.end() || !found->second.search || !found->second.connected || !found->second.connected())
        return nullptr;
    return &found->second;
}

PromptParts::Connections DesktopContextSourceSearcher::connections() const
{
    PromptParts::Connections connections;
    // A missing port counts as not connected.
    connections.vaultConnected = m_ports.vault && m_ports.vault->isConnected();
    connections.linearHasOrganization = connectedService(Source::linear) != nullptr;
    LocalMailService *mail = m_ports.mail ? m_ports.mail() : nullptr;
    connections.localMailReadable
        = mail && mail->availability().kind == LocalMailStore::Availability::Kind::ready;
    connections.slackHasUser = connectedService(Source::slack) != nullptr;
    connections.notionHasIntegration = connectedService(Source::notion) != nullptr;
    return connections;
}

QCoro::Task<ContextSourceSearch> DesktopContextSourceSearcher::search(
    Source source, QString query, bool mayReadMail, std::stop_token stop)
{
    switch (source) {
    case Source::memory: {
        QList<ContextSearchLogic::Hit> hits;
        QList<TurnContext::Item> items;
        if (QPointer<CloudKitManager> memory = m_ports.memory) {
            auto searching = memory->searchMemories(query, int(ContextSearchLogic::hitsPerSource));
            const MemorySearchOutcome outcome = co_await searching;
            for (const MemorySearchHit &hit : outcome.hits) {
                // The same memory text is cut twice: to 200 for the hit's title and to 140 for the
                // item's.
                hits.append({ Source::memory, u"key "_s + hit.key, graphemeHead(hit.text, 200), {}, {} });
                TurnContext::Item item;
                item.id = hit.key;
                item.title = graphemeHead(hit.text, 140);
                items.append(item);
            }
        }
        // Without a memory port this is an empty list of hits, not a failure. The vault branch
        // does the same without its recall port.
        ContextSourceSearch found = answered(source, hits);
        found.items = items;
        co_return found;
    }
    case Source::vault: {
        QList<VaultHit> vaultHits;
        if (m_ports.recall) {
            auto searching = m_ports.recall->searchVault(query, std::nullopt);
            vaultHits = co_await searching;
        }
        QList<ContextSearchLogic::Hit> hits;
        for (const VaultHit &hit : std::as_const(vaultHits)) {
            // The headings lead down to the chunk: a note "Plan" with the headings "Budget" and
            // "Travel" gives "Plan > Budget > Travel".
            const QStringList title = QStringList { hit.chunk.title } + hit.chunk.headingPath;
            hits.append({ Source::vault, u"path "_s + hit.chunk.path, title.join(u" > "_s), {}, hit.chunk.text });
        }
        ContextSourceSearch found = answered(source, hits);
        found.citations = VaultRecallOutcome::citationsOf(vaultHits);
        co_return found;
    }
    case Source::mail: {
        ContextSourceSearch found;
        auto searching = searchMail(query, mayReadMail, stop);
        found = co_await searching;
        co_return found;
    }
    case Source::linear:
    case Source::slack:
    case Source::notion:
        if (const ServiceSearch *service = connectedService(source)) {
            // An exception from the service's function or from its task ends here as this source's
            // failure, so it does not reach the caller.
            try {
                auto searching = service->search(query, stop);
                ContextSourceSearch found = co_await searching;
                co_return found;
            } catch (const std::exception &error) {
                co_return ContextSearch::failure(source, QString::fromUtf8(error.what()), stop);
            }
        }
        break;
    }
    // Reached by a service source for which connectedService() gave null.
    co_return ContextSearch::failure(source, ContextSearchLogic::label(source) + u" is not connected."_s, stop);
}

QCoro::Task<ContextSourceSearch> DesktopContextSourceSearcher::searchMail(
    QString query, bool mayReadMail, std::stop_token stop)
{
    ContextSourceSearch found;
    found.result.source = Source::mail;
    // The permission comes first: without it the mail service is not even asked for, and the
    // outcome is a skip, not a failure.
    if (!mayReadMail) {
        found.result.outcome = ContextSearchLogic::Skipped { u"not allowed for this model"_s };
        co_return found;
    }
    LocalMailService *mail = m_ports.mail ? m_ports.mail() : nullptr;
    const LocalMailStore::Availability availability
        = mail ? mail->availability() : LocalMailStore::Availability::notConfigured();
    // Denied access keeps its own message; every other state that is not ready is reported as no
    // store.
    if (availability.kind != LocalMailStore::Availability::Kind::ready) {
        const LocalMailStore::StoreError error = availability.kind == LocalMailStore::Availability::Kind::accessDenied
            ? LocalMailStore::StoreError::accessDenied()
            : LocalMailStore::StoreError::noStore();
        found.result.outcome = ContextSearchLogic::Failed { QString::fromUtf8(error.what()) };
        co_return found;
    }
    try {
        // Free text reaches the store's SQL only as bound parameters.
        auto searching = mail->search(LocalMailStore::parseQuery(
            query, int(ContextSearchLogic::hitsPerSource), QDateTime::currentDateTimeUtc()));
        const LocalMailStore::SearchResult result = co_await searching;
        QList<ContextSearchLogic::Hit> hits;
        for (const MailText::MailMessage &message : result.messages) {
            hits.append(ContextSearchHits::contextHit(message));
            found.items.append(TurnContext::Item::fromMailMessage(message));
        }
        found.result.outcome = ContextSearchLogic::Hits { hits };
        // A body scan that was cut short still gives its hits, but marks them as possibly not all.
        found.incomplete = result.bodyScanTruncated;
    } catch (const std::exception &error) {
        // Replaces the whole answer, so items appended before the exception do not stay beside a
        // failure.
        found = ContextSearch::failure(Source::mail, QString::fromUtf8(error.what()), stop);
    }
    co_return found;
}

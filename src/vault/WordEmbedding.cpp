/*
 * Keeps one word-vector table for the whole process and loads it from the installed provider when
 * it is first asked for.
 */
#include "vault/WordEmbedding.h"

#include "vault/VaultLogging.h"

#include <mutex>

WordEmbedding::~WordEmbedding() = default;

namespace WordEmbeddings {

namespace {

struct Slot {
    std::mutex mutex;
    Provider provider;
    bool loaded = false;
    std::shared_ptr<const WordEmbedding> table;
};

Slot &slot()
{
    static Slot s;
    return s;
}

} // namespace

void setProvider(Provider provider)
{
    Slot &s = slot();
    const std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
    s.loaded = false;
    s.table.reset();
}

std::shared_ptr<const WordEmbedding> current()
{
    Slot &s = slot();
    const std::lock_guard lock(s.mutex);
    if (!s.loaded) {
        // Set before the provider runs, so a missing table is neither sought nor logged again
        // until setProvider resets it.
        s.loaded = true;
        // Runs under the lock, so a provider must not call current or setProvider.
        if (s.provider)
            s.table = s.provider();
        if (!s.table)
            qCInfo(lcVault, "No English word embedding available — vault recall stays lexical.");
    }
    return s.table;
}

} // namespace WordEmbeddings

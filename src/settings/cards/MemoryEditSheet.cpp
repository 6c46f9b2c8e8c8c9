/*
 * Edits a working copy of one memory's text and saves it in stages: compare with the original,
 * look for credentials, plan the change against the stored memories, then apply it. A refusal at
 * the middle stages sets the error and leaves the sheet open for another try. Once applying
 * begins, m_isSaving blocks typing, cancelling and a second requested save.
 */
#include "settings/cards/MemoryEditSheet.h"

#include "account/PrivacyRedactor.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"

#include <QPointer>

using namespace Qt::StringLiterals;

QString MemoryEditSheet::credentialRefusal()
{
    return u"That looks like it contains a password or key. Memories go out with every conversation, so "
           "credentials don't belong here."_s;
}

MemoryEditSheet::MemoryEditSheet(CloudKitManager &store, QString key, QString original, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_key(std::move(key))
    , m_original(std::move(original))
    , m_text(m_original)
{
}

MemoryEditSheet::~MemoryEditSheet()
{
    *m_alive = false;
}

void MemoryEditSheet::setText(const QString &text)
{
    if (m_isSaving || text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

bool MemoryEditSheet::canSave() const
{
    return !m_isSaving && !m_text.trimmed().isEmpty();
}

void MemoryEditSheet::requestSave()
{
    // The blank and already-saving tests live here and not in save(), so a direct caller of save()
    // has to make them itself.
    if (!canSave())
        return;
    m_tasks.track(TaskHandle::start([this](std::stop_token) { return save(); }));
}

void MemoryEditSheet::cancel()
{
    if (!m_isSaving)
        finish(false);
}

void MemoryEditSheet::finish(bool saved)
{
    // Later calls are dropped, so the presenter hears one outcome at most.
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(saved);
}

QCoro::Task<void> MemoryEditSheet::save()
{
    // An unchanged text closes the sheet before anything else is looked at.
    if (normalizedMemoryText(m_text) == normalizedMemoryText(m_original)) {
        // Reports unsaved, since the store was not touched and the presenter has nothing to
        // reload.
        finish(false);
        co_return;
    }
    if (!m_text.isEmpty() && !PrivacyRedactor::credentialLabels(m_text).isEmpty()) {
        m_error = credentialRefusal();
        Q_EMIT changed();
        co_return;
    }
    // Prefers the memories already held by the store and reads the file only when there is no
    // cache.
    const CloudKitManager::Memories stored
        = m_store.memoriesCache() ? *m_store.memoriesCache() : CloudKitManager::loadMemoriesFile();
    MemoryLifecycleLogic::Plan plan = MemoryLifecycleLogic::planUpdate(m_key, m_text, stored);
    if (const auto *refusal = std::get_if<MemoryLifecycleLogic::ChangeError>(&plan)) {
        m_error = refusal->message();
        Q_EMIT changed();
        co_return;
    }
    // There is no wait between reading the stored memories and this line, so on the main thread no
    // other edit slips in between plan and lock.
    m_isSaving = true;
    Q_EMIT changed();
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store.applyChange(std::get<MemoryLifecycleLogic::Change>(std::move(plan)));
    if (*alive)
        finish(true);
}

#include "account/KeyringWait.h"

#include "platform/secrets/SecretServiceWatch.h"

#include <utility>

using namespace Qt::StringLiterals;

const QString KeyringWaitNotice::title = u"Changes not saved yet"_s;
const QString KeyringWaitNotice::sentence
    = u"Quorvel couldn't save some changes because the keyring is locked. Unlock it and they're saved then."_s;

KeyringWaitNotice &KeyringWaitNotice::shared()
{
    static auto *notice = new KeyringWaitNotice();
    return *notice;
}

void KeyringWaitNotice::report()
{
    if (std::exchange(m_reported, true))
        return;
    Q_EMIT savesHeldBack(title, sentence);
}

void KeyringWaitNotice::clear()
{
    m_reported = false;
}

KeyringWait::KeyringWait(Retry retry, QObject *parent)
    : QObject(parent)
    , m_retry(std::move(retry))
{
}

void KeyringWait::noteLoad(SealedFile::LoadResult result)
{
    m_loadWaits = result == SealedFile::LoadResult::waitingForKey;
    if (m_loadWaits)
        watch();
}

void KeyringWait::noteSave(SealedFile::SaveResult result)
{
    m_saveWaits = result == SealedFile::SaveResult::waitingForKey;
    if (m_saveWaits) {
        m_heldBack = true;
        KeyringWaitNotice::shared().report();
        watch();
    } else if (result == SealedFile::SaveResult::saved && std::exchange(m_heldBack, false)) {
        KeyringWaitNotice::shared().clear();
    }
}

void KeyringWait::noteHeldBack()
{
    if (!m_loadWaits)
        return;
    m_heldBack = true;
    KeyringWaitNotice::shared().report();
}

void KeyringWait::watch()
{
    if (std::exchange(m_watching, true))
        return;
    connect(&SecretServiceWatch::shared(), &SecretServiceWatch::changed, this, &KeyringWait::keyringChanged);
}

void KeyringWait::keyringChanged()
{
    if (m_loadWaits) {
        if (m_retry.reload)
            m_retry.reload();
    } else if (m_saveWaits) {
        if (m_retry.resave)
            m_retry.resave();
    }
}

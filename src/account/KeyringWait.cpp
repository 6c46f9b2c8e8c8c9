#include "account/KeyringWait.h"

#include "platform/secrets/SecretServiceWatch.h"

#include <utility>

using namespace Qt::StringLiterals;

const QString KeyringWaitNotice::title = u"Changes not saved yet"_s;
const QString KeyringWaitNotice::sentence = u"Quorvel couldn't save some changes because the keyring is locked. "
                                            u"Unlock it and they're saved then; if it is still locked when "
                                            u"Quorvel quits, Quorvel asks for it once more."_s;
const QString KeyringWaitNotice::lostTitle = u"Changes not kept"_s;

QString KeyringWaitNotice::lostSentence(const QStringList &what)
{
    QString list;
    for (qsizetype i = 0; i < what.size(); ++i) {
        if (i > 0)
            list += i + 1 == what.size() ? u" and "_s : u", "_s;
        list += what.at(i);
    }
    return u"The keyring stayed locked, so Quorvel couldn't keep your changes to "_s + list + u"."_s;
}

KeyringWaitNotice &KeyringWaitNotice::shared()
{
    static auto *notice = new KeyringWaitNotice();
    return *notice;
}

QStringList KeyringWaitNotice::heldBack() const
{
    QStringList what;
    for (const QPointer<KeyringWait> &holder : m_holders) {
        if (holder && !what.contains(holder->what()))
            what.append(holder->what());
    }
    return what;
}

void KeyringWaitNotice::retryAll()
{
    const QList<QPointer<KeyringWait>> holders = m_holders;
    for (const QPointer<KeyringWait> &holder : holders) {
        if (holder)
            holder->keyringChanged();
    }
}

void KeyringWaitNotice::hold(KeyringWait *wait)
{
    if (!m_holders.contains(wait))
        m_holders.append(wait);
    if (std::exchange(m_reported, true))
        return;
    Q_EMIT savesHeldBack(title, sentence);
}

void KeyringWaitNotice::release(KeyringWait *wait)
{
    m_holders.removeIf([wait](const QPointer<KeyringWait> &holder) { return !holder || holder == wait; });
    if (!m_holders.isEmpty())
        return;
    // The next locked stretch is told again.
    if (std::exchange(m_reported, false))
        Q_EMIT allWritten();
}

KeyringWait::KeyringWait(Retry retry, QObject *parent)
    : QObject(parent)
    , m_retry(std::move(retry))
{
}

KeyringWait::~KeyringWait()
{
    if (m_heldBack)
        KeyringWaitNotice::shared().release(this);
}

void KeyringWait::setHeldBack(bool held)
{
    if (std::exchange(m_heldBack, held) == held)
        return;
    if (held)
        KeyringWaitNotice::shared().hold(this);
    else
        KeyringWaitNotice::shared().release(this);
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
        setHeldBack(true);
        watch();
    } else if (result == SealedFile::SaveResult::saved) {
        setHeldBack(false);
    }
}

void KeyringWait::noteHeldBack()
{
    if (!m_loadWaits)
        return;
    setHeldBack(true);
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

/*
 * Holds the feedback form and runs its submission as a coroutine. send() checks canSend and starts
 * sendFeedback, which marks the card busy, awaits AuthManager and then records the outcome. The
 * text and title getters derive from that state, and one changed() signal covers them all.
 */
#include "settings/cards/FeedbackCard.h"

#include "account/AuthManager.h"

using namespace Qt::StringLiterals;

FeedbackCard::FeedbackCard(AuthManager *auth, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
{
}

// Clears the flag shared with a suspended sendFeedback before the members, including m_tasks, are
// destroyed.
FeedbackCard::~FeedbackCard()
{
    *m_alive = false;
}

AuthManager &FeedbackCard::auth() const
{
    return m_auth ? *m_auth : AuthManager::shared();
}

QString FeedbackCard::kind() const
{
    return m_issue ? u"issue"_s : u"feature"_s;
}

void FeedbackCard::setKind(const QString &raw)
{
    // Unknown names are ignored, so the kind stays as it was.
    if (raw != "issue"_L1 && raw != "feature"_L1)
        return;
    const bool issue = raw == "issue"_L1;
    // Choosing the current kind again returns here and so keeps the shown outcome.
    if (issue == m_issue)
        return;
    m_issue = issue;
    m_result.reset();
    Q_EMIT changed();
}

void FeedbackCard::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    Q_EMIT changed();
}

void FeedbackCard::setEmail(const QString &text)
{
    if (text == m_email)
        return;
    m_email = text;
    Q_EMIT changed();
}

bool FeedbackCard::canSend() const
{
    return !m_isSending && !m_message.trimmed().isEmpty();
}

QString FeedbackCard::resultName() const
{
    if (!m_result)
        return {};
    // Folds unavailable into "failed"; only resultText tells the two apart.
    return *m_result == Result::sent ? u"sent"_s : u"failed"_s;
}

QString FeedbackCard::resultText() const
{
    if (!m_result)
        return {};
    switch (*m_result) {
    case Result::sent:
        return u"Thanks \u2014 sent!"_s;
    case Result::unavailable:
        return u"Couldn't send: this build has nowhere to send feedback."_s;
    case Result::failed:
        break;
    }
    return u"Couldn't send. Check your connection and try again."_s;
}

QString FeedbackCard::placeholder() const
{
    return m_issue ? u"What went wrong? Steps to reproduce help a lot."_s : u"What would you like Quorvel to do?"_s;
}

QString FeedbackCard::sendTitle() const
{
    return m_isSending ? u"Sending\u2026"_s : u"Send"_s;
}

void FeedbackCard::send()
{
    // This is the only guard against blank or overlapping sends, since sendFeedback does not check
    // again.
    if (!canSend())
        return;
    m_tasks.track(TaskHandle::start([this](std::stop_token) { return sendFeedback(); }));
}

QCoro::Task<void> FeedbackCard::sendFeedback()
{
    m_isSending = true;
    m_result.reset();
    Q_EMIT changed();
    // A build without an account backend has no address to send to: say so, and keep the texts.
    if (!auth().isBackendConfigured()) {
        m_isSending = false;
        m_result = Result::unavailable;
        Q_EMIT changed();
        co_return;
    }
    const AuthManager::FeedbackKind kind = m_issue ? AuthManager::FeedbackKind::issue : AuthManager::FeedbackKind::feature;
    // The coroutine keeps its own reference to the flag, because m_alive goes away with the card.
    std::shared_ptr<bool> alive = m_alive;
    // An empty address is passed as an optional holding an empty string, not as an absent value.
    const bool sent = co_await auth().submitFeedback(kind, m_message, std::optional<QString>(m_email));
    // The card may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!*alive)
        co_return;
    m_isSending = false;
    m_result = sent ? Result::sent : Result::failed;
    if (sent) {
        m_message.clear();
        m_email.clear();
    }
    Q_EMIT changed();
}

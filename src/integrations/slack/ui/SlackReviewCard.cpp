/*
 * Mirrors the view model's Slack post state in an editable form and hands the user's edits and
 * decisions back to the post flow. Each slackPostFlowChanged runs follow, which fills the form
 * when the approval stage begins and drops it in the other states. While the form is shown, the
 * card's own members hold text and channel, and reportDraft passes changes on. A message that
 * isn't a reply also gets a channel list, loaded in the background.
 */
#include "integrations/slack/ui/SlackReviewCard.h"

#include "conversation/SpotlightViewModel.h"
#include "integrations/slack/SlackPostFlow.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

SlackReviewCard::SlackReviewCard(QObject *parent)
    : QObject(parent)
{
}

SlackReviewCard::~SlackReviewCard() = default;

SpotlightViewModel *SlackReviewCard::viewModel() const
{
    return m_viewModel;
}

void SlackReviewCard::setViewModel(SpotlightViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // The old model is detached first, so its later changes no longer reach follow. The form must
    // go too: follow fills a form only when none is shown, and would otherwise keep the old
    // model's draft.
    QObject::disconnect(m_connection);
    dropForm();
    m_viewModel = viewModel;
    if (m_viewModel)
        m_connection
            = connect(m_viewModel->reviewFlows(), &ReviewFlows::slackPostFlowChanged, this, &SlackReviewCard::follow);
    // Called directly because the new model may already hold a draft, for which no further signal
    // needs to come.
    follow();
}

const std::optional<SlackPostFlowState> &SlackReviewCard::state() const
{
    // The static empty value lets the method return a reference even without a view model.
    static const std::optional<SlackPostFlowState> none;
    return m_viewModel ? m_viewModel->reviewFlows()->slackPost().state() : none;
}

SlackPostFlow *SlackReviewCard::flow() const
{
    return m_viewModel ? &SlackPostFlow::of(*m_viewModel) : nullptr;
}

void SlackReviewCard::follow()
{
    const auto &current = state();
    if (current && current->stage == SlackPostFlowState::Stage::approval) {
        // The form is filled once per approval. Without this check a further signal in the same
        // stage would overwrite what the user has typed and start the channel load again.
        if (!m_formShown)
            showForm(current->subject);
    } else {
        dropForm();
    }
    Q_EMIT changed();
}

void SlackReviewCard::showForm(const SlackMessageDraft &draft)
{
    m_formShown = true;
    m_draft = draft;
    m_text = draft.text;
    m_channelID = draft.channelID;
    m_channelName = draft.channelDisplayName;
    m_channels.clear();
    m_loading = false;
    // A reply stays in the channel of its thread, and select refuses to change it, so it needs no
    // list.
    if (!SlackPostFlow::isReply(draft)) {
        m_loading = true;
        QPointer<SlackReviewCard> self(this);
        m_load = TaskHandle::start([self](std::stop_token) -> QCoro::Task<void> {
            // The card may be gone when the task starts. The lambda still has to return a task, so
            // it returns one that ends at once.
            if (!self)
                return []() -> QCoro::Task<void> { co_return; }();
            return self->loadChannels();
        });
    }
    Q_EMIT formChanged();
}

void SlackReviewCard::dropForm()
{
    if (!m_formShown)
        return;
    m_formShown = false;
    // Besides the handle being replaced here, loadChannels checks m_formShown after its wait, so
    // an answer that arrives while the form is closed changes nothing.
    m_load = TaskHandle();
    m_channels.clear();
    m_loading = false;
    Q_EMIT formChanged();
}

QCoro::Task<void> SlackReviewCard::loadChannels()
{
    QPointer<SlackReviewCard> self(this);
    // Stays unset when the load throws. m_channels is then left empty, and menuFallback changes
    // from the loading line to the failure line.
    std::optional<QList<SlackClient::Channel>> loaded;
    try {
        if (m_loader)
            loaded = co_await m_loader();
        else
            loaded = co_await SlackClient::listChannels(1000, true);
    } catch (...) {
        // Silent: the drafted channel stays chosen.
    }
    // The card can be destroyed during the wait, so self is tested before a member is touched.
    if (!self || !m_formShown)
        co_return;
    m_loading = false;
    if (loaded) {
        m_channels = *loaded;
        for (const SlackClient::Channel &channel : std::as_const(m_channels)) {
            if (channel.id == m_channelID) {
                // The list's name replaces the drafted one for the same id: a draft shown as
                // "#team" whose channel is listed as "team-news" becomes "#team-news", and the
                // flow is told. When the names agree, only the picker is refreshed.
                const QString corrected = u'#' + channel.name;
                if (corrected != m_channelName) {
                    m_channelName = corrected;
                    Q_EMIT formChanged();
                    reportDraft();
                    co_return;
                }
                break;
            }
        }
    }
    Q_EMIT formChanged();
}

QString SlackReviewCard::stage() const
{
    const auto &current = state();
    if (!current)
        return {};
    switch (current->stage) {
    case SlackPostFlowState::Stage::approval:
        return u"review"_s;
    case SlackPostFlowState::Stage::running:
        return u"posting"_s;
    case SlackPostFlowState::Stage::failed:
        return u"failed"_s;
    }
    return {};
}

bool SlackReviewCard::isReply() const
{
    // Asks the flow's state and not the form, so the titles stay right while posting and after a
    // failure, when no form is shown.
    const auto &current = state();
    return current && SlackPostFlow::isReply(current->subject);
}

QString SlackReviewCard::headerTitle() const
{
    const auto &current = state();
    if (!current)
        return {};
    if (current->stage == SlackPostFlowState::Stage::failed)
        return u"Couldn't post"_s;
    return isReply() ? u"Review before replying"_s : u"Review before posting"_s;
}

void SlackReviewCard::setText(const QString &text)
{
    // Setting the same text ends here, which stops a bound text field and formChanged from
    // triggering each other without end.
    if (!m_formShown || text == m_text)
        return;
    m_text = text;
    Q_EMIT formChanged();
    reportDraft();
}

QVariantList SlackReviewCard::channelItems() const
{
    QVariantList items;
    const auto item = [this](const SlackClient::Channel &channel) {
        QVariantMap map;
        map.insert(u"id"_s, channel.id);
        map.insert(u"label"_s, QString(u'#' + channel.name + (channel.isPrivate ? u" (private)"_s : QString())));
        map.insert(u"checked"_s, channel.id == m_channelID);
        return map;
    };
    // Two passes put the chosen channel on top and keep the loaded order for the rest: with a, b,
    // c loaded and c chosen, the picker shows c, a, b.
    for (const SlackClient::Channel &channel : m_channels)
        if (channel.id == m_channelID)
            items.append(item(channel));
    for (const SlackClient::Channel &channel : m_channels)
        if (channel.id != m_channelID)
            items.append(item(channel));
    return items;
}

QString SlackReviewCard::menuFallback() const
{
    return m_loading ? u"Loading your channels\u2026"_s : u"Couldn't list your channels"_s;
}

QString SlackReviewCard::message() const
{
    const auto &current = state();
    return current ? current->message : QString();
}

QString SlackReviewCard::progressTitle() const
{
    return isReply() ? u"Posting Slack reply\u2026"_s : u"Posting Slack message\u2026"_s;
}

SlackMessageDraft SlackReviewCard::currentDraft() const
{
    // The thread timestamp comes from the draft the form was opened with, since the form has no
    // way to edit it.
    return SlackMessageDraft { m_channelID, m_channelName, m_text, m_draft.threadTimestamp };
}

void SlackReviewCard::select(const QString &channelID)
{
    if (!m_formShown || SlackPostFlow::isReply(m_draft))
        return;
    for (const SlackClient::Channel &channel : std::as_const(m_channels)) {
        if (channel.id != channelID)
            continue;
        const QString name = u'#' + channel.name;
        // Both id and name must match to stop here, so choosing the current channel again can
        // still correct its name. An id that isn't in the loaded list falls through the loop and
        // changes nothing.
        if (channel.id == m_channelID && name == m_channelName)
            return;
        m_channelID = channel.id;
        m_channelName = name;
        Q_EMIT formChanged();
        reportDraft();
        return;
    }
}

// Runs after the members have changed. The text goes out untrimmed, so a space at the end of
// unfinished typing is kept; post does the trimming.
void SlackReviewCard::reportDraft()
{
    if (SlackPostFlow *owner = flow())
        owner->edit(currentDraft());
}

void SlackReviewCard::post()
{
    // canPost is tested here as well, because post can be invoked from QML whatever the button's
    // state; text of spaces alone is not approved.
    if (!m_formShown || !canPost())
        return;
    SlackMessageDraft draft = currentDraft();
    draft.text = draft.text.trimmed();
    if (SlackPostFlow *owner = flow())
        owner->approve(draft);
}

void SlackReviewCard::tryAgain()
{
    const auto &current = state();
    if (!current || current->stage != SlackPostFlowState::Stage::failed)
        return;
    // The form was dropped when posting began, so the draft comes from the failed state itself.
    if (SlackPostFlow *owner = flow())
        owner->approve(current->subject);
}

void SlackReviewCard::cancel()
{
    // The close runs on the next turn of the event loop, after the click that asked for it.
    QPointer<SlackPostFlow> owner(flow());
    QTimer::singleShot(0, this, [owner] {
        if (owner)
            owner->cancel();
    });
}

#include "SlackPreviews.h"

#include "conversation/SpotlightViewModel.h"
#include "integrations/slack/SlackConnection.h"
#include "integrations/slack/ui/SlackReviewCard.h"
#include "platform/ui/QmlEngineSetup.h"

using namespace Qt::StringLiterals;

namespace {

SlackMessageDraft sampleDraft(bool reply)
{
    return { u"C1"_s, u"#launch"_s, u"The release notes are up — please check the pricing section before noon."_s,
        reply ? std::optional<QString>(u"1712.0001"_s) : std::nullopt };
}

SamplePreview card(const QString &name, SlackPostFlowState state)
{
    return { name, QmlEngineSetup::screenUrl(u"SlackMessageReviewSheet.qml"_s), QSize(460, 420),
        [state](QObject *owner) {
            auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            auto *cardModel = new SlackReviewCard(owner);
            cardModel->setChannelLoader([]() -> QCoro::Task<QList<SlackClient::Channel>> {
                co_return QList<SlackClient::Channel> { { u"C1"_s, u"launch"_s, false, true, std::nullopt },
                    { u"C2"_s, u"design"_s, true, true, u"Reviews and crits"_s } };
            });
            cardModel->setViewModel(model);
            model->reviewFlows()->slackPost().set(state);
            return QVariantMap { { u"card"_s, QVariant::fromValue<QObject *>(cardModel) } };
        } };
}

SamplePreview section(const QString &name, bool tokenEntry)
{
    return { name, QmlEngineSetup::screenUrl(u"SettingsSlackSection.qml"_s), QSize(520, 180),
        [tokenEntry](QObject *owner) {
            ServiceConnection *connection = SlackConnection::make(owner);
            connection->setShowTokenEntry(tokenEntry);
            return QVariantMap { { u"connection"_s, QVariant::fromValue<QObject *>(connection) } };
        } };
}

} // namespace

QList<SamplePreview> slackPreviews()
{
    return {
        card(u"slack-card"_s, SlackPostFlowState::approval(sampleDraft(false))),
        card(u"slack-card-reply"_s, SlackPostFlowState::approval(sampleDraft(true))),
        card(u"slack-card-posting"_s, SlackPostFlowState::running(sampleDraft(false))),
        card(u"slack-card-failed"_s, SlackPostFlowState::failed(u"Slack is having trouble."_s, sampleDraft(true))),
        section(u"slack-section"_s, false),
        section(u"slack-section-token"_s, true),
    };
}

#include "LinearPreviews.h"

#include "integrations/linear/LinearConnection.h"
#include "integrations/linear/ui/LinearComposerModel.h"
#include "integrations/linear/ui/LinearReviewCard.h"
#include "platform/ui/QmlEngineSetup.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

LinearWriteDraft sampleDraft(LinearWriteDraft::Kind kind)
{
    LinearWriteDraft draft;
    draft.kind = kind;
    draft.title = u"Login fails after the password reset"_s;
    draft.body = kind == LinearWriteDraft::Kind::comment ? u"Reproduced on the latest build; logs attached."_s
                                                         : u"Users who reset their password see an error."_s;
    draft.teamID = u"t-eng"_s;
    draft.teamDisplayName = u"ENG · Engineering"_s;
    draft.issueID = u"i-42"_s;
    draft.issueDisplayName = u"ENG-42: Login fails"_s;
    draft.stateID = u"s-started"_s;
    draft.stateDisplayName = u"In Progress"_s;
    draft.priority = 2;
    draft.assigneeID = u"u-ada"_s;
    draft.assigneeDisplayName = u"Ada Lovelace"_s;
    draft.labels = QList<LinearWriteDraft::LabelRef> { { u"l-bug"_s, u"Bug"_s, u"#eb5757"_s } };
    draft.dueDate = u"2026-12-31"_s;
    draft.sourceURL = QUrl(u"https://example.com/thread/1"_s);
    return draft;
}

LinearClient::IssueOptions sampleOptions(const QString &teamID)
{
    LinearClient::IssueOptions o;
    o.viewerID = u"u-ada"_s;
    o.teams = { { u"t-eng"_s, u"ENG"_s, u"Engineering"_s, {} }, { u"t-des"_s, u"DES"_s, u"Design"_s, {} } };
    o.teamID = teamID;
    o.states = { { u"s-todo"_s, u"Todo"_s, u"unstarted"_s, 1, u"#e2e2e2"_s },
        { u"s-started"_s, u"In Progress"_s, u"started"_s, 2, u"#f2c94c"_s } };
    o.defaultStateID = u"s-todo"_s;
    o.members = { { u"u-ada"_s, u"Ada Lovelace"_s, u"ada"_s } };
    o.labels = { { u"l-bug"_s, u"Bug"_s, u"#eb5757"_s } };
    return o;
}

SamplePreview card(const QString &name, LinearFlowState flow)
{
    return { name, QmlEngineSetup::screenUrl(u"LinearIssueReviewSheet.qml"_s), QSize(460, 520),
        [flow](QObject *owner) {
            auto *model = new LinearReviewCard(LinearReviewCard::Actions {}, owner);
            model->setFlow(flow);
            return QVariantMap { { u"cardModel"_s, QVariant::fromValue<QObject *>(model) } };
        } };
}

SamplePreview section(const QString &name, bool offered, bool keyEntry)
{
    return { name, QmlEngineSetup::screenUrl(u"SettingsLinearSection.qml"_s), QSize(520, 180),
        [offered, keyEntry](QObject *owner) {
            LinearConnection::Dependencies deps;
            deps.signInConfigured = [offered] { return offered; };
            auto *connection = new LinearConnection(std::move(deps), owner);
            connection->setShowKeyEntry(keyEntry);
            return QVariantMap { { u"connection"_s, QVariant::fromValue<QObject *>(connection) } };
        } };
}

} // namespace

QList<SamplePreview> linearPreviews()
{
    using K = LinearWriteDraft::Kind;
    static bool failLoads = false;
    LinearComposerModel::Sources sources;
    sources.teams = [](std::stop_token) -> QCoro::Task<QList<LinearClient::Team>> {
        co_return sampleOptions(u"t-eng"_s).teams;
    };
    sources.options = [](QString teamID, std::stop_token) -> QCoro::Task<LinearClient::IssueOptions> {
        if (failLoads)
            throw std::runtime_error("offline");
        co_return sampleOptions(teamID);
    };
    LinearComposerModel::setSources(std::move(sources));
    SamplePreview failed = card(u"linear-composer-failed"_s, LinearFlowState::approval(sampleDraft(K::createIssue)));
    const auto made = failed.properties;
    failed.properties = [made](QObject *owner) {
        failLoads = true;
        return made(owner);
    };
    SamplePreview loaded = card(u"linear-composer"_s, LinearFlowState::approval(sampleDraft(K::createIssue)));
    const auto madeLoaded = loaded.properties;
    loaded.properties = [madeLoaded](QObject *owner) {
        failLoads = false;
        return madeLoaded(owner);
    };
    return {
        loaded,
        failed,
        card(u"linear-card-comment"_s, LinearFlowState::approval(sampleDraft(K::comment))),
        card(u"linear-card-update"_s, LinearFlowState::approval(sampleDraft(K::update))),
        card(u"linear-card-submitting"_s, LinearFlowState::running(sampleDraft(K::createIssue))),
        card(u"linear-card-failed"_s,
            LinearFlowState::failed(u"Linear didn't answer. Check your connection and try again."_s, sampleDraft(K::comment))),
        section(u"linear-section-sign-in"_s, true, false),
        section(u"linear-section-key"_s, true, true),
        section(u"linear-section-key-only"_s, false, false),
    };
}

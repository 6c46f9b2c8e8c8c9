// Renders every screen with sample state to PNG files at twice the point size, offscreen.
//
//   quorvel_previews [output-folder]     (default: "previews" in the current folder)
//
// Exits non-zero when a screen fails to build or renders blank.
#include "PreviewDesktop.h"
#include "account/ui/AuthViewModel.h"
#include "approvals/ActionLedgerViewModel.h"
#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"
#include "base/async/Clock.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ReviewFlows.h"
#include "knowledge/ui/BrainSettingsModel.h"
#include "conversation/StoredMessageText.h"
#include "panel/answer/AnswerButtons.h"
#include "panel/ui/AnswerView.h"
#include "panel/rows/AnswerRowsLogic.h"
#include "platform/ui/QmlEngineSetup.h"
#include "composer/stores/ZuzLinkStore.h"
#include "composer/ui/AddZuzLinkSheet.h"
#include "base/settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "OrganizerPreviews.h"
#include "PullRequestPreviews.h"
#include "LinearPreviews.h"
#include "SchedulePreviews.h"
#include "SlackPreviews.h"
#include "TodoDockPreviews.h"
#include "bubble/QuorvelBubbleViewState.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/BubbleWindows.h"
#include <QSet>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QML warnings (a failed binding, an unknown name) mean a screen is drawn wrong: they fail the run.
int qmlWarnings = 0;
// Holds the handler that main replaces. countQmlWarnings calls it without a null check, so
// installing the one and storing the other belong together.
QtMessageHandler previousHandler = nullptr;

// Tells QML warnings from others by the document URL in their text: a warning naming
// file:/…/KitGallery.qml counts, one from C++ code without such a URL does not. Messages of other
// severities are not counted either. Whatever the outcome, the message goes on to the earlier
// handler, so the console output stays complete.
void countQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && (message.contains(u"qrc:/"_s) || message.contains(u"file:/"_s))) {
        ++qmlWarnings;
    }
    previousHandler(type, context, message);
}

// One screen to render. The name becomes the PNG's file name, so two previews with the same name
// would overwrite each other's image. The size is in points; the saved image has twice as many
// pixels each way.
struct Preview {
    QString name;
    QUrl source;
    QSize size;
    // Builds the root item's initial properties. It is a function and not a ready map so that the
    // models come into being only when render reaches this preview. Objects made here take `owner`
    // as their parent, which frees them after the screen is gone. The map's keys have to be
    // properties that the QML root declares.
    std::function<QVariantMap(QObject *owner)> properties;
};

// Applies the account state first and then runs `typed`, so what the user would have entered lands
// on top of that state and is not overwritten by it. An empty `typed` is skipped. The model
// belongs to `owner`; callers must not delete it.
AuthViewModel *authModel(
    QObject *owner, const AuthViewModel::AccountState &state, const std::function<void(AuthViewModel &)> &typed = {})
{
    auto *model = new AuthViewModel(owner);
    model->setAccountState(state);
    if (typed) {
        typed(*model);
    }
    return model;
}

// The common starting point of the sign-in samples, returned by value so that each one can change
// its own copy. The unconfigured sample starts from a default AccountState instead.
AuthViewModel::AccountState configuredWithGoogle()
{
    AuthViewModel::AccountState state;
    state.backendConfigured = true;
    state.googleEnabled = true;
    return state;
}

/// The action row under answers, with Mail's field remembered; `copied` shows the confirmation.
Preview answerActions(PreviewDesktop &desktop, const QString &name, bool copied)
{
    // The lambda keeps a reference to `desktop` and runs only during rendering, so the desktop has
    // to outlive the whole preview list; main holds it until it returns. Both copy models share
    // its pasteboard and clock, but only the first is told to copy, which puts the confirmed and
    // the idle button in one image.
    return { name, QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/AnswerActionsPreview.qml"_s),
        QSize(640, 420), [&desktop, copied](QObject *owner) {
            auto *copy = new CopyButtonModel(u"Copy"_s, desktop.pasteboard(), desktop.clock, owner);
            if (copied) {
                copy->copy(u"answer"_s); // the manual clock never ends the confirmation
            }
            return QVariantMap {
                { u"copyModel"_s, QVariant::fromValue(copy) },
                { u"idleCopyModel"_s,
                    QVariant::fromValue(new CopyButtonModel(u"Copy"_s, desktop.pasteboard(), desktop.clock, owner)) },
                { u"insertModel"_s, QVariant::fromValue(new InsertButtonModel(desktop.inserter(), owner)) },
            };
        } };
}

/// The panel: an empty bar, a typed command with the palette open, the generating bars, each
/// notice under the bar, and a conversation of a few turns.
/// The memory change card for one change.
Preview memoryChange(const QString &name, const QVariantMap &change)
{
    // The keys in `change` follow its kind: the remember sample has only `newText`, the forget
    // sample only `oldText`, and the update sample both. The map is captured by value because the
    // caller's temporary is gone by the time the lambda runs.
    return { name, QmlEngineSetup::screenUrl(u"MemoryChangeSheet.qml"_s), QSize(520, 300),
        [change](QObject *) { return QVariantMap { { u"change"_s, change } }; } };
}

// The helpers below return functions that build a fresh SpotlightViewModel for each render, so no
// query or notice carries over from one model to the next. The heights start from the empty bar's
// 146 and add room for what appears with it: 146 + 1 + 58 gives 205 points, or 410 pixels in the
// image.
QList<Preview> panelPreviews()
{
    const auto local = [](const QString &file) {
        return QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/"_s + file);
    };
    // Two lambdas, one inside the other: the outer one takes the query while the list is being
    // built, the inner one makes the model at render time. The inner one copies `query`, since the
    // reference would be dead by then.
    const auto withQuery = [](const QString &query) {
        return [query](QObject *owner) {
            auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            model->setQuery(query);
            return QVariantMap { { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) } };
        };
    };
    // Like withQuery, but hands the new model to `setUp` for states that a query alone cannot
    // produce. `setUp` runs before the QML is created, so the first bindings already see the
    // finished state.
    const auto withState = [](std::function<void(SpotlightViewModel &)> setUp) {
        return [setUp](QObject *owner) {
            auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            setUp(*model);
            return QVariantMap { { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) } };
        };
    };
    // `autoModel` drives two settings in opposite directions: false gives a fixed model with web
    // search on, true gives automatic choice with web search off. The question is set last, so it
    // arrives with those choices already made.
    const auto freshQuestion = [](bool autoModel) {
        return [autoModel](SpotlightViewModel &model) {
            model.setAutoModelEnabled(autoModel);
            model.setSelectedModel(AIModel::deepseekV4Pro);
            model.setWebSearchEnabled(!autoModel);
            model.setQuery(u"What's the weather in Lisbon this weekend?"_s);
        };
    };
    return {
        { u"panel-empty"_s, local(u"PanelPreview.qml"_s), QSize(696, 146), withQuery(QString()) },
        { u"panel-notice-secret"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 58),
            withState([](SpotlightViewModel &model) {
                // The property is set by name, so the compiler does not check it. If the class
                // stopped declaring that name, Qt would quietly store a dynamic property instead
                // and the screen would lose its notice.
                model.setProperty("screenSecretWarning", screenSecretWarningText({ u"API key"_s }));
            }) },
        { u"panel-notice-recapture"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 40),
            withState([](SpotlightViewModel &model) { model.setScreenContextFailed(true); }) },
        { u"panel-notice-freshness"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 58),
            withState(freshQuestion(false)) },
        { u"panel-notice-freshness-auto"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 58),
            withState(freshQuestion(true)) },
        { u"panel-notice-intent"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 10 + 52),
            withState([](SpotlightViewModel &model) {
                DetectedIntent intent;
                intent.kind = DetectedIntent::Kind::email;
                intent.label = u"Follow up on this email"_s;
                intent.sourceApp = u"Thunderbird"_s;
                intent.actionTitle = u"Draft follow-up"_s;
                intent.systemImage = u"envelope"_s;
                intent.prompt = u"Draft a concise, professional follow-up reply to the email shown on my screen."_s;
                model.setDetectedIntent(intent);
            }) },
        { u"panel-progress-note"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 56),
            withState([](SpotlightViewModel &model) { model.reviewFlows()->note().set(NoteFlowState::drafting()); }) },
        { u"panel-progress-calendar"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 56),
            withState([](SpotlightViewModel &model) {
                model.reviewFlows()->calendarDelete().set(CalendarDeleteFlowState::running({}));
            }) },
        { u"panel-suggestions"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 372), withQuery(u"/re"_s) },
        { u"panel-mentions"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 220), withQuery(u"ask @s"_s) },
        { u"panel-reasoning"_s, local(u"PanelPreview.qml"_s), QSize(696, 146 + 1 + 372),
            withQuery(u"/reasoning "_s) },
        { u"panel-composer-chips"_s, local(u"ComposerControlsPreview.qml"_s), QSize(696, 146),
            withQuery(u"ask @gmail @slack @todos @notion about the launch"_s) },
        { u"panel-command-chip"_s, local(u"ComposerControlsPreview.qml"_s), QSize(696, 146),
            withQuery(u"/gmail reply to Ana"_s) },
        { u"panel-expanded-composer"_s, local(u"ComposerControlsPreview.qml"_s), QSize(860, 620),
            [](QObject *owner) {
                auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
                // Roles are given message by message and alternate, starting with the user. The
                // restored turns go in before the query, which then stands as the unsent draft
                // below the conversation.
                model->restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Plan the launch email"_s),
                    AnthropicClient::Message::plain(u"assistant"_s, u"Here is a first plan for the email."_s) });
                model->setQuery(u"Write a longer request here,\nover several lines."_s);
                // Unlike the two chip samples that use the same QML file, this one also passes
                // `opens`, which asks for the expanded composer.
                return QVariantMap { { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) },
                    { u"opens"_s, u"expanded"_s } };
            } },
        { u"panel-generating"_s, local(u"PanelGeneratingPreview.qml"_s), QSize(696, 392),
            [](QObject *) { return QVariantMap {}; } },
        { u"panel-chat"_s, local(u"PanelChatPreview.qml"_s), QSize(860, 620), [](QObject *owner) {
             auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
             model->restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"What changed in the release notes?"_s),
                 AnthropicClient::Message::plain(u"assistant"_s,
                     u"Three things:\n\n- **Faster start-up** on large vaults\n- Calendar events show their "
                     u"room\n- The panel remembers its size in chat mode"_s),
                 AnthropicClient::Message::plain(u"user"_s, u"Which one matters most for @slack and @todos?"_s),
                 AnthropicClient::Message::plain(u"assistant"_s, u"The start-up change: your vault has over four thousand notes."_s) });
             model->setQuery(u"Draft a short note about it"_s);
             return QVariantMap { { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) } };
         } },
    };
}

/// The panel after an insertion failed: Mail quit before the answer could be pasted.
Preview panelAlert(PreviewDesktop &desktop)
{
    return { u"panel-alert-insert"_s,
        QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/PanelAlertPreview.qml"_s), QSize(696, 280),
        [&desktop](QObject *owner) {
            // This is the desktop's own inserter, the same object the answer action rows use, so
            // what happens to it here lasts beyond this preview. It is not a child of `owner` and
            // must not be freed with the screen.
            FieldInserter &inserter = desktop.inserter();
            inserter.insert(u"Thanks, see you at three."_s, false);
            // Inserting runs asynchronously. Waiting until the inserter is idle lets the attempt
            // finish before the QML is created; otherwise the screen could be built while the
            // outcome was still open.
            QCoro::waitFor(inserter.idle());
            auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            return QVariantMap {
                { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) },
                { u"inserter"_s, QVariant::fromValue(static_cast<QObject *>(&inserter)) },
            };
        } };
}

/// The answer area over a restored conversation: `exchanges` alternate the user's and the answers' texts.
/// The rows under an answer: what the turn read (with `expanded`'s panel open when set), the tool
/// chips, the web sources, the vault notices and the attribution line.
Preview answerRows(const QString &name, const QString &expanded)
{
    // The turn is built and described while the preview list is being made, not at render time.
    // The lambda captures only the resulting `rows` map, so `turn` may go out of scope.
    ConversationTurn turn;
    turn.role = ConversationTurn::Role::assistant;
    // The last list pairs a misspelt word with the corrected one. Mail and Slack each carry such a
    // pair, while to-dos and notes leave the list empty.
    TurnContext mail { TurnContext::Source::mail, { u"Searched mail for \u201Cbudget\u201D"_s }, {},
        { { u"budjet"_s, u"budget"_s } } };
    // Gives the mail panel eight entries to lay out. The first is m0, "draft 1", Mar 3; the last
    // is m7, "draft 8", Mar 10.
    for (int i = 0; i < 8; ++i)
        mail.items.append({ u"m%1"_s.arg(i), u"Q3 budget, draft %1"_s.arg(i + 1), u"Ann Lee · Mar %1"_s.arg(i + 3),
            QUrl(u"https://mail.example.com/%1"_s.arg(i)) });
    TurnContext slack { TurnContext::Source::slack, { u"Listed channels"_s, u"Read #finance"_s, u"Searched Slack"_s }, {},
        { { u"forcast"_s, u"forecast"_s } } };
    TurnContext todos { TurnContext::Source::todos, {}, { { u"t1"_s, u"Send the budget"_s, std::nullopt, std::nullopt } }, {} };
    // The notes context has a source and nothing else, which covers a source with no steps, items
    // or corrections to show.
    turn.contexts = { mail, slack, todos, TurnContext { TurnContext::Source::notes, {}, {}, {} } };
    turn.toolActivities = { u"Searched mail"_s, u"Read #finance"_s };
    // The first source has a title. The second is made from its address alone, and a long one, to
    // show how a row without a title copes with it.
    turn.sources = { WebSource::make(u"https://news.example.com/budget"_s, u"Budget season, explained"_s),
        WebSource::make(u"https://example.org/a/very/long/address/of/a/page/about/forecasts"_s) };
    turn.vaultSkippedCount = 2;
    turn.vaultWithheldCount = 1;
    ToolAttribution attribution;
    attribution.recordRead(u"Notion"_s, false, false);
    turn.toolAttribution = attribution;
    QVariantMap rows = AnswerRowsLogic::describe(turn, false, false, {});
    // A closed set of rows gets 330 points of height. Naming a source in `expanded`, such as
    // "mail", gives 640 to make room for its open panel.
    return { name, QmlEngineSetup::screenUrl(u"AnswerRowsView.qml"_s), QSize(620, expanded.isEmpty() ? 330 : 640),
        [rows, expanded](QObject *owner) {
            auto *model = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            return QVariantMap { { u"rows"_s, rows }, { u"expandedSource"_s, expanded },
                { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(model)) } };
        } };
}

// The position decides who speaks: even indexes are the user, odd ones the assistant. Four texts
// therefore make two full exchanges, and a list of odd length would end on an unanswered question.
Preview answerArea(const QString &name, QStringList exchanges)
{
    return { name, QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/AnswerAreaPreview.qml"_s),
        QSize(760, 470), [exchanges](QObject *owner) {
            auto *viewModel = new SpotlightViewModel(SpotlightViewModel::Environment::standard(), owner);
            QList<AnthropicClient::Message> messages;
            for (qsizetype i = 0; i < exchanges.size(); ++i)
                messages.append(AnthropicClient::Message::plain(i % 2 ? u"assistant"_s : u"user"_s, exchanges.at(i)));
            viewModel->restoreMessages(messages);
            return QVariantMap { { u"viewModel"_s, QVariant::fromValue<QObject *>(viewModel) } };
        } };
}

QString longAnswer()
{
    QString text = u"# Release checklist\n\n"_s;
    for (int i = 1; i <= 14; ++i) {
        // A single arg call replaces both %1 marks, so step 3 reads "3. Step 3: check…". The
        // Markdown number and the number in the text cannot drift apart.
        text += u"%1. Step %1: check the *build*, the `tests` and the notes before tagging.\n"_s.arg(i);
    }
    text += u"\nDone? Then **tag** it."_s;
    return text;
}

/// The action list with a waiting e-mail draft, its request's finished post and older records.
Preview actionLedger()
{
    return { u"action-ledger"_s, QmlEngineSetup::screenUrl(u"ActionLedgerView.qml"_s), QSize(520, 420),
        [](QObject *owner) {
            auto *ledger = new ActionLedger(nullptr, systemClock(), owner);
            // The record times are all offsets from this moment, so the ages shown stay about the
            // same on every run: 20 and 25 seconds, ten minutes and one day.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // Shared by the draft and the Slack post below, which ties them together as the work
            // of one request. The failed issue and the note are given no workflow id and stand
            // alone.
            const QUuid request = QUuid::createUuid();
            ActionRecord draft = ActionRecord::make(ActionRecord::Service::email, u"Email: Launch plan"_s,
                QString(), ActionRecord::State::awaiting, now.addSecs(-20));
            // Only the draft and the failed record get recovery data; the two completed ones are
            // left without it. An empty JSON object is enough to make the field non-empty.
            draft.recovery = QByteArray("{}");
            draft.workflowID = request;
            ActionRecord posted = ActionRecord::make(ActionRecord::Service::slack, u"Slack message in #launch"_s,
                u"Posted the weekly update"_s, ActionRecord::State::completed, now.addSecs(-25));
            posted.workflowID = request;
            posted.link = QUrl(u"https://example.slack.com/archives/C1/p1"_s);
            ActionRecord failed = ActionRecord::make(ActionRecord::Service::linear, u"Linear issue: Fix sign-in"_s,
                u"Linear could not find that team."_s, ActionRecord::State::failed, now.addSecs(-600));
            failed.recovery = QByteArray("{}");
            ActionRecord note = ActionRecord::make(ActionRecord::Service::notes, u"Note: Standup"_s, QString(),
                ActionRecord::State::completed, now.addDays(-1));
            // Adds the records from newest to oldest. The model is created afterwards, so it
            // starts from a ledger that is already full.
            for (const ActionRecord &record : { draft, posted, failed, note })
                ledger->add(record);
            auto *model = new ActionLedgerViewModel(*ledger, systemClock(), {}, {}, {}, owner);
            return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(model) } };
        } };
}

/// The approval deck with three kinds waiting: the strip, and the pull request's progress row.
Preview approvalDeck()
{
    return { u"approval-deck"_s, QmlEngineSetup::screenUrl(u"ApprovalDeck.qml"_s), QSize(460, 56 + 38 + 20),
        [](QObject *owner) {
            // A fixed snapshot of the flows. The lambdas below copy it, so every field has to be
            // set before they are created; a later change to this variable would reach neither the
            // center nor the deck.
            ApprovalFlows flows;
            flows.pullRequest = PullRequestCardState { PullRequestCardState::Stage::preparing,
                u"Preparing GitHub changes…"_s, true };
            flows.email = EmailFlowState::approval({});
            flows.linear = LinearFlowState::running({});
            auto *center = new ApprovalCenter({ nullptr, [flows] { return flows; }, {}, {} }, owner);
            auto *deck = new ApprovalDeckModel(*center, [flows] { return flows; }, { [] {} }, owner);
            // The snapshot never changes and nothing else in this function announces it, so the
            // deck is told by hand to read the flows before the screen is built.
            deck->flowsChanged();
            return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(deck) } };
        } };
}

// Returns the previews in the order they are rendered. Building the list creates no view models;
// those wait in the `properties` functions. Some of these hold a reference to `desktop`, so the
// list must not be used after the desktop is gone.
QList<Preview> previews(PreviewDesktop &desktop)
{
    const QUrl authView = QmlEngineSetup::screenUrl(u"AuthView.qml"_s);
    const QSize window(860, 600);
    // Turns a function that makes an AuthViewModel into a `properties` function that passes the
    // result as `model`, so each sign-in sample only has to describe its state.
    const auto withModel = [](std::function<AuthViewModel *(QObject *)> make) {
        return [make](QObject *owner) { return QVariantMap { { u"model"_s, QVariant::fromValue(make(owner)) } }; };
    };
    QList<Preview> list {
        { u"signin-sign-in"_s, authView, window, withModel([](QObject *owner) {
             return authModel(owner, configuredWithGoogle(), [](AuthViewModel &m) {
                 m.setEmail(u"maya@example.com"_s);
                 m.setPassword(u"correct horse"_s);
             });
         }) },
        { u"signin-create-account"_s, authView, window, withModel([](QObject *owner) {
             return authModel(owner, configuredWithGoogle(), [](AuthViewModel &m) {
                 // Choosing the mode comes before clearing the focus, so a field that the switch
                 // might focus does not stay focused in the image.
                 m.chooseMode(true);
                 m.setFocusedField(AuthViewModel::Field::none);
                 m.setName(u"Maya"_s);
             });
         }) },
        { u"signin-awaiting-code"_s, authView, window, withModel([](QObject *owner) {
             auto state = configuredWithGoogle();
             state.awaitingOTP = true;
             state.pendingEmail = u"maya@example.com"_s;
             state.infoMessage = u"Check your inbox for the six-digit code."_s;
             // Enters four of the six digits that the message asks for, so the code field is drawn
             // partly filled.
             return authModel(owner, state, [](AuthViewModel &m) { m.setOtpCode(u"1234"_s); });
         }) },
        { u"signin-google-in-progress"_s, authView, window, withModel([](QObject *owner) {
             auto state = configuredWithGoogle();
             state.oauthInProgress = true;
             return authModel(owner, state);
         }) },
        { u"signin-error"_s, authView, window, withModel([](QObject *owner) {
             auto state = configuredWithGoogle();
             state.errorMessage = u"Incorrect email or password. Check them and try again, or create an account."_s;
             return authModel(owner, state, [](AuthViewModel &m) {
                 m.setEmail(u"maya@example.com"_s);
                 m.setPassword(u"wrong"_s);
             });
         }) },
        { u"signin-unconfigured"_s, authView, window,
            withModel([](QObject *owner) { return authModel(owner, AuthViewModel::AccountState {}); }) },
        { u"add-zuz-link"_s, QmlEngineSetup::screenUrl(u"AddZuzLinkView.qml"_s), QSize(420, 300),
            [](QObject *owner) {
                auto *store = new ZuzLinkStore(Settings::shared(), owner);
                auto *sheet = new AddZuzLinkSheet(
                    { QUrl(u"https://www.example.com/guide"_s), u"Example guide"_s }, *store, owner);
                return QVariantMap { { u"sheet"_s, QVariant::fromValue<QObject *>(sheet) } };
            } },
        { u"kit-gallery"_s, QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/KitGallery.qml"_s),
            QSize(760, 720), [](QObject *) { return QVariantMap {}; } },
        { u"approval-kit"_s, QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/ApprovalKitPreview.qml"_s),
            QSize(968, 860), [](QObject *) { return QVariantMap {}; } },
        { u"brain-settings"_s, QmlEngineSetup::screenUrl(u"BrainSettingsCard.qml"_s), QSize(520, 300),
            [](QObject *owner) {
                return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(new BrainSettingsModel(owner)) } };
            } },
        memoryChange(u"memory-change-remember"_s,
            { { u"kind"_s, u"remember"_s }, { u"newText"_s, u"Is vegetarian and avoids dairy."_s } }),
        memoryChange(u"memory-change-update"_s,
            { { u"kind"_s, u"update"_s }, { u"oldText"_s, u"Works at Acme as a designer."_s },
                { u"newText"_s, u"Works at Globex as a design lead."_s } }),
        memoryChange(u"memory-change-forget"_s, { { u"kind"_s, u"forget"_s }, { u"oldText"_s, u"Likes green tea."_s } }),
        answerActions(desktop, u"answer-actions"_s, false),
        answerActions(desktop, u"answer-actions-copied"_s, true),
        answerArea(u"answer-finished"_s,
            { u"How do I list the ports in use?"_s,
                u"## Ports in use\n\nOn Linux, **ss** shows them; see "
                u"https://man7.org/linux/man-pages/man8/ss.8.html.\n\n"
                "- `-t` TCP, `-u` UDP\n- `-l` listening only\n\n```sh\nss -tulpn | grep LISTEN\n```\n\n"
                "| Flag | Meaning |\n|---|---|\n| -n | numeric ports |\n| -p | the *process* |\n\n"
                "> Run it with sudo to see every process."_s }),
        { u"answer-streaming"_s,
            QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/AnswerStreamingPreview.qml"_s),
            QSize(760, 470), [](QObject *) { return QVariantMap {}; } },
        answerArea(u"answer-conversation"_s,
            { u"What's the capital of Australia?"_s, u"**Canberra**, not Sydney."_s,
                u"Why there?\n\n- a compromise?\n- something else?"_s,
                u"It was a *compromise* between Sydney and Melbourne, chosen in 1908."_s }),
        answerArea(u"answer-long"_s, { u"What is on the release checklist?"_s, longAnswer() }),
        answerRows(u"answer-rows"_s, QString()),
        answerRows(u"answer-rows-mail-open"_s, u"mail"_s),
        answerRows(u"answer-rows-slack-open"_s, u"slack"_s),
        panelAlert(desktop),
        actionLedger(),
        approvalDeck(),
        // The selection bubble: the pill, the rail under the pointer, and the card before an answer.
        { u"bubble-pill"_s, QmlEngineSetup::screenUrl(u"QuorvelBubbleView.qml"_s), QSize(220, 110),
            [](QObject *owner) {
                return QVariantMap { { u"viewState"_s,
                    QVariant::fromValue<QObject *>(new QuorvelBubbleViewState(nullptr, owner)) } };
            } },
        { u"bubble-rail"_s, QmlEngineSetup::screenUrl(u"QuorvelBubbleView.qml"_s), QSize(460, 140),
            [](QObject *owner) {
                auto *state = new QuorvelBubbleViewState(nullptr, owner);
                // No pointer exists in this program, so the hover is reported by hand. This call
                // is all that separates the rail's state from the pill's, which uses the same
                // view.
                state->handleHover(true);
                return QVariantMap { { u"viewState"_s, QVariant::fromValue<QObject *>(state) } };
            } },
        { u"bubble-card"_s, QmlEngineSetup::screenUrl(u"QuorvelResultView.qml"_s), QSize(520, 300),
            [](QObject *owner) {
                // The model comes first because the card is built on a reference to it. Its
                // services are left empty, as this sample shows the card before any answer is
                // asked for.
                auto *model = new QuorvelResultModel(QuorvelResultModel::Services {}, owner);
                return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(model) },
                    { u"card"_s, QVariant::fromValue<QObject *>(new QuorvelResultCard(*model, {}, owner)) } };
            } },
        // A dock whose own screen has not landed: the dock card's layers with the placeholder note.
        { u"edge-dock-placeholder"_s, QmlEngineSetup::screenUrl(u"EdgeDockPlaceholder.qml"_s), QSize(374, 640),
            [](QObject *) { return QVariantMap { { u"kind"_s, u"todos"_s } }; } },
        // The schedule dock as it first shows: its store's day, connected or not.
        { u"schedule-dock"_s, QmlEngineSetup::screenUrl(u"ScheduleDock.qml"_s), QSize(330, 700),
            [](QObject *) { return QVariantMap {}; } },
    };
    // The other preview sources return SamplePreview, so each entry is copied field by field into
    // this file's own type. They follow the screens listed above and keep the order in which the
    // lists are joined.
    for (const SamplePreview &sample :
        pullRequestPreviews() + organizerPreviews() + linearPreviews() + schedulePreviews() + todoDockPreviews() + slackPreviews())
        list.append({ sample.name, sample.source, sample.size, sample.properties });
    return list;
}

/// A render that is one flat colour (or nearly) means the screen drew nothing.
bool looksBlank(const QImage &image)
{
    // Looks at every seventh pixel of every seventh row and stops as soon as 16 different colours
    // have turned up, so a normal screen is accepted quickly. With 15 or fewer after the whole
    // grid the image counts as blank. An image without rows gives an empty set and also counts as
    // blank.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 16; y += 7) {
        // Reading the row as QRgb values assumes 32 bits per pixel. An image in another format
        // would have to be converted before it came here.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() < 16; x += 7) {
            colours.insert(line[x]);
        }
    }
    return colours.size() < 16;
}

// Renders one preview into `out` and returns whether it worked, printing the reason to stderr if
// not. QML warnings do not change the result here; they are counted separately and judged in main.
bool render(QQmlEngine &engine, const Preview &preview, const QDir &out)
{
    // Declared first so that it is destroyed last. Locals go in reverse order: the root item, then
    // the window, the component, and finally the models, so no binding outlives the model it
    // reads.
    QObject owner;
    QQmlComponent component(&engine, preview.source);
    // The sources are local, so the component is loaded by the time the constructor returns and
    // its errors can be checked at once. A screen that does not compile ends here, before any of
    // its models are built.
    if (component.isError()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(preview.name), qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    window.setColor(QColor(40, 44, 52));
    window.resize(preview.size);
    // The sample state is built in this call and set before the bindings are first evaluated.
    // Setting it after creation would let them run once against missing models and could log
    // warnings that fail the run.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(preview.properties(&owner)));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    // Catches two cases: creation failed, or the root is not a QQuickItem, such as a Window. In
    // the second case the error text may be empty, leaving only the name in the message.
    if (!item) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(preview.name), qPrintable(component.errorString()));
        return false;
    }
    // This sets the visual parent only. The unique_ptr still owns the item and deletes it while
    // the window is alive.
    item->setParentItem(window.contentItem());
    item->setSize(preview.size);
    window.show();
    // Let bindings, layouts and the entrance animations settle.
    QElapsedTimer settle;
    settle.start();
    // Waits by wall clock, so each preview that gets this far takes at least 0.9 seconds. The loop
    // has to keep processing events, since timers, animations and delayed loading would stand
    // still in a plain sleep. An animation longer than this would be caught halfway.
    while (settle.elapsed() < 900) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The image is in device pixels: with the scale factor of 2, a 414 by 760 preview gives 828 by
    // 1520.
    const QImage image = window.grabWindow();
    const QString path = out.filePath(preview.name + u".png"_s);
    // Saving comes before the blank check, so a screen rejected as blank still leaves its PNG
    // behind to look at.
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "%s: could not render or save %s\n", qPrintable(preview.name), qPrintable(path));
        return false;
    }
    if (looksBlank(image)) {
        std::fprintf(stderr, "%s: the render is blank\n", qPrintable(preview.name));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

// Exit codes: 0 when every screen rendered without a QML warning, 1 when a screen failed or a
// warning was counted, 2 when the output folder could not be created. The environment and graphics
// settings come first because Qt reads them while the application and its windows start up.
int main(int argc, char *argv[])
{
    // Offscreen is only the default. A platform already set in the environment wins, so the same
    // previews can be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Set without looking at the caller's value, unlike the platform above, so the images always
    // come out at double size. It has to precede the QGuiApplication, which reads it when
    // constructed.
    qputenv("QT_SCALE_FACTOR", "2");
    // Software rendering needs no GPU, which the offscreen platform may not offer. The choice must
    // be made before the first window is shown.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);

    // A relative folder is taken from the current directory. Arguments after the first are
    // ignored.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"previews"_s;
    QDir out(folder);
    // Creates the folder together with missing parents, and also succeeds if it already exists.
    // Older images stay there unless a preview of the same name replaces them.
    if (!out.mkpath(u"."_s)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(folder));
        return 2;
    }
    // Installed before the engine exists, so warnings raised while it is being prepared count as
    // well.
    previousHandler = qInstallMessageHandler(countQmlWarnings);
    QQmlEngine engine;
    QmlEngineSetup::prepare(engine);
    PreviewDesktop desktop;
    // Hands out pointers into `desktop`, so it must live as long as answers are drawn. This has to
    // happen before the loop, because the answer previews take no button services through their
    // properties.
    AnswerView::setButtonServices({ &desktop.pasteboard(), &desktop.clock, &desktop.inserter() });
    int failures = 0;
    // A failure does not stop the loop: the remaining screens are still rendered, so one run
    // reports every broken one.
    for (const Preview &preview : previews(desktop) + panelPreviews()) {
        failures += render(engine, preview, out) ? 0 : 1;
    }
    // The total covers the whole run and is not split by screen. The warnings themselves were
    // already printed as they occurred, next to the screen that caused them.
    if (qmlWarnings > 0) {
        std::fprintf(stderr, "%d QML warning(s) while rendering\n", qmlWarnings);
    }
    // A single QML warning is enough for exit code 1, even if every PNG was saved and none was
    // blank.
    return failures == 0 && qmlWarnings == 0 ? 0 : 1;
}

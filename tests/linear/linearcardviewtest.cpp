// The Linear write card and its issue composer drawn offscreen: what each state and kind shows and
// enables, the short form's trimmed submit and untrimmed edits, Try Again with the failed draft,
// and the composer's team choice, options load (a late answer dropped, a failure with Retry) and
// submit.
#include "integrations/linear/ui/LinearComposerModel.h"
#include "integrations/linear/ui/LinearReviewCard.h"

#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <QCoroTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fills the fields of every kind whatever the kind asked for, leaving assignee, labels and
// priority unset. The status s-done belongs to no team that optionsFor() knows, so a composer that
// loads options for this draft finds a status the team doesn't offer.
LinearWriteDraft draftOf(LinearWriteDraft::Kind kind)
{
    LinearWriteDraft draft;
    draft.kind = kind;
    draft.title = u"Fix login"_s;
    draft.body = u"Crash on start"_s;
    draft.teamID = u"t-eng"_s;
    draft.teamDisplayName = u"ENG · Engineering"_s;
    draft.issueID = u"i-1"_s;
    draft.issueDisplayName = u"ENG-1: Fix login"_s;
    draft.stateID = u"s-done"_s;
    draft.stateDisplayName = u"Done"_s;
    draft.writeID = u"w-1"_s;
    return draft;
}

// State and label ids are built from the team id, so t-eng offers s-t-eng and l-t-eng while t-des
// offers s-t-des and l-t-des. No status or label of one team is therefore valid in the other,
// which the change of team relies on. The viewer u-ada is also the only member, so assigning to
// oneself can find a name.
LinearClient::IssueOptions optionsFor(const QString &teamID)
{
    LinearClient::IssueOptions o;
    o.viewerID = u"u-ada"_s;
    o.teams = { { u"t-eng"_s, u"ENG"_s, u"Engineering"_s, {} }, { u"t-des"_s, u"DES"_s, u"Design"_s, {} } };
    o.teamID = teamID;
    o.states = { { u"s-" + teamID, teamID == u"t-eng" ? u"Ready"_s : u"Queued"_s, u"unstarted"_s, 1, {} } };
    o.defaultStateID = u"s-" + teamID;
    o.members = { { u"u-ada"_s, u"Ada"_s, std::nullopt } };
    o.labels = { { u"l-" + teamID, u"Bug"_s, u"#ff0000"_s } };
    return o;
}

// Asks for no particular visibility, unlike shown(), and gives null when there is no match. A
// caller that uses the result at once must know that the item exists already; for content that may
// come later, wait with QTRY_VERIFY first.
QQuickItem *named(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = QuickTesting::itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// Counts visible items only, so an item that exists but is hidden is found by named() and still
// not shown here.
bool shown(QQuickItem *root, const QString &name)
{
    return !QuickTesting::itemsNamed(root, name, QuickTesting::Visibility::VisibleOnly).isEmpty();
}

} // namespace

// Each test builds a card model for one flow state, creates the real QML sheet on it and then
// reads item properties or invokes the items' signals. What the card reports lands in m_submitted,
// m_edited and m_cancels. The composer gets its teams and options from sources installed once for
// the whole run, steered per test through m_delays, m_fail and m_cutMembers. init() clears the
// records and switches before each data row, and cleanup() takes the sheet down.
class LinearCardViewTest : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    QList<LinearWriteDraft> m_submitted;
    QList<LinearWriteDraft> m_edited;
    int m_cancels = 0;
    // The sheet works on the card through a plain pointer and sits in the window's content item.
    // It must go first, then the window, then the card, which is also the order these members are
    // destroyed in, last declared first.
    std::unique_ptr<LinearReviewCard> m_card;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_sheet;
    /// Asked options per team, and how long each answer takes.
    QStringList m_asked;
    // In milliseconds by team id; a team without an entry answers after 5.
    QHash<QString, int> m_delays;
    // Read when options are asked for, so changing it doesn't alter a load that is already
    // running.
    bool m_fail = false;
    // Read when the options are answered, after the wait.
    bool m_cutMembers = false;

    // Returns null, with the component's errors printed, when the QML can't be created; every
    // caller checks this before using the sheet. The card, window and sheet stay owned by the
    // fixture.
    QQuickItem *showCard(const LinearFlowState &flow)
    {
        m_card = std::make_unique<LinearReviewCard>(LinearReviewCard::Actions {
            [this](const LinearWriteDraft &d) { m_submitted.append(d); },
            [this](const LinearWriteDraft &d) { m_edited.append(d); }, [this] { ++m_cancels; } });
        // The flow is set before the sheet exists, so the sheet's first bindings already see the
        // state under test.
        m_card->setFlow(flow);
        m_window = std::make_unique<QQuickWindow>();
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"LinearIssueReviewSheet.qml"_s));
        // The model goes in as an initial property because bindings are evaluated during creation;
        // setting it afterwards would let them run once without a model.
        m_sheet.reset(component.createWithInitialProperties(
            { { u"cardModel"_s, QVariant::fromValue<QObject *>(m_card.get()) } }));
        if (!m_sheet) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(m_sheet.get());
        // An item created from a component has no visual parent. This places it in the window's
        // scene without passing on ownership, which stays with m_sheet, and the size is set by
        // hand because nothing lays the item out.
        item->setParentItem(m_window->contentItem());
        item->setSize({ 460, 520 });
        return item;
    }
    // Reaches the model through the content holder's "item" and that view's "composer". Any step
    // may still be missing, and the result is then null, so tests poll this before they keep the
    // pointer.
    LinearComposerModel *composer(QQuickItem *sheet) const
    {
        QQuickItem *content = named(sheet, u"linearContent"_s);
        auto *view = content ? content->property("item").value<QQuickItem *>() : nullptr;
        return view ? view->property("composer").value<LinearComposerModel *>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QmlEngineSetup::prepare(m_engine);
        LinearComposerModel::Sources sources;
        // Answers without suspending, so the team list is there as soon as it is asked for; only
        // the options take time.
        sources.teams = [this](std::stop_token) -> QCoro::Task<QList<LinearClient::Team>> {
            m_asked.append(u"teams"_s);
            co_return optionsFor(u"t-eng"_s).teams;
        };
        // The stop token is ignored on purpose of the test: a superseded load still delivers its
        // answer, and the model itself has to drop it. The team id is taken by value because it is
        // used again after the suspension. The captured pointer is read through the lambda object
        // after the wait as well, so the stored function has to outlive a pending answer.
        sources.options = [this](QString teamID, std::stop_token) -> QCoro::Task<LinearClient::IssueOptions> {
            m_asked.append(teamID);
            const bool fail = m_fail;
            QTimer timer;
            timer.setSingleShot(true);
            // The timer is started before it is awaited, since QCoro doesn't suspend on a timer
            // that isn't running.
            timer.start(m_delays.value(teamID, 5));
            co_await timer;
            if (fail)
                throw std::runtime_error("offline");
            LinearClient::IssueOptions options = optionsFor(teamID);
            options.moreMembers = m_cutMembers;
            co_return options;
        };
        LinearComposerModel::setSources(std::move(sources));
    }
    // The sources are static and capture this object, so they are replaced before it goes away.
    void cleanupTestCase() { LinearComposerModel::setSources({}); }
    void init()
    {
        m_submitted.clear();
        m_edited.clear();
        m_cancels = 0;
        m_asked.clear();
        m_delays.clear();
        m_fail = false;
        m_cutMembers = false;
    }
    void cleanup()
    {
        m_sheet.reset();
        m_window.reset();
        m_card.reset();
    }

    // One row per state, and per kind while in review. "content" is the object name of an item
    // that only the expected body of the sheet provides. The hairline is missing only for the
    // create form, and closing is refused only while a write is running.
    void eachStateAndKind_data()
    {
        QTest::addColumn<LinearFlowState>("flow");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hairline");
        QTest::addColumn<bool>("closeEnabled");
        QTest::addColumn<QString>("content");
        using K = LinearWriteDraft::Kind;
        QTest::newRow("create in review") << LinearFlowState::approval(draftOf(K::createIssue)) << u"Create an issue"_s
                                          << false << true << u"linearTitleField"_s;
        QTest::newRow("comment in review") << LinearFlowState::approval(draftOf(K::comment)) << u"Add a comment"_s
                                           << true << true << u"linearCommentEditor"_s;
        QTest::newRow("update in review") << LinearFlowState::approval(draftOf(K::update)) << u"Change this issue"_s
                                          << true << true << u"linearChangeLines"_s;
        QTest::newRow("submitting") << LinearFlowState::running(draftOf(K::createIssue)) << u"Saving to Linear…"_s
                                    << true << false << u"linearWorking"_s;
        QTest::newRow("failed") << LinearFlowState::failed(u"Linear is down."_s, draftOf(K::comment))
                                << u"Couldn't save to Linear"_s << true << true << u"linearFailure"_s;
    }
    void eachStateAndKind()
    {
        QFETCH(LinearFlowState, flow);
        QFETCH(QString, title);
        QFETCH(bool, hairline);
        QFETCH(bool, closeEnabled);
        QFETCH(QString, content);
        QQuickItem *sheet = showCard(flow);
        QVERIFY(sheet);
        QCOMPARE(named(sheet, u"linearHeader"_s)->property("title").toString(), title);
        QCOMPARE(shown(sheet, u"linearHairline"_s), hairline);
        QCOMPARE(!named(sheet, u"linearHeader"_s)->property("closeDisabled").toBool(), closeEnabled);
        // Polled, unlike the header checks above, because the content need not be in place as soon
        // as the sheet is created.
        QTRY_VERIFY(named(sheet, content));
        // Cancels on the model and not through the button, so the running row proves that the
        // model itself refuses: it expects 0 cancels where the other rows expect 1.
        m_card->cancel();
        QTest::qWait(5);
        QCOMPARE(m_cancels, closeEnabled ? 1 : 0);
    }

    // Each change's bullet sits beside its own line's first row, a wrapped title included.
    void changeBulletsSitOnTheirLines()
    {
        // The status and title from draftOf() and the assignee added here make the three change
        // lines expected below.
        LinearWriteDraft draft = draftOf(LinearWriteDraft::Kind::update);
        draft.assigneeDisplayName = u"Ada"_s;
        draft.title = u"Fix the login crash that happens on start when the keyring is locked and the network is down"_s;
        QQuickItem *sheet = showCard(LinearFlowState::approval(draft));
        QVERIFY(sheet);
        // This test compares laid-out geometry, so it shows the window and waits until it is
        // exposed; the tests that only read properties leave it hidden.
        m_window->resize(460, 520);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE(QuickTesting::itemsNamed(sheet, u"linearChangeText"_s).size(), 3);
        const QList<QQuickItem *> bullets = QuickTesting::itemsNamed(sheet, u"linearChangeBullet"_s);
        const QList<QQuickItem *> texts = QuickTesting::itemsNamed(sheet, u"linearChangeText"_s);
        QCOMPARE(bullets.size(), 3);
        // The last line has to wrap, otherwise the test would compare single rows and miss a
        // bullet centred on the whole text.
        QTRY_VERIFY(texts.last()->property("lineCount").toInt() > 1);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QQuickItem *text = texts.at(i);
            // A text 40 high on 2 lines has a first row of 20. A bullet centred on the whole text
            // would sit at 20, which is not above the row's bottom edge, and would fail the check
            // below.
            const qreal rowHeight = text->height() / text->property("lineCount").toInt();
            const QRectF firstRow = text->mapRectToScene(QRectF(0, 0, text->width(), rowHeight));
            const QPointF centre = bullets.at(i)->mapToScene(
                QPointF(bullets.at(i)->width() / 2, bullets.at(i)->height() / 2));
            QVERIFY2(centre.y() > firstRow.top() && centre.y() < firstRow.bottom(),
                qPrintable(u"bullet %1 at %2, its line's first row %3..%4"_s.arg(i)
                        .arg(centre.y())
                        .arg(firstRow.top())
                        .arg(firstRow.bottom())));
            QVERIFY(bullets.at(i)->mapToScene(QPointF(0, 0)).x() < firstRow.left());
        }
    }

    void commentFormTrimsOnSubmit()
    {
        LinearWriteDraft draft = draftOf(LinearWriteDraft::Kind::comment);
        // A body of blanks only counts as empty, so the submit button starts disabled.
        draft.body = u" \n "_s;
        QQuickItem *sheet = showCard(LinearFlowState::approval(draft));
        QVERIFY(sheet);
        QQuickItem *submit = named(sheet, u"linearFormSubmit"_s);
        QCOMPARE(submit->property("text").toString(), u"Comment"_s);
        QVERIFY(!submit->property("enabled").toBool());
        QVERIFY(m_edited.isEmpty()); // nothing reported on appearing
        // Invokes the signal as the editor would emit it. The text must come back in m_edited with
        // its blanks, and only the submitted draft is trimmed.
        QVERIFY(QMetaObject::invokeMethod(named(sheet, u"linearCommentEditor"_s), "edited", Q_ARG(QString, u" Thanks!\n"_s)));
        QVERIFY(submit->property("enabled").toBool());
        QCOMPARE(m_edited.size(), 1);
        QCOMPARE(m_edited.constLast().body, u" Thanks!\n"_s);
        QVERIFY(QMetaObject::invokeMethod(submit, "clicked"));
        QCOMPARE(m_submitted.size(), 1);
        QCOMPARE(m_submitted.constFirst().body, u"Thanks!"_s);
        QCOMPARE(m_submitted.constFirst().writeID, std::optional(u"w-1"_s));
    }

    // The comparison covers the whole draft, write id included, so a retry can still be matched
    // with the first attempt.
    void tryAgainSendsTheFailedDraft()
    {
        const LinearWriteDraft draft = draftOf(LinearWriteDraft::Kind::update);
        QQuickItem *sheet = showCard(LinearFlowState::failed(u"Linear is down."_s, draft));
        QVERIFY(sheet);
        QTRY_VERIFY(named(sheet, u"linearFailureMessage"_s));
        QCOMPARE(named(sheet, u"linearFailureMessage"_s)->property("text").toString(), u"Linear is down."_s);
        QVERIFY(QMetaObject::invokeMethod(named(sheet, u"linearTryAgain"_s), "clicked"));
        QCOMPARE(m_submitted, QList<LinearWriteDraft> { draft });
    }

    // Without a team the first one is chosen and its options load; the default status names
    // the submitted draft; a change of team drops the earlier team's late answer.
    void composerChoosesTeamAndLoads()
    {
        // A default draft has no team, which makes the composer ask for the teams first and then
        // for the options of the first one, t-eng.
        LinearWriteDraft draft;
        draft.title = u" New bug "_s;
        draft.writeID = u"w-9"_s;
        // This label is one ENG offers, so it survives the first load and is lost only with the
        // change to DES.
        draft.labels = QList<LinearWriteDraft::LabelRef> { { u"l-t-eng"_s, u"Bug"_s, {} } };
        QQuickItem *sheet = showCard(LinearFlowState::approval(draft));
        QVERIFY(sheet);
        QTRY_VERIFY(composer(sheet));
        LinearComposerModel *model = composer(sheet);
        QTRY_COMPARE(m_asked, (QStringList { u"teams"_s, u"t-eng"_s }));
        QTRY_COMPARE(model->loadState(), u"loaded"_s);
        // Choosing a team for the user counts as an edit and is reported with the team's display
        // name.
        QCOMPARE(m_edited.constFirst().teamDisplayName, std::optional(u"ENG · Engineering"_s));
        QCOMPARE(model->chips().value(u"status"_s).toMap().value(u"title"_s).toString(), u"Ready"_s);
        QVERIFY(model->teamMenuEnabled());
        QVERIFY(named(sheet, u"linearCreateIssue"_s)->property("enabled").toBool());

        // ENG answers late; DES, chosen after, answers first: ENG's answer is dropped.
        m_delays = { { u"t-des"_s, 5 }, { u"t-eng"_s, 150 } };
        // Starts a second ENG load that takes 150 ms; the team change on the next line starts the
        // DES load, which takes 5.
        model->retry();
        model->selectTeam(u"t-des"_s);
        QCOMPARE(model->edit().stateID, std::nullopt);
        QTRY_COMPARE(model->loadState(), u"loaded"_s);
        // Waits past ENG's 150 ms, so that the late answer has really arrived before the checks.
        // Without this they would pass even if that answer replaced the options.
        QTest::qWait(250);
        QCOMPARE(model->options()->teamID, u"t-des"_s);
        QCOMPARE(model->edit().labels, std::nullopt); // DES offers other labels
        QCOMPARE(model->teamKey(), u"DES"_s);

        QVERIFY(QMetaObject::invokeMethod(named(sheet, u"linearCreateIssue"_s), "clicked"));
        QCOMPARE(m_submitted.size(), 1);
        QCOMPARE(m_submitted.constFirst().title, u"New bug"_s);
        // The edit held no status after the change of team, yet the submitted draft names DES's
        // default: it is filled in on submit.
        QCOMPARE(m_submitted.constFirst().stateDisplayName, std::optional(u"Queued"_s));
        QCOMPARE(m_submitted.constFirst().writeID, std::optional(u"w-9"_s));
    }

    // A list Linear cut at its bound says so in its menu; the others show no note.
    void aCutListSaysSoInItsMenu()
    {
        m_cutMembers = true;
        QQuickItem *sheet = showCard(LinearFlowState::approval(LinearWriteDraft()));
        QVERIFY(sheet);
        QTRY_VERIFY(composer(sheet));
        LinearComposerModel *model = composer(sheet);
        QTRY_COMPARE(model->loadState(), u"loaded"_s);
        const QVariantMap notes = model->moreNotes();
        // The number is the count of members actually loaded, 1 in optionsFor().
        QCOMPARE(notes.value(u"members"_s).toString(), u"Showing the first 1 people; more exist."_s);
        for (const QString &menu : { u"teams"_s, u"states"_s, u"labels"_s, u"projects"_s })
            QCOMPARE(notes.value(menu).toString(), QString());
    }

    void composerFailedLoadKeepsTheDraft()
    {
        m_fail = true;
        LinearWriteDraft draft = draftOf(LinearWriteDraft::Kind::createIssue);
        QQuickItem *sheet = showCard(LinearFlowState::approval(draft));
        QVERIFY(sheet);
        QTRY_VERIFY(composer(sheet));
        LinearComposerModel *model = composer(sheet);
        QTRY_COMPARE(model->loadState(), u"failed"_s);
        QVERIFY(shown(sheet, u"linearOptionsBanner"_s));
        // With no options loaded there is nothing to check the draft against, so even the foreign
        // status s-done stays, and no edit is reported.
        QCOMPARE(model->edit(), draft);
        QVERIFY(m_edited.isEmpty());
        // A failed load blocks choosing, so the status chip is off, but not creating, because the
        // draft already has its title and team.
        QVERIFY(named(sheet, u"linearCreateIssue"_s)->property("enabled").toBool());
        QVERIFY(!named(sheet, u"linearStatusChip"_s)->property("enabled").toBool());

        m_fail = false;
        QVERIFY(QMetaObject::invokeMethod(named(sheet, u"linearOptionsRetry"_s), "clicked"));
        // Compared without waiting: the click must switch the state before it returns, and the
        // source's 5 ms delay keeps the load from ending first.
        QCOMPARE(model->loadState(), u"loading"_s);
        QTRY_COMPARE(model->loadState(), u"loaded"_s);
        QVERIFY(!shown(sheet, u"linearOptionsBanner"_s));
        // The draft's status is not the team's: it is dropped.
        QCOMPARE(model->edit().stateID, std::nullopt);

        model->choosePriority(0);
        // Priority 0 is stored as a chosen value, while the chip still counts it as not set.
        QCOMPARE(model->edit().priority, std::optional(0));
        QCOMPARE(model->chips().value(u"priority"_s).toMap().value(u"set"_s).toBool(), false);
        model->toggleLabel(u"l-t-eng"_s, true);
        QCOMPARE(model->chips().value(u"labels"_s).toMap().value(u"title"_s).toString(), u"Bug"_s);
        // Finds the viewer's id u-ada among the loaded members to get the name; once the viewer is
        // the assignee, the offer disappears.
        model->assignToMe();
        QCOMPARE(model->edit().assigneeDisplayName, std::optional(u"Ada"_s));
        QVERIFY(!model->showsAssignToMe());
    }
};

// Needs the main function with a GUI application, since the tests create windows and items.
QTEST_MAIN(LinearCardViewTest)
#include "linearcardviewtest.moc"

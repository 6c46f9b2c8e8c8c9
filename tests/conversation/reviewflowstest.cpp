// The review cards: the e-mail review's states compared by value, approval only from review or
// failed, one draft at a time; what a stop and a reset do to every card and its waiting call.
#include "conversation/SpotlightViewModel.h"

#include "conversation/ReviewDraftCoding.h"
#include "conversation/tools/ToolDeadlines.h"

#include "account/KeychainStore.h"
#include "account/KeychainStoreRecords.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "platform/PrivateKeyring.h"
#include "support/TestMetaTypes.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <array>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Only the cc varies, so two calls with the same argument give equal drafts and a different
// argument gives drafts that differ in exactly one address. The comparisons and the "which draft
// is open" checks below rest on that.
EmailDraft draft(const QString &cc = u"b@example.com"_s)
{
    return { { u"a@example.com"_s }, { cc }, u"Lunch"_s, u"Friday at noon?"_s,
        { { u"1"_s, QUrl(u"file:///tmp/menu.pdf"_s), u"menu.pdf"_s, u"application/pdf"_s, 2048 } } };
}

/// Sends when released: fails the first `failures` sends, then succeeds.
class HeldSender : public TurnEmailSender {
public:
    int calls = 0;
    // Compared with the running call number after the gate opens: with `failures` = 1, call 1
    // throws and call 2 succeeds.
    int failures = 0;
    QList<EmailDraft> sent;
    // The gate of the send now waiting. There is room for one, so a second send that overlapped
    // the first would take its place and finish() could no longer reach the first.
    std::optional<OneShot<void>> release;

    QCoro::Task<QString> send(EmailDraft message) override
    {
        // The count and the gate are both set before the first suspension, so a test that sees
        // `calls` reach 1 can call finish() at once and find a gate there.
        ++calls;
        OneShot<void> gate;
        // `release` and `gate` are two handles on one gate: resuming through the member wakes the
        // wait on the local.
        release = gate;
        auto waiting = gate.wait();
        co_await waiting;
        if (calls <= failures)
            throw std::runtime_error("Gmail did not take the message.");
        sent.append(message);
        co_return u"msg-1"_s;
    }
    void finish()
    {
        // The member is emptied before the gate opens, so a further finish() does nothing until
        // another send has stored its own gate. With no send waiting, the call has no effect.
        if (release)
            std::exchange(release, std::nullopt)->resume();
    }
};

// Runs the task without blocking the test and returns a holder that stays empty until the task has
// a result. Tests read "still waiting" from has_value() being false. A task that ends in an
// exception also leaves it empty. The holder is shared because the coroutine may finish after the
// test has let go of it.
template <typename T> std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
{
    auto result = std::make_shared<std::optional<T>>();
    // The lambda captures nothing and takes the task and the holder as parameters. Parameters are
    // kept in the coroutine's own frame, while captures would live in `body`, which is gone once
    // start() returns.
    auto body = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<void> {
        *into = co_await running;
    };
    // The returned task is dropped on purpose: a QCoro task begins running when called and carries
    // on after its Task object is destroyed.
    body(std::move(task), result);
    return result;
}

/// The cards of the stop table; `stage` 0 is the approval case, 1 the running write, 2 a failure.
enum class Card { slack, linear, calendarDelete, folderDelete, vaultCreate, memoryChange, note };

/// An open card with a waiting call: whether the card is still open, and whether the call got the
/// card's declined answer.
struct OpenCard {
    std::function<bool()> isOpen;
    // False both while the call waits and when it got some other answer, so read it together with
    // `answered` to tell the two apart.
    std::function<bool()> declined;
    std::function<bool()> answered;
};

// Puts a card straight into the slot instead of going through a request method. At stage 1 the
// card therefore says a write is running although none is, which lets the stop table test that
// stage without holding a real write open.
template <typename Subject, typename Outcome>
OpenCard openAt(ReviewFlowSlot<StagedFlow<Subject>, Outcome> &slot, int stage, Subject subject, Outcome declined)
{
    using State = StagedFlow<Subject>;
    // The wait begins before the state is set, so the open card already has a call that a stop can
    // answer.
    auto result = start(slot.wait());
    // `stage` is the index here: 0 gives approval, 1 running, 2 failed. A number outside that
    // range makes at() throw instead of reading past the array.
    const auto stages = std::array { State::Stage::approval, State::Stage::running, State::Stage::failed };
    slot.set(State { stages.at(std::size_t(stage)), std::move(subject), stage == 2 ? u"No."_s : QString() });
    // The slot is held by reference and belongs to the view model's flows, so isOpen must not be
    // called once that view model is gone. The result is held by shared pointer and has no such
    // limit.
    return { [&slot] { return slot.state().has_value(); },
        [result, declined] { return result->has_value() && **result == declined; },
        [result] { return result->has_value(); } };
}

OpenCard openCard(ReviewFlows &flows, Card card, int stage)
{
    switch (card) {
    case Card::slack:
        // A random ID with no record behind it in the ledger. That is enough for the stop test,
        // which only checks whether the ID is still set afterwards.
        flows.slackLedgerID = QUuid::createUuid();
        return openAt(flows.slackPost(), stage, SlackMessageDraft { u"C1"_s, u"#general"_s, u"Shipped."_s, {} },
            SlackPostOutcome::cancelled());
    case Card::linear:
        flows.linearLedgerID = QUuid::createUuid();
        return openAt(
            flows.linear(), stage, LinearWriteDraft { .title = u"Fix login"_s }, LinearWriteOutcome::cancelled());
    case Card::calendarDelete:
        return openAt(flows.calendarDelete(), stage, GoogleToolLogic::CalendarEvent { .id = u"e1"_s },
            CalendarDeleteOutcome::cancelled());
    case Card::folderDelete:
        return openAt(flows.folderDelete(), stage, ObsidianWriter::FolderRemoval { .folder = u"Old"_s },
            FolderDeleteOutcome::cancelled());
    case Card::vaultCreate:
        return openAt(
            flows.vaultCreate(), stage, VaultScaffold::Plan { .name = u"Work"_s }, VaultCreateOutcome::cancelled());
    // This card has no stages, so `stage` is ignored. Its call answers with a plain bool, and
    // declined means the answer false, which is different from no answer at all: hence the
    // has_value() check before the negation.
    case Card::memoryChange: {
        auto &slot = flows.memoryChange();
        auto result = start(slot.wait());
        slot.set(MemoryLifecycleLogic::Change { .newKey = u"coffee"_s, .newText = u"Drinks it black"_s });
        return { [&slot] { return slot.state().has_value(); }, [result] { return result->has_value() && !**result; },
            [result] { return result->has_value(); } };
    }
    // `stage` is ignored here too: the note is opened in review. Declined means an outcome that
    // reports itself as discarded.
    case Card::note: {
        auto &slot = flows.note();
        auto result = start(slot.wait());
        slot.set(NoteFlowState::review(NoteDraft { .title = u"Standup"_s }));
        return { [&slot] { return slot.state().has_value(); },
            [result] { return result->has_value() && (*result)->isDiscarded(); },
            [result] { return result->has_value(); } };
    }
    }
    // Each Card value returns from the switch above. The functions in this empty OpenCard are
    // unset, and calling one would throw std::bad_function_call.
    return {};
}

/// Deletes calendar events when told to: each write waits until finish(), failing when asked.
class HeldDeleter {
public:
    int calls = 0;
    // The gate carries the verdict: true lets the write return normally, false makes it throw.
    std::optional<OneShot<bool>> gate;

    // The returned function keeps a pointer to this object, so the deleter must outlive the view
    // model it is handed to. It does here, being a member of the test class while the view models
    // are locals of the tests. After the wait the coroutine uses only its own local, not the
    // captured pointer.
    std::function<QCoro::Task<void>(GoogleToolLogic::CalendarEvent)> write()
    {
        return [this](GoogleToolLogic::CalendarEvent) -> QCoro::Task<void> {
            ++calls;
            OneShot<bool> held;
            gate = held;
            auto waiting = held.wait();
            const bool succeed = co_await waiting;
            if (!succeed)
                throw std::runtime_error("Google Calendar could not delete the event.");
        };
    }
    void finish(bool succeed)
    {
        // Does nothing while no write is waiting. A test must therefore let a confirmation reach
        // write() before calling this, or the verdict is lost.
        if (gate)
            std::exchange(gate, std::nullopt)->resume(succeed);
    }
};

/// Answers the pre-send questions as told and counts them.
class ScriptedAlerts : public DraftSendAlerts {
public:
    int reconnects = 0;
    QStringList retryServices;
    // False by default, so an approval after an uncertain send asks the question and then sends
    // nothing unless the test sets this first.
    bool retryAnswer = false;
    QCoro::Task<void> showReconnectAccount() override
    {
        ++reconnects;
        co_return;
    }
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString serviceName) override
    {
        // Recorded on every question whatever the answer, so the length of the list is also the
        // number of times the user was asked.
        retryServices.append(serviceName);
        co_return retryAnswer;
    }
};

// Saves the account under the single Google item, replacing the one before. The expiry is an hour
// ahead so that the token counts as current. An account saved without scopes is still allowed to
// send, as the sending tests show; only a scope list that lacks the permission blocks it. A
// failing QVERIFY returns from this helper, not from the test that called it.
void connectGoogle(const QString &email, std::optional<QString> scopes = std::nullopt)
{
    const KeychainStore::GoogleAccount account { u"at"_s, u"rt"_s,
        QDateTime::currentDateTimeUtc().addSecs(3600), email, std::move(scopes) };
    QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
}

const GoogleToolLogic::CalendarEvent standup { .id = u"e1"_s };

} // namespace

// The data tables store these types in QMetaType columns. The macro has to stand at global scope,
// so it comes after the anonymous namespace that holds Card.
Q_DECLARE_METATYPE(EmailFlowState)
Q_DECLARE_METATYPE(Card)

class ReviewFlowsTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    // Declared before the ledger, which is built on it, so that the ledger is destroyed first.
    // Time moves only when a test calls advance().
    ManualClock m_clock;
    HeldSender m_sender;
    HeldDeleter m_deleter;
    ScriptedAlerts m_alerts;
    std::unique_ptr<ActionLedger> m_ledger;

    // Builds a view model on the standard environment with the clock, mail sender, ledger and
    // alerts replaced by this object's own. They are handed over as plain pointers, so the view
    // model must not outlive the test object, nor the ledger that init() replaces before the next
    // test.
    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.email = &m_sender;
        environment.summaries = nullptr;
        environment.ledger = m_ledger.get();
        environment.draftAlerts = &m_alerts;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        ReviewFlows::Writes writes;
        // Calendar deletion is the one write supplied here. A test that confirms another kind of
        // card has to set its own, as the memory change test does.
        writes.deleteCalendarEvent = m_deleter.write();
        viewModel->reviewFlows()->setWrites(writes);
        return viewModel;
    }

    // Looks up the record the e-mail card is tied to at this moment. With no ID, or an ID the
    // ledger does not know, it gives a default record, so a test fails on a comparison instead of
    // reading an empty optional.
    [[nodiscard]] ActionRecord emailRecord(const SpotlightViewModel &viewModel) const
    {
        const auto id = viewModel.reviewFlows()->emailLedgerID;
        return id ? m_ledger->record(*id).value_or(ActionRecord()) : ActionRecord();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // An empty string means the keyring started; otherwise the text is the reason, which
        // QVERIFY2 prints.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // init() saves an account before each test, so the process has to be pointed at the
        // private keyring by then.
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    // QTest runs all tests on one object, so whatever a test may have changed is put back here.
    // The account is saved again because one test replaces or deletes it, and a new ledger drops
    // the old records. The clock is not turned back: tests may rely on how far they advance it,
    // not on where it starts.
    void init()
    {
        connectGoogle(u"dana@example.com"_s);
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        m_deleter.calls = 0;
        m_deleter.gate.reset();
        m_alerts.reconnects = 0;
        m_alerts.retryServices.clear();
        m_alerts.retryAnswer = false;
        m_sender.calls = 0;
        m_sender.failures = 0;
        m_sender.sent.clear();
        m_sender.release.reset();
    }

    void statesCompareByValue_data()
    {
        QTest::addColumn<EmailFlowState>("left");
        QTest::addColumn<EmailFlowState>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("review, equal drafts")
            << EmailFlowState::approval(draft()) << EmailFlowState::approval(draft()) << true;
        QTest::newRow("failed, drafts differing in one cc")
            << EmailFlowState::failed(u"No."_s, draft()) << EmailFlowState::failed(u"No."_s, draft(u"c@x.org"_s))
            << false;
        QTest::newRow("failed, other messages")
            << EmailFlowState::failed(u"No."_s, draft()) << EmailFlowState::failed(u"Later."_s, draft()) << false;
        QTest::newRow("review and sending of one draft")
            << EmailFlowState::approval(draft()) << EmailFlowState::running(draft()) << false;
    }

    void statesCompareByValue()
    {
        QFETCH(EmailFlowState, left);
        QFETCH(EmailFlowState, right);
        // The second argument names a column: QTEST compares the result with that column of the
        // current row.
        QTEST(left == right, "equal");
    }

    void anApprovedDraftIsSentOnceAndAnswersTheWaitingCall()
    {
        auto viewModel = makeViewModel();
        QSignalSpy changes(viewModel.get(), &SpotlightViewModel::emailFlowChanged);
        auto outcome = start(viewModel->requestEmailReview(draft()));
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        viewModel->approveEmail();
        // Checked without waiting: the stage changes inside approveEmail() itself, before the
        // sender has to be reached. That is what makes the second approval below harmless.
        QCOMPARE(viewModel->emailFlowStage(), u"sending"_s);
        // Neither a second approval nor a dismissal has any effect while sending. The single send
        // and the change count at the end prove it.
        viewModel->approveEmail();
        viewModel->dismissEmail();
        QTRY_COMPARE(m_sender.calls, 1);
        QCOMPARE(viewModel->emailFlowStage(), u"sending"_s);
        m_sender.finish();
        QTRY_VERIFY(outcome->has_value());
        // The answer carries the ID the sender returned and the attachments' display names, not
        // their paths.
        QCOMPARE(**outcome, EmailReviewOutcome::sent(u"msg-1"_s, { u"menu.pdf"_s }));
        QVERIFY(!viewModel->emailFlow());
        QCOMPARE(m_sender.calls, 1);
        // Three changes: into review, into sending, and closed. The ignored approval and dismissal
        // must not emit a fourth.
        QCOMPARE(changes.count(), 3);
    }

    void aFailedSendKeepsTheDraftAndSendsItAgain()
    {
        m_sender.failures = 1;
        auto viewModel = makeViewModel();
        auto outcome = start(viewModel->requestEmailReview(draft()));
        EmailDraft edited = draft();
        edited.subject = u"Lunch on Friday"_s;
        // Approving with a draft replaces the one on the card. The edited subject is what the
        // failed card keeps, and what the later approveEmail() without an argument sends.
        viewModel->approveEmail(edited);
        QTRY_COMPARE(m_sender.calls, 1);
        m_sender.finish();
        QTRY_COMPARE(viewModel->emailFlowStage(), u"failed"_s);
        QCOMPARE(viewModel->emailFlowMessage(), u"Gmail did not take the message."_s);
        QCOMPARE(viewModel->emailFlow()->subject, edited);
        // A failure does not answer the call: it waits on until the mail is sent or the card is
        // given up.
        QVERIFY(!outcome->has_value());

        // The mail may have gone out: the retry goes ahead once the user says it did not.
        m_alerts.retryAnswer = true;
        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 2);
        QCOMPARE(m_alerts.retryServices, QStringList { u"Gmail"_s });
        m_sender.finish();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE((*outcome)->kind, EmailReviewOutcome::Kind::sent);
        // One entry after two attempts, because the failed send throws before it appends.
        QCOMPARE(m_sender.sent, QList<EmailDraft> { edited });
    }

    void aSecondDraftIsRefusedAndAStopLeavesTheReviewOpen()
    {
        auto viewModel = makeViewModel();
        auto first = start(viewModel->requestEmailReview(draft()));
        auto second = start(viewModel->requestEmailReview(draft(u"other@example.com"_s)));
        QTRY_VERIFY(second->has_value());
        // The refusal answers the second call at once, as a failure with a reason, and leaves the
        // first card and its call as they were.
        QCOMPARE(**second, EmailReviewOutcome::failed(u"Finish the current email draft before opening another."_s));
        QCOMPARE(viewModel->emailFlow(), std::optional(EmailFlowState::approval(draft())));

        // The stopped turn's call is released; the card stays and can still be sent.
        viewModel->stopCurrentTurn();
        QTRY_VERIFY(first->has_value());
        QCOMPARE(**first, EmailReviewOutcome::cancelled());
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        // The call was already answered by the stop, so this send has nobody to report to. It must
        // still go through and close the card.
        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 1);
        m_sender.finish();
        QTRY_VERIFY(!viewModel->emailFlow());
        QCOMPARE(m_sender.sent, QList<EmailDraft> { draft() });
    }

    // Two rules for a running write. Slack and Linear keep the card but release the call;
    // calendar, folder and vault leave both alone, so the call still gets the real result. In
    // review or after a failure, all five close and answer as declined. The note is the exception:
    // its review stays open with its call waiting.
    void aStopReleasesTheCardsNotInMidWrite_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("callReleased");
        QTest::newRow("Slack in review") << Card::slack << 0 << false << true;
        QTest::newRow("Slack posting: stays, its call released") << Card::slack << 1 << true << true;
        QTest::newRow("Slack failed") << Card::slack << 2 << false << true;
        QTest::newRow("Linear in review") << Card::linear << 0 << false << true;
        QTest::newRow("Linear submitting: stays, its call released") << Card::linear << 1 << true << true;
        QTest::newRow("calendar deletion to confirm") << Card::calendarDelete << 0 << false << true;
        QTest::newRow("calendar deleting: untouched") << Card::calendarDelete << 1 << true << false;
        QTest::newRow("calendar deletion failed") << Card::calendarDelete << 2 << false << true;
        QTest::newRow("folder deletion to confirm") << Card::folderDelete << 0 << false << true;
        QTest::newRow("folder deleting: untouched") << Card::folderDelete << 1 << true << false;
        QTest::newRow("new vault to confirm") << Card::vaultCreate << 0 << false << true;
        QTest::newRow("new vault creating: untouched") << Card::vaultCreate << 1 << true << false;
        QTest::newRow("new vault failed") << Card::vaultCreate << 2 << false << true;
        QTest::newRow("memory change answers false") << Card::memoryChange << 0 << false << true;
        QTest::newRow("note review stays") << Card::note << 0 << true << false;
    }

    void aStopReleasesTheCardsNotInMidWrite()
    {
        QFETCH(Card, card);
        QFETCH(int, stage);
        QFETCH(bool, staysOpen);
        QFETCH(bool, callReleased);
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        const OpenCard open = openCard(flows, card, stage);
        QVERIFY(open.isOpen());

        viewModel->stopCurrentTurn();
        // Lets released calls run to their result. Some rows expect that no answer comes, which a
        // QTRY macro cannot wait for, so the events are processed once and then both cases are
        // checked directly.
        QCoreApplication::processEvents();
        QCOMPARE(open.isOpen(), staysOpen);
        QCOMPARE(open.answered(), callReleased);
        if (callReleased)
            QVERIFY(open.declined());
        // The ledger record goes with a closed Slack or Linear card and stays with an open one.
        if (card == Card::slack)
            QCOMPARE(flows.slackLedgerID.has_value(), staysOpen);
        if (card == Card::linear)
            QCOMPARE(flows.linearLedgerID.has_value(), staysOpen);
    }

    // The reset goes further than a stop: it closes the note review, which a stop leaves open, and
    // drops the pending note request. The e-mail review survives both, though its call is answered
    // as cancelled.
    void theResetClosesTheNoteReviewButNotTheEmailReview()
    {
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        QSignalSpy noteChanges(&flows, &ReviewFlows::noteFlowChanged);
        const OpenCard note = openCard(flows, Card::note, 0);
        const OpenCard slack = openCard(flows, Card::slack, 0);
        flows.pendingNoteRequest = u"the standup"_s;
        auto email = start(viewModel->requestEmailReview(draft()));

        viewModel->resetConversation();
        QCoreApplication::processEvents();
        QVERIFY(!note.isOpen());
        QVERIFY(note.declined());
        QVERIFY(flows.pendingNoteRequest.isEmpty());
        // One change for opening the card and one for closing it: the spy is in place before the
        // card is opened.
        QCOMPARE(noteChanges.count(), 2);
        QVERIFY(!slack.isOpen());
        QVERIFY(slack.declined());
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        QTRY_VERIFY(email->has_value());
        QCOMPARE(**email, EmailReviewOutcome::cancelled());
    }

    // The calendar deletion as the user works its card: each step a word, the waiting call's
    // answer at the end.
    void theCalendarDeletionFollowsItsCard_data()
    {
        QTest::addColumn<QStringList>("steps");
        // `writes` counts deletions started, failed ones included. `changeNotes` counts
        // calendarDidChange posts, which come only after a success. So "fail then retry" expects 2
        // writes but 1 post.
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("changeNotes");
        QTest::newRow("decline") << QStringList { u"decline"_s } << 0 << false << 0;
        QTest::newRow("fail then retry")
            << QStringList { u"confirm"_s, u"fail"_s, u"confirm"_s, u"succeed"_s } << 2 << true << 1;
        QTest::newRow("fail then decline")
            << QStringList { u"confirm"_s, u"fail"_s, u"decline"_s } << 1 << false << 0;
        // Once the deletion runs, neither the decline nor the stop can take it back: the one write
        // goes on, and the call is answered as deleted.
        QTest::newRow("decline while deleting is ignored")
            << QStringList { u"confirm"_s, u"decline"_s, u"stop"_s, u"succeed"_s } << 1 << true << 1;
        QTest::newRow("a second confirm while deleting starts nothing")
            << QStringList { u"confirm"_s, u"confirm"_s, u"succeed"_s } << 1 << true << 1;
        QTest::newRow("stop releases the call") << QStringList { u"stop"_s } << 0 << false << 0;
    }
    void theCalendarDeletionFollowsItsCard()
    {
        QFETCH(QStringList, steps);
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        int changeNotes = 0;
        const QMetaObject::Connection watching = connect(&EventBus::shared(), &EventBus::posted, this,
            [&](const QString &name) { changeNotes += name == EventNames::calendarDidChange ? 1 : 0; });
        // A label is put up first so that the check after the request shows it being cleared, not
        // just absent.
        viewModel->showProgress(u"Checking your calendar…"_s);
        auto outcome = start(flows.requestCalendarDeleteConfirmation(standup));
        // The card replaces the progress label.
        QCOMPARE(viewModel->activeToolStatus(), std::nullopt);
        QCOMPARE(flows.calendarDelete().state(), std::optional(CalendarDeleteFlowState::approval(standup)));
        // Words other than confirm, decline and stop go to the deleter: "succeed" passes true, and
        // the remaining one, "fail", passes false.
        for (const QString &step : steps) {
            if (step == u"confirm"_s)
                flows.confirmCalendarDelete();
            else if (step == u"decline"_s)
                flows.dismissCalendarDelete();
            else if (step == u"stop"_s)
                viewModel->stopCurrentTurn();
            else
                m_deleter.finish(step == u"succeed"_s);
            // Each step has to take effect before the next. A confirmation must have reached the
            // deleter's gate, for instance, or the finish() of the following step would find
            // nothing to release.
            QCoreApplication::processEvents();
            if (step == u"fail"_s) {
                QTRY_COMPARE(flows.calendarDelete().state(),
                    std::optional(
                        CalendarDeleteFlowState::failed(u"Google Calendar could not delete the event."_s, standup)));
                // A failed write keeps the call waiting.
                QVERIFY(!outcome->has_value());
            }
        }
        QTRY_VERIFY(outcome->has_value());
        QFETCH(bool, deleted);
        QCOMPARE(**outcome, deleted ? CalendarDeleteOutcome::deleted(standup) : CalendarDeleteOutcome::cancelled());
        QCOMPARE(flows.calendarDelete().state(), std::nullopt);
        QTEST(m_deleter.calls, "writes");
        QTEST(changeNotes, "changeNotes");
        // The bus is shared and outlives this test, while the lambda refers to a local counter, so
        // the connection must end before the function returns.
        disconnect(watching);
    }

    // A request of a kind without refusal that finds an earlier call still waiting (a card of an
    // earlier turn) answers that one as declined instead of leaving it hanging.
    void aLaterRequestReleasesTheEarlierCallAsDeclined()
    {
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        auto first = start(flows.requestCalendarDeleteConfirmation(standup));
        const GoogleToolLogic::CalendarEvent review { .id = u"e2"_s };
        auto second = start(flows.requestCalendarDeleteConfirmation(review));
        QTRY_VERIFY(first->has_value());
        QCOMPARE(**first, CalendarDeleteOutcome::cancelled());
        // The later request now owns the card and its call waits as usual; only the earlier one
        // was answered.
        QVERIFY(!second->has_value());
        QCOMPARE(flows.calendarDelete().state(), std::optional(CalendarDeleteFlowState::approval(review)));

        auto memory = start(flows.requestMemoryChangeConfirmation({ .newKey = u"tea"_s }));
        auto laterMemory = start(flows.requestMemoryChangeConfirmation({ .newKey = u"coffee"_s }));
        // The same rule for the two other kinds, each with its own form of declined: false for a
        // memory change, discarded for a note.
        QTRY_VERIFY(memory->has_value());
        QCOMPARE(**memory, false);
        auto note = start(flows.requestNoteReview({ .title = u"One"_s }));
        auto laterNote = start(flows.requestNoteReview({ .title = u"Two"_s }));
        QTRY_VERIFY(note->has_value());
        QVERIFY((*note)->isDiscarded());
        QVERIFY(!laterMemory->has_value());
        QVERIFY(!laterNote->has_value());
    }

    void aMemoryChangeIsAppliedOnce()
    {
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        int applied = 0;
        std::optional<OneShot<void>> gate;
        ReviewFlows::Writes writes;
        // The write is held at a gate so that the second confirmation and the dismissal arrive
        // while it runs. The lambda refers to locals of this test, which is why the gate is opened
        // and the outcome awaited before the end.
        writes.applyMemoryChange = [&](MemoryLifecycleLogic::Change) -> QCoro::Task<void> {
            ++applied;
            OneShot<void> held;
            gate = held;
            auto waiting = held.wait();
            co_await waiting;
        };
        flows.setWrites(writes);
        auto outcome = start(flows.requestMemoryChangeConfirmation({ .newKey = u"tea"_s, .newText = u"Likes tea"_s }));
        flows.confirmMemoryChange();
        flows.confirmMemoryChange();
        flows.dismissMemoryChange();
        // Checked without processing events: confirmMemoryChange() starts the write during the
        // call. The gate is therefore set by the time it is resumed below.
        QCOMPARE(applied, 1);
        QVERIFY(flows.memoryChange().state().has_value());
        std::exchange(gate, std::nullopt)->resume();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, true);
        QCOMPARE(flows.memoryChange().state(), std::nullopt);
        QCOMPARE(applied, 1);
    }

    // Slack refuses a second draft, as e-mail does, where calendar, memory and note requests take
    // over the card and release the earlier call.
    void aSecondSlackDraftIsRefusedAndTheFirstStays()
    {
        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        const SlackMessageDraft draft { u"C1"_s, u"#general"_s, u"Shipped."_s, {} };
        auto first = start(flows.requestSlackReview(draft));
        auto second = start(flows.requestSlackReview({ u"C2"_s, u"#random"_s, u"Hi"_s, {} }));
        QTRY_VERIFY(second->has_value());
        QCOMPARE(**second, SlackPostOutcome::failed(u"Finish the current Slack draft before opening another."_s));
        QCOMPARE(flows.slackPost().state(), std::optional(SlackPostFlowState::approval(draft)));
        QVERIFY(!first->has_value());
    }

    // The e-mail's ledger record follows the card; the send failure is recorded by its certainty.
    void theEmailRecordFollowsTheReview()
    {
        auto viewModel = makeViewModel();
        viewModel->showProgress(u"Drafting your email…"_s);
        auto outcome = start(viewModel->requestEmailReview(draft()));
        QCOMPARE(viewModel->activeToolStatus(), std::nullopt);
        ActionRecord record = emailRecord(*viewModel);
        QCOMPARE(record.service, ActionRecord::Service::email);
        // The title is "Email: " followed by the subject, here "Lunch".
        QCOMPARE(record.title, u"Email: Lunch"_s);
        QCOMPARE(record.state, ActionRecord::State::awaiting);
        // The record is bound to the account connected when the review opened, stored as a
        // fingerprint and not as the address. Approval later depends on this match.
        QCOMPARE(record.connectionID, DraftAccounts::fingerprintOf(u"dana@example.com"_s));
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(record.recovery.value()), std::optional(draft()));

        EmailDraft edited = draft();
        edited.body = u"Friday at one?"_s;
        // Saves an edit into the record's recovery data before anything is sent, so a reopened
        // record shows the edited text.
        viewModel->recordEmailDraftInLedger(edited);
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(emailRecord(*viewModel).recovery.value()), std::optional(edited));

        m_sender.failures = 1;
        viewModel->approveEmail(edited);
        QTRY_COMPARE(m_sender.calls, 1);
        // Read while the sender is still held: the record says submitting before the outcome is
        // known.
        QCOMPARE(emailRecord(*viewModel).state, ActionRecord::State::submitting);
        m_sender.finish();
        QTRY_COMPARE(viewModel->emailFlowStage(), u"failed"_s);
        record = emailRecord(*viewModel);
        // A plain exception does not tell whether the mail went out, so the record becomes
        // uncertain, not failed, and its detail joins the error text with the advice to check
        // first.
        QCOMPARE(record.state, ActionRecord::State::uncertain);
        QCOMPARE(record.detail,
            u"Gmail did not take the message. Check Gmail before retrying; the action may have completed."_s);

        // An uncertain record is sent again only once the user says it did not go out.
        viewModel->approveEmail();
        QTRY_COMPARE(m_alerts.retryServices, QStringList { u"Gmail"_s });
        // The question was asked and answered no, so the count stays at the first attempt. Only
        // the next approval, answered yes, brings it to 2.
        QCOMPARE(m_sender.calls, 1);
        m_alerts.retryAnswer = true;
        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 2);
        // Taken while the card is still open, so that the finished record can be looked up without
        // relying on the card's ID after it closes.
        const QUuid id = *viewModel->reviewFlows()->emailLedgerID;
        m_sender.finish();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE((*outcome)->kind, EmailReviewOutcome::Kind::sent);
        record = m_ledger->record(id).value();
        QCOMPARE(record.state, ActionRecord::State::completed);
        // The draft is kept only as long as it may be needed again: completion removes it and adds
        // a link built from the returned ID, "msg-1".
        QCOMPARE(record.recovery, std::nullopt);
        QCOMPARE(record.link, QUrl(u"https://mail.google.com/mail/u/0/#sent/msg-1"_s));
    }

    void aDraftOfAnotherAccountIsNotSent_data()
    {
        QTest::addColumn<QString>("nowConnected");
        QTest::addColumn<std::optional<QString>>("scopes");
        QTest::newRow("another account") << u"sam@example.com"_s << std::optional<QString>();
        QTest::newRow("the same account without the send scope")
            << u"dana@example.com"_s << std::optional(u"https://www.googleapis.com/auth/calendar"_s);
        // The empty address is the signal for the test below to delete the account instead of
        // saving one.
        QTest::newRow("no account") << QString() << std::optional<QString>();
    }
    void aDraftOfAnotherAccountIsNotSent()
    {
        QFETCH(QString, nowConnected);
        QFETCH(std::optional<QString>, scopes);
        auto viewModel = makeViewModel();
        auto outcome = start(viewModel->requestEmailReview(draft()));
        if (nowConnected.isEmpty())
            KeychainStore::deleteItem(QString(KeychainStore::googleAccountItem));
        else
            connectGoogle(nowConnected, scopes);
        viewModel->approveEmail();
        QTRY_COMPARE(m_alerts.reconnects, 1);
        // Gives a send that should not happen the chance to show up before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_sender.calls, 0);
        // The refused approval goes back to review with the record still awaiting and the call
        // unanswered, so the user can reconnect and approve again.
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        QCOMPARE(emailRecord(*viewModel).state, ActionRecord::State::awaiting);
        QVERIFY(!outcome->has_value());
    }

    void aDismissedDraftCancelsItsRecordAndReopeningBringsItBack()
    {
        auto viewModel = makeViewModel();
        auto outcome = start(viewModel->requestEmailReview(draft()));
        const QUuid id = *viewModel->reviewFlows()->emailLedgerID;
        // The call's turn stops; the card stays; its record can be reopened over itself.
        viewModel->stopCurrentTurn();
        QTRY_VERIFY(outcome->has_value());
        // Set to true first, so that the later check shows the reopening closed the list of
        // actions.
        viewModel->setProperty("showingActions", true);
        viewModel->reopenLedgerRecord(id);
        QCOMPARE(viewModel->emailFlow(), std::optional(EmailFlowState::approval(draft())));
        QCOMPARE(viewModel->property("showingActions").toBool(), false);

        viewModel->dismissEmail();
        // Dismissing cancels the record and removes its draft. With nothing left to restore, the
        // reopening below has no effect.
        QCOMPARE(m_ledger->record(id)->state, ActionRecord::State::cancelled);
        QCOMPARE(m_ledger->record(id)->recovery, std::nullopt);
        viewModel->reopenLedgerRecord(id);
        QCOMPARE(viewModel->emailFlow(), std::nullopt);

        // A failed record with its draft reopens in review; a Slack record whose JSON lacks "text"
        // does nothing; another open draft of the service is left alone.
        ActionRecord failed = ActionRecord::make(
            ActionRecord::Service::email, u"Email: Lunch"_s, u"No."_s, ActionRecord::State::failed, m_clock.wallNow());
        // A cc different from the default draft's shows that the reopened card comes from this
        // record and not from the one dismissed above.
        failed.recovery = ReviewDraftCoding::encode(draft(u"c@example.com"_s));
        m_ledger->add(failed);
        ActionRecord slack = ActionRecord::make(
            ActionRecord::Service::slack, u"Slack"_s, QString(), ActionRecord::State::awaiting, m_clock.wallNow());
        slack.recovery = QByteArray("{\"channelID\":\"C1\",\"channelDisplayName\":\"#general\"}");
        m_ledger->add(slack);
        viewModel->reopenLedgerRecord(slack.id);
        QCOMPARE(viewModel->reviewFlows()->slackPost().state(), std::nullopt);
        viewModel->reopenLedgerRecord(failed.id);
        QCOMPARE(viewModel->emailFlow(), std::optional(EmailFlowState::approval(draft(u"c@example.com"_s))));
        QCOMPARE(viewModel->reviewFlows()->emailLedgerID, std::optional(failed.id));
        QVERIFY(!viewModel->emailAutoGenerate());
        // A copy with the same draft and a new ID. The two cards would look alike, so only
        // emailLedgerID can show that the open one was not replaced.
        ActionRecord other = failed;
        other.id = QUuid::createUuid();
        m_ledger->add(other);
        viewModel->reopenLedgerRecord(other.id);
        QCOMPARE(viewModel->reviewFlows()->emailLedgerID, std::optional(failed.id));

        // A Linear draft comes back in review under its own record.
        LinearWriteDraft comment;
        // A comment draft, not the default kind of Linear draft, has to survive encoding and
        // decoding for the state comparison below to hold.
        comment.kind = LinearWriteDraft::Kind::comment;
        comment.body = u"Fixed in 1.2"_s;
        comment.issueDisplayName = u"ENG-12"_s;
        ActionRecord linear = ActionRecord::make(ActionRecord::Service::linear, u"Comment on ENG-12"_s, QString(),
            ActionRecord::State::uncertain, m_clock.wallNow());
        linear.recovery = ReviewDraftCoding::encode(comment);
        m_ledger->add(linear);
        viewModel->reopenLedgerRecord(linear.id);
        QCOMPARE(viewModel->reviewFlows()->linear().state(), std::optional(LinearFlowState::approval(comment)));
        QCOMPARE(viewModel->reviewFlows()->linearLedgerID, std::optional(linear.id));
    }

    // Each record is bound to its own service's account: a connected Google account never stands
    // for Slack or Linear.
    void fingerprintsBelongToTheRecordsOwnService()
    {
        QCOMPARE(DraftAccounts::fingerprint(ActionRecord::Service::email),
            std::optional(DraftAccounts::fingerprintOf(u"dana@example.com"_s)));
        QCOMPARE(DraftAccounts::fingerprintOf(u"dana@example.com"_s).size(), 64);
        // The address is used as written: a capital D gives another fingerprint, so such an
        // account counts as a different one.
        QVERIFY(DraftAccounts::fingerprintOf(u"Dana@example.com"_s) != DraftAccounts::fingerprintOf(u"dana@example.com"_s));
        // A Google account is connected here, yet Slack has no fingerprint until an identity
        // source is set for it. Setting Slack's leaves Linear without one.
        QCOMPARE(DraftAccounts::fingerprint(ActionRecord::Service::slack), std::nullopt);
        QCOMPARE(DraftAccounts::fingerprint(ActionRecord::Service::github), std::nullopt);
        DraftAccounts::setIdentitySource(ActionRecord::Service::slack, [] { return std::optional(u"U123"_s); });
        QCOMPARE(DraftAccounts::fingerprint(ActionRecord::Service::slack), std::optional(DraftAccounts::fingerprintOf(u"U123"_s)));
        QCOMPARE(DraftAccounts::fingerprint(ActionRecord::Service::linear), std::nullopt);

        auto viewModel = makeViewModel();
        ReviewFlows &flows = *viewModel->reviewFlows();
        ActionRecord record = ActionRecord::make(
            ActionRecord::Service::slack, u"Slack"_s, QString(), ActionRecord::State::awaiting, m_clock.wallNow());
        m_ledger->add(record);
        // Ties the record to the flows by hand, in place of a review request, because recording a
        // draft writes to the record this ID names.
        flows.slackLedgerID = record.id;
        viewModel->recordSlackDraftInLedger({ u"C1"_s, u"#general"_s, u"Shipped."_s, {} });
        QCOMPARE(m_ledger->record(record.id)->connectionID, std::optional(DraftAccounts::fingerprintOf(u"U123"_s)));
        // A later recording keeps the account the draft was made under.
        DraftAccounts::setIdentitySource(ActionRecord::Service::slack, [] { return std::optional(u"U999"_s); });
        // The source now says U999, but only the text is updated. If the fingerprint moved along,
        // a draft made under one account could be taken for another's.
        viewModel->recordSlackDraftInLedger({ u"C1"_s, u"#general"_s, u"Shipped!"_s, {} });
        QCOMPARE(m_ledger->record(record.id)->connectionID, std::optional(DraftAccounts::fingerprintOf(u"U123"_s)));
        QCOMPARE(ReviewDraftCoding::decodeSlackDraft(*m_ledger->record(record.id)->recovery)->text, u"Shipped!"_s);
        // Identity sources are static and init() does not reset them, so this one is removed here
        // to keep it out of the tests that follow.
        DraftAccounts::setIdentitySource(ActionRecord::Service::slack, {});
    }

    void theEmailDraftJsonHasAllFiveKeys()
    {
        const EmailDraft bare { { u"a@example.com"_s }, {}, u"Hi"_s, u"Body"_s, {} };
        const QByteArray json = ReviewDraftCoding::encode(bare);
        // Compared byte for byte, which fixes the order of the keys and requires empty lists to be
        // written as [] instead of left out.
        QCOMPARE(json, QByteArray("{\"to\":[\"a@example.com\"],\"cc\":[],\"subject\":\"Hi\",\"body\":\"Body\",\"attachments\":[]}"));
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(json), std::optional(bare));
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(ReviewDraftCoding::encode(draft())), std::optional(draft()));
        // Only "cc" is missing. The decoder treats that as unreadable and does not fill in an
        // empty list, so the encoder must keep writing all five keys.
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft("{\"to\":[],\"subject\":\"\",\"body\":\"\",\"attachments\":[]}"),
            std::nullopt);
    }

    // Deadlines on the manual clock: a read that gives up, a fan-out that stops waiting.
    void readsGiveUpAtTheirDeadline()
    {
        std::function<QCoro::Task<int>(std::stop_token)> failing = [](std::stop_token) -> QCoro::Task<int> {
            throw std::runtime_error("offline");
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of arriving through the task.
            co_return 0;
        };
        auto fast = start(ToolDeadlines::readWithin<int>(m_clock, ToolDeadlines::calendarReadDeadline, failing));
        // The clock is not advanced here, so the empty result comes from the error and not from
        // the deadline. The caller sees the same nullopt for both.
        QTRY_VERIFY(fast->has_value());
        QCOMPARE(**fast, std::nullopt);

        ManualClock *clock = &m_clock;
        std::function<QCoro::Task<int>(std::stop_token)> slow = [clock](std::stop_token stop) -> QCoro::Task<int> {
            co_await clock->sleep(std::chrono::seconds(10), stop);
            co_return 7;
        };
        auto late = start(ToolDeadlines::readWithin<int>(m_clock, ToolDeadlines::calendarReadDeadline, slow));
        // The read would need 10 seconds. At 5999 ms it is still waited for, and one millisecond
        // more reaches the 6 second deadline, which pins the limit exactly.
        m_clock.advance(std::chrono::milliseconds(5999));
        QCoreApplication::processEvents();
        QVERIFY(!late->has_value());
        m_clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(late->has_value());
        QCOMPARE(**late, std::nullopt);

        // One source answers at once, one after a second, one only when cut off at four seconds.
        std::function<QCoro::Task<std::optional<QString>>(int, std::stop_token)> search
            = [clock](int source, std::stop_token stop) -> QCoro::Task<std::optional<QString>> {
            if (source == 0)
                co_return u"now"_s;
            // When the fan-out requests a stop, the sleep throws CancelledError. Catching it lets
            // the source still hand in a value, which then belongs to the result.
            try {
                co_await clock->sleep(std::chrono::seconds(source == 1 ? 1 : 30), stop);
            } catch (const CancelledError &) {
                co_return u"timed out"_s;
            }
            co_return u"later"_s;
        };
        auto fanned = start(ToolDeadlines::fanOutWithin<int, QString>(
            m_clock, ToolDeadlines::contextSearchDeadline, QList<int> { 0, 1, 2 }, search));
        // After one second sources 0 and 1 have answered, but source 2 sleeps for 30, so the
        // fan-out is still open.
        m_clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        QVERIFY(!fanned->has_value());
        // 1 + 3 seconds reach the four second deadline. Source 2 is cut off there, and its "timed
        // out" is collected with the other two answers.
        m_clock.advance(std::chrono::seconds(3));
        QTRY_VERIFY(fanned->has_value());
        QCOMPARE(**fanned, (QMap<int, QString> { { 0, u"now"_s }, { 1, u"later"_s }, { 2, u"timed out"_s } }));

        // Every source answers early: no waiting for the deadline.
        auto quick = start(ToolDeadlines::fanOutWithin<int, QString>(
            m_clock, ToolDeadlines::contextSearchDeadline, QList<int> { 0, 0 }, search));
        QTRY_VERIFY(quick->has_value());
        // Both entries are source 0, and results are keyed by source, so two answers leave one
        // entry in the map.
        QCOMPARE((*quick)->size(), 1);
    }
};

QTEST_GUILESS_MAIN(ReviewFlowsTest)
#include "reviewflowstest.moc"

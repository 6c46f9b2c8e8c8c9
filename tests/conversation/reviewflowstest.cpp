// The review cards: the e-mail review's states compared by value, approval only from review or
// failed, one draft at a time; what a stop and a reset do to every card and its waiting call.
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <array>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

EmailDraft draft(const QString &cc = u"b@example.com"_s)
{
    return { { u"a@example.com"_s }, { cc }, u"Lunch"_s, u"Friday at noon?"_s,
        { { u"1"_s, QUrl(u"file:///tmp/menu.pdf"_s), u"menu.pdf"_s, u"application/pdf"_s, 2048 } } };
}

/// Sends when released: fails the first `failures` sends, then succeeds.
class HeldSender : public TurnEmailSender {
public:
    int calls = 0;
    int failures = 0;
    QList<EmailDraft> sent;
    std::optional<OneShot<void>> release;

    QCoro::Task<QString> send(EmailDraft message) override
    {
        ++calls;
        OneShot<void> gate;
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
        if (release)
            std::exchange(release, std::nullopt)->resume();
    }
};

template <typename T> std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
{
    auto result = std::make_shared<std::optional<T>>();
    auto body = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<void> {
        *into = co_await running;
    };
    body(std::move(task), result);
    return result;
}

/// The cards of the stop table; `stage` 0 is the approval case, 1 the running write, 2 a failure.
enum class Card { slack, linear, calendarDelete, folderDelete, vaultCreate, memoryChange, note };

/// An open card with a waiting call: whether the card is still open, and whether the call got the
/// card's declined answer.
struct OpenCard {
    std::function<bool()> isOpen;
    std::function<bool()> declined;
    std::function<bool()> answered;
};

template <typename Subject, typename Outcome>
OpenCard openAt(ReviewFlowSlot<StagedFlow<Subject>, Outcome> &slot, int stage, Subject subject, Outcome declined)
{
    using State = StagedFlow<Subject>;
    auto result = start(slot.wait());
    const auto stages = std::array { State::Stage::approval, State::Stage::running, State::Stage::failed };
    slot.set(State { stages.at(std::size_t(stage)), std::move(subject), stage == 2 ? u"No."_s : QString() });
    return { [&slot] { return slot.state().has_value(); },
        [result, declined] { return result->has_value() && **result == declined; },
        [result] { return result->has_value(); } };
}

OpenCard openCard(ReviewFlows &flows, Card card, int stage)
{
    switch (card) {
    case Card::slack:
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
    case Card::memoryChange: {
        auto &slot = flows.memoryChange();
        auto result = start(slot.wait());
        slot.set(MemoryLifecycleLogic::Change { .newKey = u"coffee"_s, .newText = u"Drinks it black"_s });
        return { [&slot] { return slot.state().has_value(); }, [result] { return result->has_value() && !**result; },
            [result] { return result->has_value(); } };
    }
    case Card::note: {
        auto &slot = flows.note();
        auto result = start(slot.wait());
        slot.set(NoteFlowState::review(NoteDraft { .title = u"Standup"_s }));
        return { [&slot] { return slot.state().has_value(); },
            [result] { return result->has_value() && (*result)->isDiscarded(); },
            [result] { return result->has_value(); } };
    }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(EmailFlowState)
Q_DECLARE_METATYPE(Card)

class ReviewFlowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;
    HeldSender m_sender;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.email = &m_sender;
        environment.summaries = nullptr;
        return std::make_unique<SpotlightViewModel>(environment);
    }

private Q_SLOTS:
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void init()
    {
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
        QTEST(left == right, "equal");
    }

    void anApprovedDraftIsSentOnceAndAnswersTheWaitingCall()
    {
        auto viewModel = makeViewModel();
        QSignalSpy changes(viewModel.get(), &SpotlightViewModel::emailFlowChanged);
        auto outcome = start(viewModel->requestEmailReview(draft()));
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        viewModel->approveEmail();
        QCOMPARE(viewModel->emailFlowStage(), u"sending"_s);
        viewModel->approveEmail();
        viewModel->dismissEmail();
        QTRY_COMPARE(m_sender.calls, 1);
        QCOMPARE(viewModel->emailFlowStage(), u"sending"_s);
        m_sender.finish();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, EmailReviewOutcome::sent(u"msg-1"_s, { u"menu.pdf"_s }));
        QVERIFY(!viewModel->emailFlow());
        QCOMPARE(m_sender.calls, 1);
        QCOMPARE(changes.count(), 3);
    }

    void aFailedSendKeepsTheDraftAndSendsItAgain()
    {
        m_sender.failures = 1;
        auto viewModel = makeViewModel();
        auto outcome = start(viewModel->requestEmailReview(draft()));
        EmailDraft edited = draft();
        edited.subject = u"Lunch on Friday"_s;
        viewModel->editEmailDraft(edited);
        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 1);
        m_sender.finish();
        QTRY_COMPARE(viewModel->emailFlowStage(), u"failed"_s);
        QCOMPARE(viewModel->emailFlowMessage(), u"Gmail did not take the message."_s);
        QCOMPARE(viewModel->emailFlow()->subject, edited);
        QVERIFY(!outcome->has_value());

        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 2);
        m_sender.finish();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE((*outcome)->kind, EmailReviewOutcome::Kind::sent);
        QCOMPARE(m_sender.sent, QList<EmailDraft> { edited });
    }

    void aSecondDraftIsRefusedAndAStopLeavesTheReviewOpen()
    {
        auto viewModel = makeViewModel();
        auto first = start(viewModel->requestEmailReview(draft()));
        auto second = start(viewModel->requestEmailReview(draft(u"other@example.com"_s)));
        QTRY_VERIFY(second->has_value());
        QCOMPARE(**second, EmailReviewOutcome::failed(u"Finish the current email draft before opening another."_s));
        QCOMPARE(viewModel->emailFlow(), std::optional(EmailFlowState::approval(draft())));

        // The stopped turn's call is released; the card stays and can still be sent.
        viewModel->stopCurrentTurn();
        QTRY_VERIFY(first->has_value());
        QCOMPARE(**first, EmailReviewOutcome::cancelled());
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        viewModel->approveEmail();
        QTRY_COMPARE(m_sender.calls, 1);
        m_sender.finish();
        QTRY_VERIFY(!viewModel->emailFlow());
        QCOMPARE(m_sender.sent, QList<EmailDraft> { draft() });
    }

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
        QCOMPARE(noteChanges.count(), 2);
        QVERIFY(!slack.isOpen());
        QVERIFY(slack.declined());
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        QTRY_VERIFY(email->has_value());
        QCOMPARE(**email, EmailReviewOutcome::cancelled());
    }
};

QTEST_GUILESS_MAIN(ReviewFlowsTest)
#include "reviewflowstest.moc"

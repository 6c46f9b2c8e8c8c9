// The e-mail review card: states compared by value, approval only from review or failed, one draft
// at a time, and a stop that leaves the card open.
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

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

} // namespace

Q_DECLARE_METATYPE(EmailFlowState)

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

        viewModel->stopCurrentTurn();
        QCOMPARE(viewModel->emailFlowStage(), u"review"_s);
        QVERIFY(!first->has_value());

        viewModel->dismissEmail();
        QTRY_VERIFY(first->has_value());
        QCOMPARE(**first, EmailReviewOutcome::cancelled());
        QVERIFY(viewModel->emailFlowStage().isEmpty());
        QCOMPARE(m_sender.calls, 0);
    }
};

QTEST_GUILESS_MAIN(ReviewFlowsTest)
#include "reviewflowstest.moc"

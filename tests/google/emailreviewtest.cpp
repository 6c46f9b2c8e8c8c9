// The e-mail review: the form's rules (recipients, summary, Send's checks, attaching files), the
// view model's compose command and draft writing with its generation ids, and the card drawn
// offscreen inside the real approval deck, sending the form's draft through a held sender.
// test-timeout: 120
#include "integrations/google/ui/EmailReviewCard.h"
#include "integrations/google/ui/EmailReviewFormModel.h"

#include "conversation/ledger/ActionLedger.h"
#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"
#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ReviewDraftCoding.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/EmailReviewFormLogic.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/ClientServerFixture.h"
#include "support/QuickItems.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

/// Sends and writes when released; the first `sendFailures` sends fail.
class HeldMail : public TurnEmailSender {
public:
    // Compared with sends once the gate opens, and sends already counts the current call: with 1
    // here the first send throws, and a second would return "m-1".
    int sendFailures = 0;
    int sends = 0;
    QList<EmailDraft> sent;
    QList<EmailDraft> drafted;
    // Each call stores a new gate here and waits on it, so a test decides when the call goes on.
    // Only the newest call's gate is kept.
    std::optional<OneShot<void>> sendGate;
    std::optional<OneShot<void>> draftGate;
    bool draftFails = false;

    QCoro::Task<QString> send(EmailDraft message) override
    {
        // Counted on entry, with no suspension before the gate is stored, so a test that sees the
        // count rise can open the gate straight away.
        ++sends;
        OneShot<void> gate;
        sendGate = gate;
        auto waiting = gate.wait();
        co_await waiting;
        // Success or failure is settled on release, not on entry, so a test may still change the
        // outcome while the call is held.
        if (sends <= sendFailures)
            throw std::runtime_error("Gmail did not take the message.");
        // Reached only by sends that succeed, so a failed message raises the count but is absent
        // from this list.
        sent.append(message);
        co_return u"m-1"_s;
    }
    QCoro::Task<GeneratedEmail> draft(EmailDraft message, std::optional<QString>) override
    {
        // Recorded before the wait, unlike sent: the size tells a test that a write has started,
        // whatever becomes of it.
        drafted.append(message);
        OneShot<void> gate;
        draftGate = gate;
        auto waiting = gate.wait();
        co_await waiting;
        if (draftFails)
            throw std::runtime_error("The writer is busy.");
        co_return GeneratedEmail { u"Lunch Friday"_s, u"Hi Bob,\n\nLunch on Friday?"_s };
    }
    static void open(std::optional<OneShot<void>> &gate)
    {
        // The optional is emptied before the resume, so code that runs on release and stores a new
        // gate does not have it wiped afterwards. With no gate stored this does nothing, so a test
        // has to let the call reach its wait first.
        if (gate)
            std::exchange(gate, std::nullopt)->resume();
    }
};

// Lets the tests build an ApprovalCenter without a real window: it reports itself as never shown,
// gives a fixed frame, and ignores requests to present or resize.
class NoPanel : public ApprovalPanelWindow {
public:
    bool isShown() const override { return false; }
    std::optional<QRectF> visibleFrame() const override { return QRectF(0, 0, 1440, 900); }
    void setContentSize(const QSizeF &) override {}
    void present() override {}
    void orderOut() override {}
};

/// What a task ended with, for tasks the test lets run on their own.
template <typename T> struct Landed {
    // While the task runs, all three members keep their defaults; when it ends, one of them is
    // set, so a test can poll them.
    std::optional<T> value;
    bool cancelled = false;
    bool failed = false;
};
// Runs the task on its own and returns at once. The result is shared between the coroutine and the
// test, so it stays alive whichever lets go first.
template <typename T> std::shared_ptr<Landed<T>> land(QCoro::Task<T> task)
{
    auto into = std::make_shared<Landed<T>>();
    // The task and the result are passed as parameters because a coroutine keeps its parameters in
    // its own frame. Captures would live in the temporary lambda, which is gone once this
    // statement ends, while the coroutine may still be suspended.
    [](QCoro::Task<T> running, std::shared_ptr<Landed<T>> out) -> QCoro::Task<void> {
        try {
            out->value = co_await running;
        } catch (const CancelledError &) {
            // Caught ahead of the catch-all, so that a cancelled task can be told from one that
            // failed.
            out->cancelled = true;
        } catch (...) {
            out->failed = true;
        }
    }(std::move(task), into);
    return into;
}

/// The form model of the form the sheet shows now.
EmailReviewFormModel *shownForm(QQuickItem *sheet)
{
    const QList<QQuickItem *> forms = QuickTesting::itemsNamed(sheet, QStringLiteral("emailForm"));
    // An item without a parent is treated as no form, since the model is read from the parent's
    // "form" property. Callers get null and can try again.
    if (forms.isEmpty() || !forms.first()->parentItem())
        return nullptr;
    return forms.first()->parentItem()->property("form").value<EmailReviewFormModel *>();
}

/// The labels of the failure view's buttons, in order.
QStringList actionLabels(QQuickItem *sheet)
{
    QStringList labels;
    for (QQuickItem *row : QuickTesting::itemsNamed(sheet, QStringLiteral("actionRow")))
        for (QQuickItem *child : row->childItems())
            if (child->property("role").isValid())
                labels.append(child->property("text").toString());
    return labels;
}

} // namespace

class EmailReviewTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleOAuth };
    QTemporaryDir m_dir;
    ManualClock m_clock;
    HeldMail m_mail;
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<SpotlightViewModel> m_viewModel;
    QQmlEngine m_engine;

    // The access token runs out 3600 seconds from the real time, not from m_clock. The address
    // matters too: emailCommand() expects the ledger record to carry its fingerprint.
    void storeAccount()
    {
        const KeychainStore::GoogleAccount account { u"at"_s, u"rt"_s, QDateTime::currentDateTimeUtc().addSecs(3600),
            u"ada@example.com"_s, std::nullopt };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
    }
    // Finds the record through the id held by the review flow. Without an id, or with an id the
    // ledger does not know, the result is a default record.
    ActionRecord emailRecord() const
    {
        const auto id = m_viewModel->reviewFlows()->emailLedgerID;
        return id ? m_ledger->record(*id).value_or(ActionRecord()) : ActionRecord();
    }
    // Sets the length with resize(), so a file near the attachment limit needs no buffer of that
    // size. Using a name again truncates the earlier file, and a failure gives an empty path.
    QString writeFile(const QString &name, qint64 size)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return {};
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring has to run before the first init(), which stores an account in it.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QmlEngineSetup::prepare(m_engine);
    }
    // Qt Test calls this before every test function and every data row, so no row sees the ledger
    // or drafts of the one before.
    void init()
    {
        storeAccount();
        m_mail.sendFailures = 0;
        m_mail.sends = 0;
        m_mail.sent.clear();
        m_mail.drafted.clear();
        m_mail.sendGate.reset();
        m_mail.draftGate.reset();
        m_mail.draftFails = false;
        // The old ledger can be replaced here because cleanup() has already destroyed the view
        // model that pointed to it. The new one must exist before the environment takes its
        // address.
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.email = &m_mail;
        environment.summaries = nullptr;
        environment.ledger = m_ledger.get();
        m_viewModel = std::make_unique<SpotlightViewModel>(environment);
    }
    void cleanup()
    {
        m_viewModel.reset();
        KeychainStore::deleteAll();
    }

    void recipients_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parsed");
        QTest::addColumn<bool>("valid");
        // Repeats are found without regard to case, and the first spelling is the one that stays.
        QTest::newRow("repeat in another case, semicolon and line feed")
            << u"Bob@Example.com; bob@example.com\n"_s << QStringList { u"Bob@Example.com"_s } << true;
        QTest::newRow("commas, blanks and empty pieces")
            << u" a@x.io ,, b@y.org ,"_s << QStringList { u"a@x.io"_s, u"b@y.org"_s } << true;
        // Parsing and checking are separate: a malformed address stays in the parsed list, so that
        // the check can refuse it instead of it vanishing unnoticed.
        QTest::newRow("no dot after the at sign") << u"bob@localhost"_s << QStringList { u"bob@localhost"_s } << false;
        QTest::newRow("two at signs") << u"a@b@c.io"_s << QStringList { u"a@b@c.io"_s } << false;
        // A blank is trimmed at the ends of a piece but does not separate addresses, so this stays
        // one piece and fails the check.
        QTest::newRow("a blank inside") << u"bob smith@x.io"_s << QStringList { u"bob smith@x.io"_s } << false;
        // Separators alone give an empty list, which counts as valid because the check used here
        // is the one for Cc, a field that may be left empty.
        QTest::newRow("empty") << u" \n ;"_s << QStringList {} << true;
    }
    void recipients()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parsed);
        QCOMPARE(EmailReviewForm::parseRecipients(text), parsed);
        QTEST(!EmailReviewForm::ccIsInvalid(parsed), "valid");
        // Line breaks never pass inside an address, whatever the rest looks like.
        QVERIFY(!EmailReviewForm::isValidAddress(u"a@b.io\r\nBcc: c@d.io"_s));
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QList<qint64>>("files");
        QTest::addColumn<QString>("text");
        // A Cc address does not make up for a missing To.
        QTest::newRow("no recipient") << QStringList {} << QStringList { u"c@x.io"_s } << QList<qint64> {}
                                      << u"Add a recipient to send."_s;
        QTest::newRow("one alone") << QStringList { u"a@x.io"_s } << QStringList {} << QList<qint64> {}
                                   << u"Sends to a@x.io via Gmail."_s;
        // The others are all To and Cc addresses less the one that is named: 1 + 1 - 1 = 1.
        QTest::newRow("one To and one Cc") << QStringList { u"a@x.io"_s } << QStringList { u"c@x.io"_s }
                                           << QList<qint64> {} << u"Sends to a@x.io and 1 other via Gmail."_s;
        // Here 2 + 1 - 1 = 2 others, and 1,200,000 + 34,000 = 1,234,000 bytes, shown as 1.2 MB.
        // The sizes use decimal units.
        QTest::newRow("two To, one Cc, two files")
            << QStringList { u"a@x.io"_s, u"b@x.io"_s } << QStringList { u"c@x.io"_s } << QList<qint64> { 1'200'000, 34'000 }
            << u"Sends to a@x.io and 2 others with 2 files (1.2 MB) via Gmail."_s;
        // 512,000 bytes read as 512 KB; with units of 1024 it would be 500.
        QTest::newRow("one file") << QStringList { u"a@x.io"_s } << QStringList {} << QList<qint64> { 512'000 }
                                  << u"Sends to a@x.io with 1 file (512 KB) via Gmail."_s;
    }
    void summary()
    {
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QList<qint64>, files);
        QList<EmailAttachment> attachments;
        // Only the size differs between files. The current list length serves as the id, giving
        // "0", "1" and so on.
        for (const qint64 size : files)
            attachments.append({ QString::number(attachments.size()), QUrl(), u"f"_s, u"text/plain"_s, size });
        QTEST(EmailReviewForm::summaryText(to, cc, attachments), "text");
    }

    void sendChecks_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no recipient") << u""_s << u""_s << u"Hi"_s << u"Body"_s << false
                                      << EmailReviewForm::noRecipientMessage << u"to"_s;
        // Every field is wrong here, which pins the order: To is reported before Cc, subject and
        // content.
        QTest::newRow("bad To first") << u"bob@"_s << u"also bad"_s << u""_s << u""_s << false
                                      << EmailReviewForm::badToMessage << u"to"_s;
        QTest::newRow("bad Cc") << u"a@x.io"_s << u"c@x"_s << u"Hi"_s << u"Body"_s << false
                                << EmailReviewForm::badCcMessage << u"cc"_s;
        // Blanks alone count as no subject.
        QTest::newRow("subject of spaces") << u"a@x.io"_s << u""_s << u"   "_s << u"Body"_s << false
                                           << EmailReviewForm::noSubjectMessage << u"subject"_s;
        // Content can be a body or a file, so the message comes without a field to focus.
        QTest::newRow("no content") << u"a@x.io"_s << u""_s << u"Hi"_s << u" \n "_s << false
                                    << EmailReviewForm::noContentMessage << u""_s;
        QTest::newRow("a file is content") << u"a@x.io"_s << u""_s << u"Hi"_s << u""_s << true << u""_s << u""_s;
        QTest::newRow("passes") << u"a@x.io, b@y.org"_s << u""_s << u"Hi"_s << u"Body"_s << false << u""_s << u""_s;
    }
    void sendChecks()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(bool, attached);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The form has no card, so the rows look only at what the checks leave in the form: the
        // message and the field to focus.
        EmailReviewFormModel form;
        form.setTo(to);
        form.setCc(cc);
        form.setSubject(subject);
        form.setBodyText(body);
        if (attached)
            form.addAttachments({ QUrl::fromLocalFile(writeFile(u"notes.txt"_s, 10)) });
        form.send();
        QCOMPARE(form.validationMessage(), message);
        QCOMPARE(form.focusedField(), focus);
        if (message == EmailReviewForm::noRecipientMessage)
            QVERIFY(form.toInvalid());
    }

    void attaching()
    {
        // Ten bytes below the limit, so that adding ten.txt lands exactly on it and one.txt would
        // go one byte over.
        const QString big = writeFile(u"big.bin"_s, EmailAttachments::maxTotalBytes - 10);
        const QString ten = writeFile(u"ten.txt"_s, 10);
        const QString one = writeFile(u"one.txt"_s, 1);
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_s));
        EmailReviewFormModel form;
        form.setTo(u"a@x.io"_s);
        form.setSubject(u"Files"_s);
        // Sent without body or files on purpose: it leaves a message behind, and the attaching
        // below must clear it.
        form.send();
        QCOMPARE(form.validationMessage(), EmailReviewForm::noContentMessage);

        // Exactly the limit passes; the folder is reported and the files around it still attach.
        form.addAttachments({ QUrl::fromLocalFile(big), QUrl::fromLocalFile(m_dir.filePath(u"folder"_s)),
            QUrl::fromLocalFile(ten) });
        QCOMPARE(form.attachments().size(), 2);
        QVERIFY(form.errorLine().contains(u"folder"_s));
        QCOMPARE(form.validationMessage(), QString());

        // One byte more is refused by name; a file already attached is skipped without a problem.
        form.addAttachments({ QUrl::fromLocalFile(one) });
        QCOMPARE(form.attachments().size(), 2);
        QVERIFY2(form.errorLine().contains(u"one.txt"_s), qPrintable(form.errorLine()));
        // The total is already at the limit, yet no size problem is reported, because the file is
        // recognised as attached. The call also clears the error line left by one.txt.
        form.addAttachments({ QUrl::fromLocalFile(ten) });
        QCOMPARE(form.attachments().size(), 2);
        QCOMPARE(form.errorLine(), QString());

        // Removing a file gives its bytes back to the total, so the single byte refused above now
        // fits.
        form.removeAttachment(form.attachments().constLast().id);
        form.addAttachments({ QUrl::fromLocalFile(one) });
        QCOMPARE(form.attachments().constLast().filename, u"one.txt"_s);
    }

    void emailCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("writes");
        // Addresses at the start become recipients, with the punctuation around them dropped. The
        // rest is the note, where the double blank shrinks to one.
        QTest::newRow("two addresses in punctuation, then a note")
            << u"bob@example.com, ;sue@example.org; lunch friday  at noon"_s
            << QStringList { u"bob@example.com"_s, u"sue@example.org"_s } << u"lunch friday at noon"_s << true;
        // A bare command still opens a draft, but with no note there is nothing to write from, so
        // no writing is asked for.
        QTest::newRow("nothing") << QString() << QStringList {} << QString() << false;
        QTest::newRow("an at sign without a dot stays in the note")
            << u"ping ops@localhost"_s << QStringList {} << u"ping ops@localhost"_s << true;
    }
    void emailCommand()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, to);
        QFETCH(QString, body);
        QFETCH(bool, writes);
        // Filled in first, so that the empty query checked below shows that the command cleared
        // it.
        m_viewModel->setQuery(u"/gmail "_s + text);
        m_viewModel->startEmailCommand(text);
        QCOMPARE(m_viewModel->query(), QString());
        // The note goes into the body and the subject line stays empty until something is written.
        const EmailDraft opened { to, {}, QString(), body, {} };
        QCOMPARE(m_viewModel->emailFlow(), std::optional(EmailFlowState::approval(opened)));
        QVERIFY(m_viewModel->emailComposeMode());
        QCOMPARE(m_viewModel->emailAutoGenerate(), writes);
        // The drafting state is on as soon as the command returns, before generateEmailDraft() has
        // been called.
        QCOMPARE(m_viewModel->emailDraftIsGenerating(), writes);
        const ActionRecord record = emailRecord();
        QCOMPARE(record.title, u"Email draft"_s);
        QCOMPARE(record.state, ActionRecord::State::awaiting);
        // The ledger record carries the whole draft in coded form, and decoding it must give back
        // exactly what the flow shows.
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(record.recovery.value()), std::optional(opened));
        QCOMPARE(record.connectionID, DraftAccounts::fingerprintOf(u"ada@example.com"_s));

        // One draft at a time.
        m_viewModel->startEmailCommand(u"other@example.com"_s);
        // The flow's subject is the entire EmailDraft under review, not the mail's subject line.
        QCOMPARE(m_viewModel->emailFlow()->subject, opened);
        QCOMPARE(m_ledger->records().size(), 1);
    }

    void emailCommandWithoutAccountOpensSettings()
    {
        // The view model already exists at this point, so the command must look for the account
        // when it runs.
        KeychainStore::deleteAll();
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        m_viewModel->setQuery(u"/gmail bob@example.com"_s);
        m_viewModel->startEmailCommand(u"bob@example.com"_s);
        QCOMPARE(m_viewModel->query(), QString());
        QVERIFY(!m_viewModel->emailFlow());
        QVERIFY(m_ledger->records().isEmpty());
        // The events are awaited through the event loop, and their order counts: settings open
        // first, then the section is chosen.
        QTRY_COMPARE(posted.count(), 2);
        QCOMPARE(posted.at(0).at(0).toString(), EventNames::openSettingsRequested);
        QCOMPARE(posted.at(1).at(0).toString(), EventNames::settingsSectionRequested);
        QCOMPARE(posted.at(1).at(1).toString(), u"integrations"_s);
    }

    void writingAndItsGenerations()
    {
        m_viewModel->startEmailCommand(u"bob@example.com lunch friday"_s);
        auto first = land(m_viewModel->generateEmailDraft(m_viewModel->emailFlow()->subject));
        QTRY_COMPARE(m_mail.drafted.size(), 1);
        QCOMPARE(m_mail.drafted.first().body, u"lunch friday"_s);
        // The request to write is used up once the run starts, so it cannot set off a second one.
        QVERIFY(!m_viewModel->emailAutoGenerate());
        HeldMail::open(m_mail.draftGate);
        QTRY_VERIFY(first->value.has_value());
        QCOMPARE(first->value->subject, u"Lunch Friday"_s);
        QVERIFY(!m_viewModel->emailDraftIsGenerating());
        // The recipients come from the command, the subject and body from the writer, whose text
        // replaces the note.
        const EmailDraft republished { { u"bob@example.com"_s }, {}, u"Lunch Friday"_s, u"Hi Bob,\n\nLunch on Friday?"_s, {} };
        QCOMPARE(m_viewModel->emailFlow(), std::optional(EmailFlowState::approval(republished)));
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(emailRecord().recovery.value()), std::optional(republished));

        // A result landing after the draft was dismissed changes nothing and ends as cancelled.
        auto late = land(m_viewModel->generateEmailDraft(republished));
        QTRY_COMPARE(m_mail.drafted.size(), 2);
        // Dismissing ends the drafting state at once, although the writer is still held at its
        // gate.
        m_viewModel->dismissEmail();
        QVERIFY(!m_viewModel->emailDraftIsGenerating());
        HeldMail::open(m_mail.draftGate);
        QTRY_VERIFY(late->cancelled);
        QVERIFY(!m_viewModel->emailFlow());

        // An older run finishing does not end a newer run's drafting state.
        m_viewModel->startEmailCommand(u"note"_s);
        // An id that belongs to no run, standing for one that has been replaced.
        const QUuid stale = QUuid::createUuid();
        auto running = land(m_viewModel->generateEmailDraft(m_viewModel->emailFlow()->subject));
        m_viewModel->finishEmailDraftGeneration(stale);
        QVERIFY(m_viewModel->emailDraftIsGenerating());
        // Set while the call is already held; it still takes effect because draft() reads the flag
        // after its gate opens.
        m_mail.draftFails = true;
        HeldMail::open(m_mail.draftGate);
        QTRY_VERIFY(!m_viewModel->emailDraftIsGenerating());
        QVERIFY(running->failed);
        // A failed write leaves the note in the body, so nothing the user typed is lost.
        QCOMPARE(m_viewModel->emailFlow()->subject.body, u"note"_s);
    }

    void writingFromTheNoteAndAModelsDraft()
    {
        // The center and the deck both get functions that read the flows from the view model on
        // each call, so neither keeps a copy that could go stale.
        ApprovalCenter center({ &m_clock, [this] { return approvalFlowsOf(*m_viewModel); },
            [](ApprovalCenter &) { return std::make_unique<NoPanel>(); }, [] { return true; } });
        ApprovalDeckModel deck(center, [this] { return approvalFlowsOf(*m_viewModel); });
        // Without this connection the deck would not hear that an e-mail flow has opened, changed
        // or closed.
        connect(m_viewModel.get(), &SpotlightViewModel::emailFlowChanged, &deck, &ApprovalDeckModel::flowsChanged);
        EmailReviewCard card(*m_viewModel, deck);

        // A note to write from: no header, only the writing line, drops refused; it runs once.
        m_viewModel->startEmailCommand(u"bob@example.com thank them for the review"_s);
        QVERIFY(!card.showsHeader());
        // Shown first, its card handed over afterwards, as the deck's loader does.
        EmailReviewFormModel form;
        // Without a card this must do nothing and must not use up the single run, because the same
        // call has to work once the card is set.
        form.autoGenerateIfNeeded();
        QCOMPARE(m_mail.drafted.size(), 0);
        form.setCard(&card);
        QVERIFY(form.showsProgress());
        QVERIFY(!form.handleDrop({ QUrl::fromLocalFile(writeFile(u"late.txt"_s, 3)) }));
        form.autoGenerateIfNeeded();
        QTRY_COMPARE(m_mail.drafted.size(), 1);
        HeldMail::open(m_mail.draftGate);
        QTRY_VERIFY(!form.showsProgress());
        QCOMPARE(form.subject(), u"Lunch Friday"_s);
        QCOMPARE(form.to(), u"bob@example.com"_s);
        // The file dropped during the writing was refused outright, not kept for later.
        QVERIFY(form.attachments().isEmpty());
        form.autoGenerateIfNeeded();
        QCOMPARE(m_mail.drafted.size(), 1);
        QVERIFY(card.showsHeader());
        m_viewModel->dismissEmail();

        // A model's draft: the review title, and a sending line that names the upload.
        EmailDraft proposed { { u"sue@example.org"_s }, {}, u"Notes"_s, u"Attached."_s, {} };
        // The task ends only when the review is decided, so it is left to run while the test acts
        // through the card.
        auto waiting = land(m_viewModel->requestEmailReview(proposed));
        QCOMPARE(card.title(), u"Review before sending"_s);
        QCOMPARE(card.subtitle(), u"Gmail needs your confirmation"_s);
        QVERIFY(!card.composeMode());
        // The file is added to the draft given to send(), not to the one proposed, so the
        // comparison with m_mail.sent proves that the edited draft goes out.
        proposed.attachments = EmailReviewForm::addAttachments({}, { QUrl::fromLocalFile(writeFile(u"notes.txt"_s, 9)) })
                                   .attachments;
        card.send(proposed);
        QTRY_COMPARE(card.stage(), u"sending"_s);
        QCOMPARE(card.sendingTitle(), u"Uploading and sending email…"_s);
        HeldMail::open(m_mail.sendGate);
        QTRY_VERIFY(waiting->value.has_value());
        QCOMPARE(*waiting->value, EmailReviewOutcome::sent(u"m-1"_s, { u"notes.txt"_s }));
        QCOMPARE(m_mail.sent, QList<EmailDraft> { proposed });
    }

    void cardInTheDeck()
    {
        ApprovalCenter center({ &m_clock, [this] { return approvalFlowsOf(*m_viewModel); },
            [](ApprovalCenter &) { return std::make_unique<NoPanel>(); }, [] { return true; } });
        ApprovalDeckModel deck(center, [this] { return approvalFlowsOf(*m_viewModel); });
        connect(m_viewModel.get(), &SpotlightViewModel::emailFlowChanged, &deck, &ApprovalDeckModel::flowsChanged);
        EmailReviewCard card(*m_viewModel, deck);
        // Ties the e-mail kind to its QML file and its model, which the deck then offers as the
        // current card once a flow opens.
        deck.registerCard(ApprovalKind::email, QmlEngineSetup::screenUrl(u"EmailReviewSheet.qml"_s), &card);

        m_viewModel->startEmailCommand(u"bob@example.com"_s);
        QCOMPARE(deck.card().value(u"model"_s).value<QObject *>(), static_cast<QObject *>(&card));
        // Drawn by the deck, which loads the card and hands it its model.
        QQuickWindow window;
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"ApprovalDeck.qml"_s));
        std::unique_ptr<QObject> made(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&deck) } }));
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *deckItem = qobject_cast<QQuickItem *>(made.get());
        // This sets only the visual parent. The unique_ptr still owns the item and, being declared
        // after the window, destroys it first.
        deckItem->setParentItem(window.contentItem());
        deckItem->setSize({ 460, 520 });
        const QList<QQuickItem *> loaders = QuickTesting::itemsNamed(deckItem, u"deckCard"_s);
        QVERIFY(!loaders.isEmpty());
        // The loader may not have its item yet, so the test waits before reading it.
        QTRY_VERIFY(loaders.first()->property("item").value<QQuickItem *>());
        auto *sheet = loaders.first()->property("item").value<QQuickItem *>();
        QCOMPARE(sheet->property("cardModel").value<QObject *>(), static_cast<QObject *>(&card));
        const auto visibleText = [sheet](const QString &name) {
            // Only visible items count, and none found gives an empty string, so a hidden label
            // fails the comparison instead of reading past an empty list.
            const QStringList found = QuickTesting::textsOf(sheet, name, QuickTesting::Visibility::VisibleOnly);
            return found.isEmpty() ? QString() : found.first();
        };
        QCOMPARE(visibleText(u"headerTitle"_s), u"New email"_s);
        QCOMPARE(visibleText(u"headerSubtitle"_s), u"Gmail compose"_s);
        QCOMPARE(visibleText(u"emailSummary"_s), u"Sends to bob@example.com via Gmail."_s);

        // The form refuses an empty subject, then sends what it holds.
        EmailReviewFormModel *form = shownForm(sheet);
        QVERIFY(form);
        form->setBodyText(u"See you at noon."_s);
        // A change in the form reaches the ledger record at once, without any send.
        QCOMPARE(ReviewDraftCoding::decodeEmailDraft(emailRecord().recovery.value())->body, u"See you at noon."_s);
        form->send();
        QCOMPARE(visibleText(u"validationMessage"_s), u"Add a subject."_s);
        QCOMPARE(m_mail.sends, 0);
        form->setSubject(u"Lunch"_s);
        // The next send raises the count to 1, and 1 <= 1 makes it throw once the gate opens. The
        // refused attempt above did not count.
        m_mail.sendFailures = 1;
        form->send();
        QTRY_COMPARE(m_mail.sends, 1);
        QCOMPARE(card.stage(), u"sending"_s);
        QVERIFY(!card.showsHeader());
        QCOMPARE(card.sendingTitle(), u"Sending email…"_s);

        // A failure shows the three actions; Edit Draft brings the failed draft back to review.
        HeldMail::open(m_mail.sendGate);
        QTRY_COMPARE(card.stage(), u"failed"_s);
        QCOMPARE(visibleText(u"headerTitle"_s), u"Couldn't send"_s);
        QCOMPARE(actionLabels(sheet), (QStringList { u"Try Again"_s, u"Edit Draft"_s, u"Don't Send"_s }));
        const EmailDraft failed = m_viewModel->emailFlow()->subject;
        QCOMPARE(failed.subject, u"Lunch"_s);
        QCOMPARE(failed.body, u"See you at noon."_s);
        card.edit();
        QCOMPARE(m_viewModel->emailFlow(), std::optional(EmailFlowState::approval(failed)));
        // The form is looked up afresh on each try, because the one found earlier need not be the
        // one the sheet shows after the edit.
        QTRY_VERIFY(shownForm(sheet) && shownForm(sheet)->subject() == u"Lunch"_s);

        // Don't Send closes the flow after the click; the deck keeps drawing the last card.
        card.cancel();
        // The flow is still there right after cancel() and goes only when the event loop runs, so
        // the click handler finishes with the card intact.
        QVERIFY(m_viewModel->emailFlow());
        QTRY_VERIFY(!m_viewModel->emailFlow());
        // With no flow left, the stage reads "review" again.
        QCOMPARE(card.stage(), u"review"_s);
        QCOMPARE(m_ledger->records().first().state, ActionRecord::State::cancelled);
    }
};

// Supplies main() with the application object the window and QML engine need. The include after it
// brings in the meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(EmailReviewTest)
#include "emailreviewtest.moc"

// The action ledger on real sealed files: the bound and its order, the stored form read back,
// clearing, an unreadable file set aside, and failed approved writes.
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/OutwardWriteError.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/slack/SlackError.h"
#include "models/TransportError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <openssl/rand.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Returns a fresh random key. The buffer is allocated uninitialised because RAND_bytes overwrites
// all of it, and it is exactly AtRestKey::size bytes long, the length given to both calls. The
// result of fromBytes is dereferenced directly, so a key must have come back.
AtRestKey ledgerTestKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// A fixed UTC time that records are dated from, so orders and stored dates do not depend on when
// or in which time zone the test runs.
const QDateTime ledgerBase = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

/// A finished record updated `minutes` after the base time.
ActionRecord finished(int minutes, std::optional<QUuid> workflow = std::nullopt)
{
    // The record starts out completed, which makes it subject to the bound and to clearing. Tests
    // that need another state change it on the returned copy before adding it.
    ActionRecord record = ActionRecord::make(ActionRecord::Service::slack, u"Slack message"_s, QString(),
        ActionRecord::State::completed, ledgerBase.addSecs(60 * minutes));
    record.workflowID = workflow;
    return record;
}

// Keeps the order of the input, so comparing two id lists checks which records are present and how
// they are sorted, while leaving their other fields out of it.
QList<QUuid> idsOf(const QList<ActionRecord> &records)
{
    QList<QUuid> ids;
    for (const ActionRecord &record : records)
        ids.append(record.id);
    return ids;
}

// Lets a plain test function wait for a coroutine. QCoro::waitFor runs a nested event loop until
// the task ends, so a running application object is needed. settle() turns the task's end into an
// Outcome, and value() is called on it even when T is void, where there is nothing to return.
template <typename T> T runLedgerTask(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(settle(std::move(task)));
    if constexpr (std::is_void_v<T>)
        outcome.value();
    else
        return std::move(outcome).value();
}

} // namespace

// Each test works on a ledger backed by a sealed file in a temporary directory. Tests either add
// records through the ledger or plant stored JSON with writeStored(), then open a second ledger on
// the same path to see what really reached the disk. Files written by one ledger open in the next
// because both use m_key, and times come from m_clock instead of the system clock.
class ActionLedgerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made once with the test object and kept across its tests, while the directory is replaced
    // before each one. writeStored() and openLedger() have to use this same key, or the planted
    // file would count as unreadable.
    AtRestKey m_key = ledgerTestKey();
    // Handed to each ledger. Changing it moves the time that an already open ledger sees, which
    // the failed-write test relies on when it advances the clock after opening.
    ManualClock m_clock { {}, ledgerBase };

    // Goes through m_dir, so it can be used only once init() has run.
    [[nodiscard]] QString path() const { return m_dir->filePath(QString(ActionLedger::fileName)); }

    // Returns a ledger that has finished reading its file, so callers can look at records() at
    // once. A missing file gives an empty ledger. Calling it again after a flush, or after the
    // first ledger is gone, acts as the next run of the app.
    std::unique_ptr<ActionLedger> openLedger()
    {
        // The sealing and opening callbacks each capture a copy of the key, so they hold no
        // reference to the test object.
        const AtRestKey key = m_key;
        auto ledger = std::make_unique<ActionLedger>(
            ActionLedger::sealedFile(
                path(), [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
                [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }),
            m_clock);
        runLedgerTask(ledger->load());
        return ledger;
    }

    /// Seals `json` into the ledger's file, as an earlier run would have left it.
    void writeStored(const QByteArray &json)
    {
        // A failing QVERIFY in this helper returns from the helper only; the calling test carries
        // on. The QFile is a local, so its destructor closes it and writes out buffered bytes
        // before the caller opens a ledger on the same path.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(AtRestEnvelope::sealUtf8(json, m_key).value());
    }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so every row starts with an
    // empty directory. Replacing the old QTemporaryDir also deletes the previous one with its
    // files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Puts the present a day after the base. The records from finished() lie at most 240
        // minutes after the base, so whatever the ledger stamps with the current time sorts ahead
        // of them.
        m_clock.setWallNow(ledgerBase.addDays(1));
    }

    void normalisingKeepsOpenRecordsTheirRequestsAndTheFortyNewest()
    {
        QCOMPARE(ActionLedger::normalized({}), QList<ActionRecord>());

        QList<ActionRecord> records;
        for (int i = 0; i < 41; ++i)
            records.append(finished(i + 200));
        // An old finished record of a request whose draft is still open, and that draft.
        const QUuid workflow = QUuid::createUuid();
        // At 100 minutes it is older than all 41 others, which run from 200 to 240. By age alone
        // it would be the first to go; only the workflow it shares with the open draft keeps it.
        const ActionRecord oldCompanion = finished(100, workflow);
        ActionRecord draft = ActionRecord::make(ActionRecord::Service::email, u"Email draft"_s, QString(),
            ActionRecord::State::awaiting, ledgerBase.addSecs(60));
        draft.workflowID = workflow;
        // Prepending shifts the others by one: at(0) is the companion, at(1) the finished record
        // of minute 200, at(41) the one of minute 240 and at(42) the draft. The input is therefore
        // not in the expected output order.
        records.prepend(oldCompanion);
        records.append(draft);

        const QList<ActionRecord> kept = ActionLedger::normalized(records);
        // 40 finished records within the bound, plus the companion and the draft, which do not use
        // up places in it: 43 go in and 42 come out.
        QCOMPARE(kept.size(), 42);
        QVERIFY(kept.contains(oldCompanion));
        QVERIFY(kept.contains(draft));
        // The oldest of the 41 finished ones is the one dropped; the rest come newest first.
        QVERIFY(!idsOf(kept).contains(records.at(1).id));
        QCOMPARE(kept.first().id, records.at(41).id);
        // The draft, updated one minute after the base, is the oldest of all. Open records are
        // kept whatever their age, but they are sorted by update time like the rest and not moved
        // to the front.
        QCOMPARE(kept.last().id, draft.id);

        // Equal update times: the greater id text first.
        ActionRecord a = finished(5);
        ActionRecord f = finished(5);
        a.id = QUuid(u"A0000000-0000-4000-8000-000000000000"_s);
        f.id = QUuid(u"F0000000-0000-4000-8000-000000000000"_s);
        // Passed in as a, f and expected back as f, a, so a sort that merely kept the input order
        // for equal times would fail here.
        QCOMPARE(idsOf(ActionLedger::normalized({ a, f })), (QList<QUuid> { f.id, a.id }));
    }

    void storedRecordsReadBackWithTheirDefaults()
    {
        // Stored dates are seconds counted from the start of 2001 in UTC, which is 978307200
        // seconds after the Unix epoch. 794048400 + 978307200 = 1772355600, that is 09:00 on 1
        // March 2026, the same moment as ledgerBase. The entries leave out more and more fields:
        // the second has no service, state or update time, the third has only a title.
        const QByteArray stored = "["
                                  "{\"id\":\"11111111-1111-4111-8111-111111111111\",\"service\":\"slack\","
                                  "\"title\":\"Slack message\",\"detail\":\"Posting\",\"state\":\"submitting\","
                                  "\"createdAt\":794048400,\"updatedAt\":794048460.5},"
                                  "{\"id\":\"22222222-2222-4222-8222-222222222222\",\"title\":\"Note\","
                                  "\"link\":null,\"createdAt\":794048400},"
                                  "{\"title\":\"No dates\"}"
                                  "]";
        writeStored(stored);
        auto ledger = openLedger();
        QCOMPARE(ledger->records().size(), 3);

        const auto sent = ledger->record(QUuid(u"11111111-1111-4111-8111-111111111111"_s));
        QVERIFY(sent);
        // The file says submitting, but the run that was sending has ended and its result is
        // unknown. Loading therefore turns the state into uncertain and replaces the stored detail
        // "Posting".
        QCOMPARE(sent->state, ActionRecord::State::uncertain);
        QCOMPARE(sent->detail, ActionLedger::closedBeforeResultText);
        // The fraction must survive: 794048460.5 is one minute and 500 ms after the base, so it is
        // compared in milliseconds. It also shows that changing the state on load leaves the
        // update time alone.
        QCOMPARE(sent->updatedAt, QDateTime::fromMSecsSinceEpoch((978307200LL + 794048460) * 1000 + 500, Qt::UTC));

        const auto note = ledger->record(QUuid(u"22222222-2222-4222-8222-222222222222"_s));
        QVERIFY(note);
        // Defaults for fields left out: service notes, state completed, and the creation time as
        // update time. A link stored as null reads the same as a missing one.
        QCOMPARE(note->service, ActionRecord::Service::notes);
        QCOMPARE(note->state, ActionRecord::State::completed);
        QCOMPARE(note->link, std::nullopt);
        QCOMPARE(note->updatedAt, note->createdAt);

        // The undated record took the load time, so it is the newest.
        const ActionRecord &undated = ledger->records().first();
        QCOMPARE(undated.title, u"No dates"_s);
        QCOMPARE(undated.createdAt, m_clock.wallNow());
        QCOMPARE(undated.updatedAt, m_clock.wallNow());
        // A record stored without an id is given one on load, so it can still be found and updated
        // by id.
        QVERIFY(!undated.id.isNull());
    }

    void oneUnreadableRecordEmptiesTheLedgerAndTheFileIsSetAside_data()
    {
        // Each row holds a field that is present but malformed, or a document of the wrong shape.
        // Absent fields are a different matter: they take defaults, as the test above shows. Raw
        // values are matched with their case, so "Slack" is refused where "slack" is accepted.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("state not a raw value") << QByteArray("[{\"title\":\"A\",\"state\":\"Done\"}]");
        QTest::newRow("service in other case") << QByteArray("[{\"service\":\"Slack\"}]");
        QTest::newRow("id not a UUID") << QByteArray("[{\"id\":\"nope\"}]");
        QTest::newRow("title a number") << QByteArray("[{\"title\":3}]");
        QTest::newRow("recovery not base64") << QByteArray("[{\"recovery\":\"%%%\"}]");
        QTest::newRow("not an array") << QByteArray("{}");
        QTest::newRow("malformed") << QByteArray("[{");
    }
    void oneUnreadableRecordEmptiesTheLedgerAndTheFileIsSetAside()
    {
        // For rows starting with "[{", mid(1) drops the bracket so that a good record can go in
        // front: [{"id":"nope"}] becomes [{"title":"Fine"},{"id":"nope"}]. The row "{}" is written
        // unchanged, as it has no list to extend.
        QFETCH(QByteArray, stored);
        // A readable record next to the bad one does not save the list.
        writeStored(stored.startsWith("[{") ? "[{\"title\":\"Fine\"}," + stored.mid(1) : stored);
        auto ledger = openLedger();
        QVERIFY(ledger->records().isEmpty());
        // The unreadable file was moved away before anything could replace it.
        const QStringList aside
            = QDir(m_dir->path()).entryList({ QString(ActionLedger::fileName) + u".unreadable-*"_s }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // Loading an unreadable file must leave the ledger usable. The new record is saved under
        // the normal name, and the next ledger reads exactly that one record.
        ledger->add(finished(1));
        runLedgerTask(ledger->flush());
        QVERIFY(QFile::exists(path()));
        QCOMPARE(openLedger()->records().size(), 1);
    }

    // The read a ledger starts on its own (as the shared one does) is the one a later load() and
    // flush() wait for; a record added meanwhile is on disk once flush() resolves, and nothing
    // is left queued when the ledger goes.
    void loadAndFlushWaitForTheReadUnderWay()
    {
        writeStored("[{\"id\":\"11111111-1111-4111-8111-111111111111\",\"title\":\"Stored\","
                    "\"state\":\"completed\",\"createdAt\":794048400,\"updatedAt\":794048400}]");
        const AtRestKey key = m_key;
        auto ledger = std::make_unique<ActionLedger>(
            ActionLedger::sealedFile(
                path(), [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
                [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }),
            m_clock);
        // A QCoro task starts running when it is called, so the read begins here without being
        // waited for. The task stays in a local while the test goes on to add a record and call
        // load() a second time.
        auto started = ledger->load();
        const ActionRecord added = finished(2);
        ledger->add(added);
        runLedgerTask(ledger->load());
        QVERIFY(ledger->isLoaded());
        // One stored record plus the added one. The read's result must be merged with what was
        // added in the meantime; replacing the list would leave only one.
        QCOMPARE(ledger->records().size(), 2);
        runLedgerTask(ledger->flush());
        // Destroys the first ledger before the file is opened again, so the second one sees only
        // what the first had written.
        ledger.reset();
        auto reopened = openLedger();
        QVERIFY(idsOf(reopened->records()).contains(added.id));
        QCOMPARE(reopened->records().size(), 2);
    }

    // Saves queued when the ledger goes are written, not dropped.
    void savesQueuedWhenTheLedgerGoesAreWritten()
    {
        auto ledger = openLedger();
        QList<QUuid> ids;
        // 30 records stay below the bound of 40, so if one is missing afterwards, its save was
        // lost and it was not trimmed away.
        for (int i = 0; i < 30; ++i) {
            const ActionRecord record = finished(i);
            ids.append(record.id);
            ledger->add(record);
        }
        // No flush() comes first, on purpose: destroying the ledger alone has to get the queued
        // saves onto the disk.
        ledger.reset();
        auto reopened = openLedger();
        for (const QUuid &id : ids)
            QVERIFY(idsOf(reopened->records()).contains(id));
    }

    void savedRecordsAreSealedAndReadBackAlike()
    {
        auto ledger = openLedger();
        // Created after loading, so it counts only the changes made by this test.
        QSignalSpy changes(ledger.get(), &ActionLedger::recordsChanged);
        ActionRecord draft = ActionRecord::make(ActionRecord::Service::email, u"Email to Dana"_s,
            u"Dinner plans"_s, ActionRecord::State::awaiting, m_clock.wallNow());
        draft.recovery = QByteArray("{\"to\":[\"dana@example.com\"]}");
        draft.connectionID = u"ab12"_s;
        draft.workflowID = QUuid::createUuid();
        draft.source = QUrl(u"https://mail.example.com/thread/1"_s);
        ledger->add(draft);
        ledger->add(finished(3));
        ledger->update(draft.id, [&](ActionRecord &record) {
            record.state = ActionRecord::State::submitting;
            record.updatedAt = m_clock.wallNow().addSecs(5);
        });
        ledger->update(QUuid::createUuid(), [](ActionRecord &record) { record.title = u"never"_s; });
        // Two adds and one update that found its record. The update with an unknown id must
        // neither run its function on a record nor emit the signal.
        QCOMPARE(changes.count(), 3);
        runLedgerTask(ledger->flush());

        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads the raw bytes without opening the envelope. The title and the address inside the
        // recovery data must not appear in them as plain text.
        const QByteArray onDisk = file.readAll();
        QVERIFY(onDisk.startsWith("enc1:"));
        QVERIFY(!onDisk.contains("Dana"));
        QVERIFY(!onDisk.contains("dana@example.com"));

        const QList<ActionRecord> before = ledger->records();
        auto reopened = openLedger();
        QCOMPARE(reopened->records().size(), 2);
        // The one still being sent comes back as uncertain; everything else as it was.
        ActionRecord expected = before.first();
        expected.state = ActionRecord::State::uncertain;
        expected.detail = ActionLedger::closedBeforeResultText;
        QCOMPARE(reopened->records().first(), expected);
        QCOMPARE(reopened->records().last(), before.last());
    }

    void theStoredFormLeavesAbsentFieldsOut()
    {
        ActionRecord bare = finished(0);
        ActionRecord full = finished(1, QUuid::createUuid());
        full.link = QUrl(u"https://linear.app/issue/1"_s);
        full.source = QUrl(u"https://example.com/page"_s);
        full.recovery = QByteArray("draft");
        full.connectionID = u"fp"_s;
        const QJsonArray stored = QJsonDocument::fromJson(ActionRecordCoding::encode({ bare, full })).array();
        // The seven fields that are always written are id, service, title, detail, state,
        // createdAt and updatedAt. The five optional ones must be missing entirely, not stored as
        // null.
        QCOMPARE(stored.at(0).toObject().keys().size(), 7);
        for (const QString &key : { u"link"_s, u"source"_s, u"recovery"_s, u"connectionID"_s, u"workflowID"_s })
            QVERIFY(!stored.at(0).toObject().contains(key));
        // JSON has no byte type, so the recovery bytes "draft" are stored as base64 text.
        QCOMPARE(stored.at(1).toObject()[u"recovery"_s].toString(), u"ZHJhZnQ="_s);
        // QUuid prints lower-case digits, whereas the stored form uses upper case without braces.
        // The key order checked next needs the raw bytes, because QJsonObject sorts its keys and
        // would put createdAt before id.
        QCOMPARE(stored.at(1).toObject()[u"id"_s].toString(), full.id.toString(QUuid::WithoutBraces).toUpper());
        // Keys in field order.
        QVERIFY(ActionRecordCoding::encode({ bare }).startsWith("[{\"id\":"));
        // The records come back as bare, full although full is a minute newer. Coding keeps the
        // order it is given; newest-first sorting belongs to normalized().
        QCOMPARE(ActionRecordCoding::decode(ActionRecordCoding::encode({ bare, full }), ledgerBase),
            std::optional(QList<ActionRecord> { bare, full }));
    }

    // The link is preferred over the source when both could open. The rows accept http, https,
    // mailto and obsidian addresses and refuse javascript and file ones. An empty "opens" column
    // stands for no destination at all.
    void onlySafeDestinationsOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("opens");
        QTest::newRow("link first") << u"https://linear.app/a/issue/1"_s << u"https://example.com"_s
                                    << u"https://linear.app/a/issue/1"_s;
        QTest::newRow("source without link") << QString() << u"http://example.com/page"_s
                                             << u"http://example.com/page"_s;
        QTest::newRow("mail") << u"mailto:dana@example.com"_s << QString() << u"mailto:dana@example.com"_s;
        QTest::newRow("vault") << u"obsidian://open?vault=Work"_s << QString() << u"obsidian://open?vault=Work"_s;
        QTest::newRow("script from a model") << QString() << u"javascript:alert(1)"_s << QString();
        QTest::newRow("local file") << u"file:///etc/passwd"_s << QString() << QString();
        QTest::newRow("nothing") << QString() << QString() << QString();
    }
    void onlySafeDestinationsOpen()
    {
        QFETCH(QString, link);
        QFETCH(QString, source);
        QFETCH(QString, opens);
        // Empty columns leave the optional fields unset instead of storing an empty QUrl, so the
        // "nothing" row tests a record that has neither field.
        ActionRecord record = finished(0);
        if (!link.isEmpty())
            record.link = QUrl(link);
        if (!source.isEmpty())
            record.source = QUrl(source);
        QCOMPARE(record.destination(), opens.isEmpty() ? std::nullopt : std::optional(QUrl(opens)));
    }

    void clearingKeepsWhatADraftOfItsRequestHolds()
    {
        auto ledger = openLedger();
        const QUuid drafted = QUuid::createUuid();
        const QUuid waiting = QUuid::createUuid();
        // A failed record that still has recovery data counts as holding a draft. It stays when
        // finished records are cleared, and so does the failed record that shares its workflow,
        // although that one has no recovery data itself.
        ActionRecord withDraft = finished(1, drafted);
        withDraft.state = ActionRecord::State::failed;
        withDraft.recovery = QByteArray("{}");
        ActionRecord failedCompanion = finished(2, drafted);
        failedCompanion.state = ActionRecord::State::failed;
        ActionRecord awaiting = finished(3, waiting);
        awaiting.state = ActionRecord::State::awaiting;
        // Shares its workflow with a record awaiting approval and is cleared all the same. This
        // differs from normalized(), which keeps a completed companion of an open draft.
        const ActionRecord completedCompanion = finished(4, waiting);
        ActionRecord submitting = finished(5);
        submitting.state = ActionRecord::State::submitting;
        const ActionRecord loose = finished(6);
        for (const ActionRecord &record : { withDraft, failedCompanion, awaiting, completedCompanion, submitting, loose })
            ledger->add(record);
        QCOMPARE(ledger->records().size(), 6);

        ledger->clearFinished();
        // Of six records, the completed ones at minutes 4 and 6 go. Those at 5, 3, 2 and 1 remain,
        // newest first.
        QCOMPARE(idsOf(ledger->records()),
            (QList<QUuid> { submitting.id, awaiting.id, failedCompanion.id, withDraft.id }));
        runLedgerTask(ledger->flush());
        QCOMPARE(openLedger()->records().size(), 4);
    }

    void aFailedApprovedWriteIsMarkedByItsCertainty_data()
    {
        // Enum values travel as int, so the enums need no meta-type registration, and the test
        // casts them back. "kind" selects which error is built, since the table itself cannot hold
        // exceptions of different types.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("detail");
        const auto failed = int(ActionRecord::State::failed);
        const auto uncertain = int(ActionRecord::State::uncertain);
        QTest::newRow("Linear refused with 404: failed, the sentence alone")
            << 0 << int(ActionRecord::Service::linear) << failed << u"Linear could not find that issue."_s;
        QTest::newRow("Slack api error: uncertain")
            << 1 << int(ActionRecord::Service::slack) << uncertain
            << u"Slack said: internal_error. Check Slack before retrying; the action may have completed."_s;
        QTest::newRow("dropped connection sending mail: uncertain")
            << 2 << int(ActionRecord::Service::email) << uncertain
            << u"The connection was lost. Check Gmail before retrying; the action may have completed."_s;
        // A post whose answer was lost: its sentence already asks to check Slack, once.
        QTest::newRow("Slack post without an answer: uncertain, the sentence alone")
            << 3 << int(ActionRecord::Service::slack) << uncertain
            << u"No answer came back from Slack, so that may have gone through. Check Slack before trying again."_s;
        QTest::newRow("Gmail send without an answer: uncertain, the sentence alone")
            << 4 << int(ActionRecord::Service::email) << uncertain
            << u"No answer came back from Gmail, so that may have gone through. Check Gmail before trying again."_s;
        QTest::newRow("a refused connection: failed, nothing was sent")
            << 5 << int(ActionRecord::Service::github) << failed
            << u"Couldn't reach the service. Check your network or VPN, then send it again."_s;
    }
    void aFailedApprovedWriteIsMarkedByItsCertainty()
    {
        QFETCH(int, kind);
        QFETCH(int, service);
        auto ledger = openLedger();
        ActionRecord record = ActionRecord::make(ActionRecord::Service(service), u"Write"_s, QString(),
            ActionRecord::State::submitting, ledgerBase);
        record.link = QUrl(u"https://example.com/item"_s);
        ledger->add(record);
        // The record was created with the base time, so an update time equal to the clock's
        // present shows that markFailed() stamped it.
        m_clock.advance(std::chrono::seconds(30));
        // Kinds 0 and 1 state their certainty themselves. Kind 2 is a plain exception that says
        // nothing about it, so it is treated as uncertain and the advice to check the service is
        // appended. Kinds 3 and 4 already carry that advice in their own sentence, so it must not
        // be added twice. In kind 5 no connection was made, so the write surely did not happen and
        // the state is failed.
        if (kind == 0)
            ledger->markFailed(record.id,
                OutwardWriteError(u"Linear could not find that issue."_s, OutwardWriteError::forHttpStatus(404)),
                ActionRecord::Service(service));
        else if (kind == 1)
            ledger->markFailed(record.id,
                OutwardWriteError(u"Slack said: internal_error."_s, OutwardWriteError::Certainty::uncertain),
                ActionRecord::Service(service));
        else if (kind == 2)
            ledger->markFailed(record.id, std::runtime_error("The connection was lost."), ActionRecord::Service(service));
        else if (kind == 3)
            ledger->markFailed(record.id, SlackError::transport(TransportError(TransportError::Code::lostAfterSending)),
                ActionRecord::Service(service));
        else if (kind == 4)
            ledger->markFailed(record.id, GoogleClient::GoogleAPIError::noAnswer(u"Gmail"_s), ActionRecord::Service(service));
        else
            ledger->markFailed(record.id, TransportError(TransportError::Code::cannotConnectToHost),
                ActionRecord::Service(service));
        const auto marked = ledger->record(record.id);
        QVERIFY(marked);
        QTEST(int(marked->state), "state");
        QTEST(marked->detail, "detail");
        QCOMPARE(marked->updatedAt, m_clock.wallNow());
        QCOMPARE(marked->link, record.link);
        // An unknown id changes nothing.
        const QList<ActionRecord> before = ledger->records();
        ledger->markFailed(QUuid::createUuid(), std::runtime_error("x"), ActionRecord::Service::slack);
        QCOMPARE(ledger->records(), before);
        // Try Again, failing once more and then going through: the record reads Done with what it said
        // before the first failure, not an error.
        ActionRecord post = ActionRecord::make(ActionRecord::Service(service), u"Post"_s, u"To #general"_s,
            ActionRecord::State::submitting, ledgerBase);
        // The detail "To #general" has to outlive two failures. The second one must not take the
        // first error's text as the detail to restore, or the completed record would end up
        // showing an error.
        ledger->add(post);
        ledger->markFailed(post.id, std::runtime_error("The connection was lost."), ActionRecord::Service(service));
        ledger->update(post.id, [](ActionRecord &retried) { retried.state = ActionRecord::State::submitting; });
        ledger->markFailed(post.id, std::runtime_error("The connection was lost again."), ActionRecord::Service(service));
        QVERIFY(ledger->record(post.id)->detail.startsWith(u"The connection was lost again."_s));
        ledger->update(post.id, [](ActionRecord &retried) { retried.state = ActionRecord::State::submitting; });
        // The caller sets only the state. Bringing back the earlier detail on completion is the
        // work of update(), so code that reports a success need not know of past failures.
        ledger->update(post.id, [](ActionRecord &done) { done.state = ActionRecord::State::completed; });
        QCOMPARE(ledger->record(post.id)->state, ActionRecord::State::completed);
        QCOMPARE(ledger->record(post.id)->detail, u"To #general"_s);
    }
};

// Supplies a main() with a QCoreApplication and no GUI. That gives the event loop QCoro::waitFor
// needs and lets the test run without a display.
QTEST_GUILESS_MAIN(ActionLedgerTest)
#include "actionledgertest.moc"

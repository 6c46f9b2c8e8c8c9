// The stored form of plans and the review inbox on a real sealed file: coding and its failures,
// the list rules, the legacy and unreadable files, and a taken plan put back.
#include "organizer/OrganizerInbox.h"
#include "organizer/OrganizerCoding.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <openssl/rand.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace WorkspaceRouterLogic;

namespace {

// Reads a column of the current data row as an expression, where QFETCH would declare a variable.
// qData() returns an untyped pointer, so T has to be exactly the type the column was added with.
template <typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

// Gives a different key at each call, which is how a test gets one that cannot open the file. The
// buffer may start uninitialised because RAND_bytes overwrites its whole length.
AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// The smallest useful plan, held for low confidence, with its optional parts unset. The workspace
// id is fixed, so plans without a key differ in identity only by title.
OrganizationPlan plainPlan(const QString &title, const QString &key = {})
{
    OrganizationPlan plan;
    plan.item.key = key;
    plan.item.title = title;
    plan.item.summary = u"about "_s + title;
    plan.workspaceID = QUuid::fromString(u"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"_s);
    plan.workspaceName = u"Work"_s;
    plan.category = MemoryCategory::idea;
    plan.destinationFolder = u"Work/Ideas"_s;
    plan.title = title;
    plan.confidence = 0.42;
    plan.disposition = Disposition::held(ReviewReason::lowConfidence(0.42));
    return plan;
}

// Adds a record, a duplicate, a conflict, a user choice and other optional parts, so a round trip
// would notice one that is dropped.
OrganizationPlan fullPlan()
{
    OrganizationPlan plan = plainPlan(u"Ana"_s, u"ana_key"_s);
    MemoryRecordLogic::Record record;
    record.key = u"ana_key"_s;
    record.subject = u"Ana"_s;
    record.object = u"Acme"_s;
    record.title = u"Ana"_s;
    record.summary = u"Ana works at Acme"_s;
    record.category = u"person"_s;
    record.evidence = { { u"c1"_s, 2, u"Ana works at Acme"_s } };
    // The fractions in this plan, .25, .5 and .125, are exact in binary, so times can be compared
    // for equality after passing through text.
    record.createdAt = MemoryTime { 790000000.25 };
    record.updatedAt = MemoryTime { 790000001.5 };
    record.extractor = u"x"_s;
    plan.item.record = record;
    plan.item.proposedCategory = u"person"_s;
    plan.item.sourceApp = u"Mail"_s;
    plan.item.occurredAt = JsonCoding::dateFromReferenceSeconds(790000000.125);
    plan.item.sourceEvidence = QList<MemoryRecordLogic::Evidence> { { u"c2"_s, 0, u"q"_s } };
    plan.item.detectedSecrets = { u"API key or secret"_s };
    plan.detectedSecrets = plan.item.detectedSecrets;
    plan.vaultPath = u"/v"_s;
    plan.duplicate = OrganizedNoteLogic::DuplicateMatch { u"a.md"_s, u"A"_s, 0.7, u"70% of the same words"_s };
    plan.conflict = OrganizedNoteLogic::ConflictMatch { u"b.md"_s, u"B"_s, u"old"_s, u"new"_s, u"basis"_s };
    plan.userChoice = OrganizationPlan::UserChoice { QUuid::createUuid(), MemoryCategory::person };
    plan.runnerUpWorkspace = u"Personal"_s;
    plan.excludedWorkspaces = { u"Private: Mail is blocked there"_s };
    plan.existingNotePath = u"a.md"_s;
    plan.disposition = Disposition::held(ReviewReason::detectedSecrets(plan.detectedSecrets));
    return plan;
}

} // namespace

// Runs the inbox on a file in a temporary folder, with the key, its presence and the clock under
// the test's control. Calling makeInbox() again on the same path acts as a restart.
class OrganizerInboxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept for the whole run, so an inbox reopened within a test can read what the first one
    // sealed.
    AtRestKey m_key = randomKey();
    // Read through a lambda at each hasKey() call, so a test can take the key away or give it back
    // while an inbox is open.
    bool m_keyThere = true;
    QDateTime m_now = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());

    [[nodiscard]] QString path() const { return m_dir->filePath(u"organizer-inbox.dat"_s); }

    // The key is captured by value and the presence flag and clock through this, so an inbox must
    // not outlive the test object.
    std::unique_ptr<OrganizerInbox> makeInbox(const AtRestKey &key)
    {
        OrganizerInbox::Services services;
        services.path = path();
        services.seal = [key](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, key); };
        services.open = [key](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, key); };
        services.hasKey = [this] { return m_keyThere; };
        // Each reading is one second later than the last, so entries queued in turn get distinct,
        // rising times.
        services.now = [this] {
            m_now = m_now.addSecs(1);
            return m_now;
        };
        return std::make_unique<OrganizerInbox>(services);
    }
    std::unique_ptr<OrganizerInbox> makeInbox() { return makeInbox(m_key); }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    [[nodiscard]] QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Replacing the folder object deletes the previous folder, so each test starts without an
    // inbox file. The flag is reset in case a test stopped while the key was away.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keyThere = true;
        QVERIFY(m_dir->isValid());
    }

    void planRoundTrip()
    {
        const OrganizationPlan plan = fullPlan();
        const QJsonObject json = OrganizerCoding::toJson(plan);
        // Goes through real text, not just a QJsonObject, so the writing and parsing of numbers is
        // covered too.
        const QByteArray text = QJsonDocument(json).toJson();
        const OrganizationPlan back = OrganizerCoding::planFromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(back, plan);
        // Fields plan equality ignores still travel.
        QCOMPARE(back.conflict, plan.conflict);
        QCOMPARE(back.userChoice, plan.userChoice);
        QCOMPARE(back.excludedWorkspaces, plan.excludedWorkspaces);
        QCOMPARE(back.disposition, plan.disposition);
        QCOMPARE(back.item.record->updatedAt.seconds, 790000001.5);

        const QJsonObject minimal = OrganizerCoding::toJson(plainPlan(u"x"_s));
        // Unset optional parts are left out, not written as null. In the item, the empty key,
        // links and tags are still written, so decoding can require them.
        QCOMPARE(minimal.size(), 14);
        QCOMPARE(minimal.value(u"item"_s).toObject().keys(),
            (QStringList { u"detectedSecrets"_s, u"key"_s, u"links"_s, u"summary"_s, u"tags"_s, u"title"_s }));
        QCOMPARE(OrganizerCoding::toJson(OrganizationPlan::UserChoice {}), QJsonObject());
    }

    // Equality ignores reasons, processing and the runner-up workspace, but confidence and the
    // existing note path count.
    void planEquality()
    {
        OrganizationPlan a = plainPlan(u"x"_s);
        OrganizationPlan b = a;
        b.reasons = { u"other"_s };
        b.processing = ProcessingLocality::onDevice;
        b.runnerUpWorkspace = u"Else"_s;
        QCOMPARE(a, b);
        b.confidence = 0.41;
        QVERIFY(!(a == b));
        // Starts again from an equal plan, so the next difference is tested alone.
        b = a;
        b.existingNotePath = u"n.md"_s;
        QVERIFY(!(a == b));
    }

    // Each row names a member of a good plan, the JSON to put in its place, and the expected
    // error. Empty JSON means the member is removed, and an empty message means that any error
    // will do.
    void decodeFailures_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("both dispositions") << u"disposition"_s << u"{\"fileAutomatically\":{},\"review\":{\"_0\":{}}}"_s
                                           << u"Invalid number of keys found, expected one."_s;
        QTest::newRow("empty disposition") << u"disposition"_s << u"{}"_s << u"Invalid number of keys found, expected one."_s;
        QTest::newRow("case value not an object") << u"disposition"_s << u"{\"fileAutomatically\":true}"_s << QString();
        QTest::newRow("reason without _0") << u"disposition"_s << u"{\"review\":{\"_0\":{\"lowConfidence\":{}}}}"_s << QString();
        // Stored names are matched with their case, so "Remote" is not accepted.
        QTest::newRow("processing in another case") << u"processing"_s << u"\"Remote\""_s << QString();
        // An empty list is still written, so a plan without this member is broken rather than one
        // with nothing excluded.
        QTest::newRow("missing always-key") << u"excludedWorkspaces"_s << QString() << QString();
        QTest::newRow("bad uuid") << u"workspaceID"_s << u"\"not-a-uuid\""_s << QString();
        QTest::newRow("unknown category") << u"category"_s << u"\"people\""_s << QString();
    }
    void decodeFailures()
    {
        QFETCH(QString, member);
        QFETCH(QString, json);
        QJsonObject object = OrganizerCoding::toJson(plainPlan(u"x"_s));
        // The value is wrapped in an array for parsing because a JSON document is expected to have
        // an array or object at the top, and rows such as "Remote" are bare strings.
        if (json.isEmpty())
            object.remove(member);
        else
            object.insert(member, QJsonDocument::fromJson((u"[" + json + u"]").toUtf8()).array().first());
        // The exception is caught by hand because its text is compared too, not just the fact that
        // it was thrown.
        bool failed = false;
        QString what;
        try {
            (void)OrganizerCoding::planFromJson(object);
        } catch (const std::exception &error) {
            failed = true;
            what = QString::fromUtf8(error.what());
        }
        QVERIFY(failed);
        const QString message = fetched<QString>("message");
        if (!message.isEmpty())
            QCOMPARE(what, message);
    }

    void decodeLeniency()
    {
        QJsonObject object = OrganizerCoding::toJson(plainPlan(u"x"_s));
        object.insert(u"vaultPath"_s, QJsonValue::Null);
        // Only one of the two known disposition keys is present, and "other" is not counted, so
        // this decodes, unlike the row with both dispositions.
        object.insert(u"disposition"_s, QJsonObject { { u"fileAutomatically"_s, QJsonObject() }, { u"other"_s, 1 } });
        object.insert(u"unknown"_s, 3);
        const OrganizationPlan plan = OrganizerCoding::planFromJson(object);
        QVERIFY(!plan.vaultPath);
        QVERIFY(!plan.disposition.isReview());
        // An extra member beside "_0" does no harm either.
        const ReviewReason reason = OrganizerCoding::reviewReasonFromJson(
            QJsonObject { { u"lowConfidence"_s, QJsonObject { { u"_0"_s, 0.3 }, { u"x"_s, 1 } } } });
        QCOMPARE(reason, ReviewReason::lowConfidence(0.3));
        QCOMPARE(OrganizedNoteLogic::resolutionFromRawValue(u"keep"_s), OrganizedNoteLogic::ConflictResolution::keep);
        QVERIFY(!OrganizedNoteLogic::resolutionFromRawValue(u"Keep"_s));
    }

    // A non-finite number would be written as null and make the next load of the whole inbox fail.
    void nonFiniteNeverReachesTheFile()
    {
        OrganizationPlan plan = plainPlan(u"nan"_s);
        plan.confidence = std::numeric_limits<double>::quiet_NaN();
        // Infinity sits inside the reason, a second place besides confidence from which a
        // non-finite number could reach the file.
        plan.disposition = Disposition::held(ReviewReason::lowConfidence(std::numeric_limits<double>::infinity()));
        {
            auto inbox = makeInbox();
            inbox->enqueue(plan);
            inbox->enqueue(plainPlan(u"kept"_s));
        }
        auto reopened = makeInbox();
        // Both entries load, so the odd plan did not take its neighbour down with it.
        QCOMPARE(reopened->pendingCount(), 2);
    }

    // Walks one inbox through replacing, dismissing, clearing and the length limit. Each step
    // builds on the list left by the one before.
    void rulesOfTheList()
    {
        auto inbox = makeInbox();
        inbox->enqueue(plainPlan(u"Same"_s));
        const QUuid first = inbox->state().pending.first().id;
        inbox->enqueue(plainPlan(u"Other"_s));
        OrganizationPlan newer = plainPlan(u"same"_s); // empty key: workspace and lower-cased title
        newer.confidence = 0.5;
        inbox->enqueue(newer);
        QCOMPARE(inbox->pendingCount(), 2);
        // The newer plan takes the place of the older one in the list but comes with a new id, so
        // an id held from before no longer finds it.
        QCOMPARE(inbox->state().pending.first().plan.confidence, 0.5);
        QVERIFY(inbox->state().pending.first().id != first);
        QCOMPARE(inbox->pendingItems().first().plan.title, u"same"_s);

        // A dismissed key never comes back and is not written again.
        inbox->dismiss(inbox->state().pending.first().id);
        // Equal bytes afterwards show that the refused plan did not change the file.
        const QByteArray before = fileBytes();
        inbox->enqueue(plainPlan(u"SAME"_s));
        QCOMPARE(inbox->pendingCount(), 1);
        QCOMPARE(fileBytes(), before);

        // Clear All forgets nothing that was dismissed, and cleared items may come again.
        inbox->clearPending();
        QCOMPARE(inbox->state().dismissed.size(), 1);
        inbox->enqueue(plainPlan(u"Other"_s));
        QCOMPARE(inbox->pendingCount(), 1);

        // "Other" is still pending, so 55 more make 56. The limit of 50 drops the six oldest,
        // "Other" and n0 to n4, which leaves n5 first.
        for (int i = 0; i < 55; ++i)
            inbox->enqueue(plainPlan(u"n"_s + QString::number(i)));
        QCOMPARE(inbox->pendingCount(), 50);
        QCOMPARE(inbox->state().pending.first().plan.title, u"n5"_s);
        QVERIFY(!inbox->take(QUuid::createUuid()));

        // The state also works alone, without a file: each operation returns a new state, so the
        // result must be assigned back.
        InboxState state;
        for (int i = 0; i < 201; ++i) {
            state = state.enqueue(plainPlan(u"d"_s + QString::number(i)), m_now, QUuid::createUuid());
            state = state.dismiss(state.pending.last().id);
        }
        QCOMPARE(state.dismissed.size(), 200);
        // After 201 dismissals the limit of 200 has dropped the oldest, d0. A key for an item
        // without its own is the workspace id, a bar and the lower-cased title.
        QVERIFY(!state.dismissed.contains(JsonCoding::uuidText(plainPlan(u"x"_s).workspaceID) + u"|d0"_s));
    }

    // One file goes through four stages: plain, sealed, locked without a key, and opened with the
    // wrong key. None of them may destroy the plans already stored.
    void sealedLegacyAndUnreadable()
    {
        // Plain JSON of the right shape loads and is sealed at the next change.
        InboxState legacy = InboxState().enqueue(plainPlan(u"old"_s), m_now, QUuid::createUuid());
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(legacy.encode());
        }
        {
            auto inbox = makeInbox();
            QCOMPARE(inbox->state(), legacy);
            inbox->enqueue(plainPlan(u"new"_s));
            // "enc1:" marks the sealed form, so the first change has replaced the plain text.
            QVERIFY(fileBytes().startsWith("enc1:"));
            QCOMPARE(QFile::permissions(path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        }
        // Without the key the file is left alone, and changes wait.
        m_keyThere = false;
        const QByteArray sealed = fileBytes();
        {
            auto inbox = makeInbox();
            QCOMPARE(inbox->pendingCount(), 0);
            // This plan is held in memory only, since writing now would overwrite plans that could
            // not be read.
            inbox->enqueue(plainPlan(u"meanwhile"_s));
            QCOMPARE(fileBytes(), sealed);
            m_keyThere = true;
            inbox->keyringChanged();
            // Once the key is back, the file's two plans, "old" and "new", are joined with
            // "meanwhile", which makes three.
            QCOMPARE(inbox->pendingCount(), 3);
        }
        // Under another key it is set aside before anything is written over it.
        const QByteArray current = fileBytes();
        // A key is present here but does not fit, so nothing loads. The inbox starts empty, and
        // its first write first moves the old file away.
        auto other = makeInbox(randomKey());
        QCOMPARE(other->pendingCount(), 0);
        other->enqueue(plainPlan(u"fresh"_s));
        const QStringList aside = QDir(m_dir->path()).entryList({ u"organizer-inbox.dat.unreadable-*"_s });
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The file set aside has the same bytes, so its plans can still be opened with the right
        // key.
        QCOMPARE(kept.readAll(), current);
    }

    // Taking an item removes it while its note is written, and putBack() undoes that if the write
    // fails.
    void takenPlanGoesBack()
    {
        auto inbox = makeInbox();
        inbox->enqueue(plainPlan(u"a"_s));
        inbox->enqueue(plainPlan(u"b"_s));
        const InboxItem first = inbox->state().pending.first();
        const std::optional<InboxItem> taken = inbox->takeItem(first.id);
        QVERIFY(taken);
        QCOMPARE(inbox->pendingCount(), 1);
        inbox->putBack(*taken);
        // It returns to its old place at the front, not to the end of the list.
        QCOMPARE(inbox->state().pending.first(), first);
        // Putting it back twice adds nothing, because the item is already in the list.
        inbox->putBack(*taken);
        QCOMPARE(inbox->pendingCount(), 2);
        auto reopened = makeInbox();
        // A reopened inbox agrees, so the returned item was written to the file as well.
        QCOMPARE(reopened->state(), inbox->state());
    }
};

// Nothing here needs a window system, so a core application is enough.
QTEST_GUILESS_MAIN(OrganizerInboxTest)
#include "organizerinboxtest.moc"

// The second brain's settings card rendered offscreen over a real store on a sealed test file:
// off, empty, moments only, one thing, many moments, and pin, remove and the confirmed clear.
// test-lock: memory-files
#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/ui/BrainSettingsModel.h"

#include "support/QuickItems.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;
using QuickTesting::Visibility;

namespace {

// Builds a "works on" fact with evidence at message 0 of the given conversation. Subject "Mira"
// and object "Atlas" give the summary "Mira works on Atlas", which the moment text is later
// checked against. The subject also decides how many things appear: "Mira" counts as one beside
// "Atlas", while "user" does not.
Record cardFact(const QString &key, const QString &subject, const QString &object, const QString &conversation)
{
    Record record;
    record.key = key;
    record.subject = subject;
    record.predicate = Predicate::worksOn;
    record.object = object;
    record.summary = subject + u" works on "_s + object;
    record.evidence = { { conversation, 0, u"q"_s } };
    return record;
}

} // namespace

// Loads the real QML card over a BrainSettingsModel and a live BrainStore, then compares what the
// card shows with what the store holds. Facts enter through absorb, and user actions are imitated
// by invoking signals on the card's items, so no window or mouse is involved. The keyring,
// settings and QML engine are prepared once, while the stores and their files are made afresh for
// each test. A test's model refers to the current store, so it must not outlive the test.
class BrainSettingsCardTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_memories;
    std::unique_ptr<BrainStore> m_brain;
    QQmlEngine m_engine;

    // Creates the card and hands it to the caller, or returns null after printing the QML errors.
    // The model is passed as an initial property, so bindings already have it when they are first
    // evaluated. The caller's model must outlive the card, which keeps a plain pointer to it; the
    // tests declare the model first for that reason.
    std::unique_ptr<QQuickItem> card(BrainSettingsModel &model)
    {
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"BrainSettingsCard.qml"_s));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&model) } }));
        if (!object)
            qWarning("%s", qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.release());
        // No window or parent gives the card a size here, so it gets a width of its own to lay out
        // in.
        if (item)
            item->setWidth(520);
        return std::unique_ptr<QQuickItem>(item);
    }

    // Plays the end of one conversation: the records are saved as memories first, then given to
    // the brain under the same conversation id. The title is derived from that id, so "c11"
    // becomes "Opening of c11". Both steps are waited for, so callers can check the snapshot at
    // once.
    void absorb(const QString &conversation, const QList<Record> &records)
    {
        for (const Record &record : records)
            QCoro::waitFor(m_memories->saveMemory(record.key, record.summary, u"extracted"_s, {}, record));
        QCoro::waitFor(m_brain->update(records, conversation, u"Opening of "_s + conversation, MemoryTime::now()));
    }

    // A missing item counts as not visible, so a negated check passes both for a hidden item and
    // for one that was never created.
    static bool visible(QQuickItem *root, const QString &name)
    {
        return !QuickTesting::itemsNamed(root, name, Visibility::VisibleOnly).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The process switches to the private keyring before any store exists, so the stores made
        // in init do not work with the user's own keyring.
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QmlEngineSetup::prepare(m_engine);
    }

    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        // The temporary directory lasts for the whole class, so without this the next store would
        // load the entities of the previous test.
        QFile::remove(m_dir.filePath(u"brain.dat"_s));
        CloudDatabase::setShared(nullptr);
        // Reset for each test, because offAndEmpty leaves the brain switched off.
        Settings::shared().setValue(SettingsKeys::secondBrainEnabled, true);
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        m_memories = std::make_unique<CloudKitManager>(m_account);
        // The brain is given a reference to the memories, so they are created first and, in
        // cleanup, destroyed last.
        m_brain = std::make_unique<BrainStore>(m_dir.filePath(u"brain.dat"_s), *m_memories);
        QCoro::waitFor(m_brain->load());
    }

    void cleanup()
    {
        // A save still running could write brain.dat after the next init has deleted it, so the
        // store is torn down when none is pending.
        QTRY_COMPARE(m_brain->pendingSaves(), 0);
        m_brain.reset();
        m_memories.reset();
    }

    void offAndEmpty()
    {
        BrainSettingsModel model(*m_brain);
        auto view = card(model);
        QVERIFY(view);
        QCOMPARE(view->property("subtitle").toString(), u"Built inside Quorvel — no Obsidian needed"_s);
        QVERIFY(visible(view.get(), u"emptyState"_s));
        QVERIFY(!visible(view.get(), u"clearButton"_s));

        // The brain gets content before it is switched off. The hidden list and clear button are
        // then due to the off state and not to an empty store.
        absorb(u"c1"_s, { cardFact(u"k1"_s, u"Mira"_s, u"Atlas"_s, u"c1"_s) });
        model.setEnabled(false);
        QCOMPARE(view->property("subtitle").toString(), u"Off"_s);
        QVERIFY(!visible(view.get(), u"emptyState"_s));
        QVERIFY(!visible(view.get(), u"lists"_s));
        QVERIFY(!visible(view.get(), u"clearButton"_s));
        QVERIFY(!Settings::shared().value(SettingsKeys::secondBrainEnabled));
    }

    void oneThingThenMomentsOnly()
    {
        // With "user" as the subject, the object alone becomes a thing, hence "1 thing" and the
        // singular label. The same fact about Mira would give two.
        Record fact = cardFact(u"k1"_s, u"user"_s, u"Atlas"_s, u"c1"_s);
        absorb(u"c1"_s, { fact });
        BrainSettingsModel model(*m_brain);
        auto view = card(model);
        QVERIFY(view);
        QCOMPARE(view->property("subtitle").toString(), u"1 thing · 1 moment"_s);
        QCOMPARE(QuickTesting::textsOf(view.get(), u"showThingsLabel"_s), QStringList { u"Show the one thing"_s });
        QVERIFY(visible(view.get(), u"clearButton"_s));
        QVERIFY(QuickTesting::itemsNamed(view.get(), u"thingRow"_s).isEmpty());

        // Expanding through the property stands in for a click on the label; until then there are
        // no rows to find.
        view->setProperty("thingsExpanded", true);
        QCOMPARE(QuickTesting::textsOf(view.get(), u"thingName"_s), QStringList { u"Atlas"_s });
        QCOMPARE(QuickTesting::textsOf(view.get(), u"thingKind"_s), QStringList { u"project"_s });
        QCOMPARE(QuickTesting::textsOf(view.get(), u"thingFacts"_s), QStringList { u"1 fact · 1 mention, last just now"_s });
        QVERIFY(!visible(view.get(), u"pinMark"_s));

        QQuickItem *pin = QuickTesting::itemsNamed(view.get(), u"pinButton"_s).value(0);
        QVERIFY(pin);
        // Invoking the signal runs the button's handler directly. The store must change at once,
        // while the pin mark is polled for because the view may catch up later.
        QMetaObject::invokeMethod(pin, "clicked");
        QVERIFY(m_brain->snapshot().entities.value(u"atlas"_s).pinned);
        QTRY_VERIFY(visible(view.get(), u"pinMark"_s));

        // Removing keeps the list open; moments alone give the empty text and keep the clear button.
        QQuickItem *remove = QuickTesting::itemsNamed(view.get(), u"removeButton"_s).value(0);
        QMetaObject::invokeMethod(remove, "clicked");
        QVERIFY(m_brain->snapshot().entities.isEmpty());
        QVERIFY(view->property("thingsExpanded").toBool());
        QCOMPARE(view->property("subtitle").toString(), u"Built inside Quorvel — no Obsidian needed"_s);
        QVERIFY(visible(view.get(), u"emptyState"_s));
        // The moment is still stored, although no row shows it while there are no things. That
        // leftover is why the clear button has to stay.
        QVERIFY(!visible(view.get(), u"momentRow"_s));
        QVERIFY(visible(view.get(), u"clearButton"_s));
    }

    void fiveNewestMomentsAndTheConfirmedClear()
    {
        // Twelve conversations repeat one fact under different keys and ids. The repeats merge
        // into two things, Mira and Atlas, while each conversation leaves its own moment, which
        // gives "2 things · 12 moments".
        for (int i = 0; i < 12; ++i) {
            const QString id = u"c"_s + QString::number(i);
            absorb(id, { cardFact(u"k"_s + QString::number(i), u"Mira"_s, u"Atlas"_s, id) });
        }
        BrainSettingsModel model(*m_brain);
        auto view = card(model);
        QVERIFY(view);
        QCOMPARE(view->property("subtitle").toString(), u"2 things · 12 moments"_s);
        QCOMPARE(QuickTesting::textsOf(view.get(), u"showThingsLabel"_s), QStringList { u"Show all 2 things"_s });
        const QStringList summaries = QuickTesting::textsOf(view.get(), u"momentSummary"_s);
        // The card shows five of the twelve moments, newest first, so the top one comes from c11,
        // the last conversation absorbed.
        QCOMPARE(summaries.size(), 5);
        QVERIFY(summaries.first().startsWith(u"Asked: Opening of c11. Learned: Mira works on Atlas"_s));

        // The button itself clears nothing; it opens the confirmation, and the store is emptied by
        // that dialog's "confirmed" signal.
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(view.get(), u"clearButton"_s).value(0), "clicked");
        QObject *confirmation = view->findChild<QObject *>(u"clearConfirmation"_s);
        QVERIFY(confirmation && confirmation->property("visible").toBool());
        QMetaObject::invokeMethod(confirmation, "cancelled");
        // Cancelling must leave the store as it was. The dialog is then reopened through the
        // card's property, without a second click.
        QVERIFY(!m_brain->snapshot().isEmpty());
        view->setProperty("showClearConfirm", true);
        QMetaObject::invokeMethod(confirmation, "confirmed");
        // Confirming empties the store at once, moments included, and closes the dialog. With
        // nothing left to clear, the button goes too.
        QVERIFY(m_brain->snapshot().isEmpty());
        QVERIFY(!confirmation->property("visible").toBool());
        QVERIFY(!visible(view.get(), u"clearButton"_s));
    }
};

// Qt Quick items need a GUI application object, so the guiless main will not do here.
QTEST_MAIN(BrainSettingsCardTest)
#include "brainsettingscardtest.moc"

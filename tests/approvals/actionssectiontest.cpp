// The action list in the panel: "/actions" opens it in place of the conversation, and reopening a
// draft from it brings the review back and closes the list.
#include "panel/RootScreenScene.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ReviewDraftCoding.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ledger/ActionLedger.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the whole panel scene on a model whose environment holds a manual clock and a ledger made
// by the test. One awaiting record with an encoded e-mail draft is followed from the ledger into
// the list and back into the model's e-mail flow. The settings storage is redirected before any
// model exists, and clock, ledger and model are declared before the scene, so they outlive it.
class ActionsSectionTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void theListOpensInThePanelAndReopensADraft()
    {
        // Set before the scene is created, so that warnings from loading the QML fail the test
        // too.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        ManualClock clock;
        ActionLedger ledger(nullptr, clock);
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.ledger = &ledger;
        SpotlightViewModel model(environment);
        const EmailDraft draft { { u"ana@example.com"_s }, {}, u"Lunch"_s, u"Noon?"_s, {} };
        ActionRecord record = ActionRecord::make(
            ActionRecord::Service::email, u"Email: Lunch"_s, QString(), ActionRecord::State::awaiting, clock.wallNow());
        // Reopening has to decode these bytes into a draft equal to the one encoded here.
        record.recovery = ReviewDraftCoding::encode(draft);
        ledger.add(record);

        RootScreenScene scene;
        QVERIFY2(scene.create(&model), qPrintable(scene.error));
        QVERIFY(scene.show());
        auto *section = scene.root->findChild<QQuickItem *>(u"actionsSection"_s);
        QVERIFY(section);
        QVERIFY(!section->isVisible());

        model.setProperty("showingActions", true);
        QTRY_VERIFY(section->isVisible());
        QTRY_VERIFY(section->height() > 0);
        QQuickItem *list = nullptr;
        // The search is repeated on each try, so the list may be created after the section shows.
        QTRY_VERIFY((list = section->findChild<QQuickItem *>(u"ledgerList"_s)));
        QTRY_COMPARE(list->property("count").toInt(), 1);

        model.reopenLedgerRecord(record.id);
        QCOMPARE(model.emailFlow(), std::optional(EmailFlowState::approval(draft)));
        QTRY_VERIFY(!section->isVisible());
    }
};

QTEST_MAIN(ActionsSectionTest)
#include "actionssectiontest.moc"

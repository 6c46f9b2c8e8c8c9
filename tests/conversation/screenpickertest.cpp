// The screen picker's side of the view model: loading the list of displays and windows, and
// reading the picked ones into attached documents up to the limit.
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using Item = ContextEngine::CapturableItem;

namespace {

const QString unreadable = u"Couldn't read anything on one or more of those screens. Windows of Wayland-only "
                           "applications can't be read."_s;

Item item(const QString &id)
{
    Item made;
    made.id = id;
    made.title = id;
    return made;
}

/// Lists fixed items (held until released, or failing) and reads each from a table.
class PickerScreen : public TurnScreenSource {
public:
    QList<Item> items;
    bool listingFails = false;
    std::optional<OneShot<void>> gate;
    /// Holds every read until released.
    std::optional<OneShot<void>> readGate;
    /// By item id: the text read ("" for a blank read; no entry for none) and its secret labels.
    QMap<QString, std::pair<QString, QStringList>> reads;
    QStringList captured;
    /// The remembered target window, what reading it gives and whether capture is granted.
    std::optional<QString> targetApp;
    std::optional<CapturedContext> targetRead;
    bool granted = true;
    int targetReads = 0;

    std::optional<QString> lastTargetAppName() const override { return targetApp; }
    bool screenCaptureGranted() const override { return granted; }
    void beginCapture(bool) override { ++targetReads; }
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token) override { co_return targetRead; }

    QCoro::Task<QList<Item>> listCapturableItems() override
    {
        if (gate) {
            auto waiting = gate->wait();
            co_await waiting;
        }
        if (listingFails)
            throw std::runtime_error("no window list");
        co_return items;
    }
    QCoro::Task<std::optional<CapturedContext>> capture(Item picked) override
    {
        captured.append(picked.id);
        if (readGate) {
            auto waiting = readGate->wait();
            co_await waiting;
        }
        if (!reads.contains(picked.id))
            co_return std::nullopt;
        CapturedContext read = CapturedContext::empty(u"App "_s + picked.id);
        read.ocrText = reads.value(picked.id).first;
        read.detectedSecrets = reads.value(picked.id).second;
        co_return read;
    }
};

void load(SpotlightViewModel &viewModel)
{
    QCoro::waitFor(viewModel.loadCapturableItems());
}

} // namespace

class ScreenPickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;
    PickerScreen m_screen;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.screen = &m_screen;
        environment.summaries = nullptr;
        return std::make_unique<SpotlightViewModel>(environment);
    }

private Q_SLOTS:
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void init()
    {
        m_screen = {};
        m_screen.items = { item(u"display-1"_s), item(u"window-5"_s), item(u"window-7"_s), item(u"window-9"_s),
            item(u"window-11"_s) };
        // window-5 cannot be read at all, window-7 reads blank, window-11 shows a credential.
        m_screen.reads = { { u"display-1"_s, { u"Inbox: 3 unread"_s, {} } }, { u"window-7"_s, { u"  \n"_s, {} } },
            { u"window-9"_s, { u"Deploy notes"_s, {} } }, { u"window-11"_s, { u"Token list"_s, { u"API key"_s } } } };
    }

    void rereadingTheTargetWindow_data()
    {
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<QString>("error");
        const QString noText = u"Couldn't find readable text in that browser window. Try a page with visible text, "
                               "or use the screen picker to choose a different window."_s;
        QTest::newRow("read") << true << u"Release notes"_s << true << true << QString();
        QTest::newRow("blank read") << true << u" \n"_s << true << false << noText;
        QTest::newRow("no target") << false << QString() << true << false << noText;
        QTest::newRow("blank without capture permission") << true << u" "_s << false << false << QString();
    }
    void rereadingTheTargetWindow()
    {
        QFETCH(bool, hasTarget);
        QFETCH(QString, text);
        QFETCH(bool, granted);
        QFETCH(bool, captured);
        QFETCH(QString, error);
        if (hasTarget)
            m_screen.targetApp = u"Browser"_s;
        CapturedContext read = CapturedContext::empty(u"Browser"_s);
        read.ocrText = text;
        m_screen.targetRead = read;
        m_screen.granted = granted;
        auto viewModel = makeViewModel();
        QCoro::waitFor(viewModel->readTargetWindow());
        QCOMPARE(m_screen.targetReads, hasTarget ? 1 : 0);
        QVERIFY(!viewModel->property("isCapturingContext").toBool());
        QCOMPARE(viewModel->property("screenContextCaptured").toBool(), captured);
        QCOMPARE(viewModel->property("documentError").toString(), error);
        if (captured)
            QCOMPARE(viewModel->property("screenContextAppName").toString(), u"Browser"_s);
    }

    void loadsTheListAndSaysWhileItLoads()
    {
        auto viewModel = makeViewModel();
        OneShot<void> gate;
        m_screen.gate = gate;
        QSignalSpy loading(viewModel.get(), &SpotlightViewModel::isLoadingCapturableItemsChanged);
        auto task = viewModel->loadCapturableItems();
        QVERIFY(viewModel->isLoadingCapturableItems());
        gate.resume();
        QCoro::waitFor(std::move(task));
        QVERIFY(!viewModel->isLoadingCapturableItems());
        QCOMPARE(loading.count(), 2);
        QCOMPARE(viewModel->capturableItems().size(), 5);
        QCOMPARE(viewModel->capturableItems().at(1).id, u"window-5"_s);

        // A failed listing leaves the list empty; so does the reset.
        m_screen.gate.reset();
        m_screen.listingFails = true;
        load(*viewModel);
        QVERIFY(viewModel->capturableItems().isEmpty());
        QVERIFY(!viewModel->isLoadingCapturableItems());
        m_screen.listingFails = false;
        load(*viewModel);
        viewModel->resetConversation();
        QVERIFY(viewModel->capturableItems().isEmpty());
    }

    void attachesThePickedItems_data()
    {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<int>("alreadyAttached");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<bool>("failed");
        QTest::newRow("in list order") << QStringList { u"window-9"_s, u"display-1"_s } << 0
                                       << QStringList { u"display-1"_s, u"window-9"_s }
                                       << QStringList { u"display-1"_s, u"window-9"_s } << false;
        QTest::newRow("a blank and an unreadable item")
            << QStringList { u"window-7"_s, u"window-5"_s, u"window-9"_s } << 0
            << QStringList { u"window-5"_s, u"window-7"_s, u"window-9"_s } << QStringList { u"window-9"_s } << true;
        QTest::newRow("nothing of the list picked")
            << QStringList { u"window-3"_s } << 0 << QStringList() << QStringList() << false;
        QTest::newRow("the limit stops the reads quietly")
            << QStringList { u"display-1"_s, u"window-9"_s } << 4 << QStringList { u"display-1"_s }
            << QStringList { u"display-1"_s } << false;
        QTest::newRow("a credential on a picked window")
            << QStringList { u"window-11"_s } << 0 << QStringList { u"window-11"_s } << QStringList { u"window-11"_s }
            << false;
    }

    void attachesThePickedItems()
    {
        QFETCH(QStringList, picked);
        QFETCH(int, alreadyAttached);
        QFETCH(QStringList, read);
        QFETCH(QStringList, attached);
        QFETCH(bool, failed);
        auto viewModel = makeViewModel();
        QList<AttachedDocument> documents;
        for (int i = 0; i < alreadyAttached; ++i)
            documents.append(AttachedDocument { .filename = u"notes.txt"_s, .text = u"x"_s });
        viewModel->setAttachedDocuments(documents);
        viewModel->setProperty("documentError", u"An earlier error."_s);
        load(*viewModel);
        QSignalSpy capturing(viewModel.get(), &SpotlightViewModel::isCapturingContextChanged);

        viewModel->attachCapturableItems(QSet<QString>(picked.begin(), picked.end()));
        QVERIFY(viewModel->capturableItems().isEmpty());
        QTRY_VERIFY(!viewModel->isCapturingContext());
        QCOMPARE(capturing.count(), read.isEmpty() ? 0 : 2);
        QCOMPARE(m_screen.captured, read);
        QStringList ids;
        for (const AttachedDocument &document : viewModel->attachedDocuments().mid(alreadyAttached)) {
            const QString id = document.filename.mid(4);
            QCOMPARE(document.kind, AttachedDocument::Kind::screen);
            QCOMPARE(document.text, m_screen.reads.value(id).first);
            ids.append(id);
        }
        QCOMPARE(ids, attached);
        // A pick clears the earlier error; a read that found nothing sets its own.
        const QString error = read.isEmpty() ? u"An earlier error."_s : failed ? unreadable : QString();
        QCOMPARE(viewModel->property("documentError").toString(), error);
        QCOMPARE(!viewModel->screenSecretWarning().isEmpty(), attached.contains(u"window-11"_s));
    }

    void aResetDropsReadsStillUnderWay()
    {
        auto viewModel = makeViewModel();
        load(*viewModel);
        OneShot<void> gate;
        m_screen.readGate = gate;
        viewModel->attachCapturableItems({ u"window-11"_s });
        QTRY_COMPARE(m_screen.captured, QStringList { u"window-11"_s });
        viewModel->resetConversation();
        gate.resume();
        QTest::qWait(50);
        QVERIFY(viewModel->attachedDocuments().isEmpty());
        QVERIFY(viewModel->screenSecretWarning().isEmpty());
        QVERIFY(!viewModel->isCapturingContext());
        m_screen.readGate.reset();
    }
};

QTEST_GUILESS_MAIN(ScreenPickerTest)
#include "screenpickertest.moc"

// The open panel for attached files: its message and file kinds per caller, the handler called once
// per chosen file in order, a cancel that calls nothing, the main panel's permission to lose the
// keyboard while the dialog is up, and the Control shortcut that opens it.
#include "FilePickerDriving.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "context/documents/DocumentExtractor.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/composer/FilePickerLogic.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightPanel.h"
#include "panel/ui/SpotlightView.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using FilePickerDriving::choose;
using FilePickerDriving::dialogOf;
using FilePickerDriving::openPicker;
using FilePickerDriving::rowOf;


// Follows a file choice from the caller to the handler. SpotlightView::presentFilePicker opens a
// dialog window over the panel and raises the panel's flag; when the dialog ends, the flag drops
// and the chosen URLs go to the handler. The tests look at this path at several points: the
// pattern lists alone, the dialog's properties and pixels, finishFilePicker called directly, and
// the whole way from shortcut to attached document. Each test and data row gets its own engine,
// panel, model and view from init, while the clock and the event bus are shared by all.
class FilePickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The clock and the bus are declared ahead of the objects that are handed them, so they are
    // destroyed after those objects.
    ManualClock m_clock;
    EventBus m_bus;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<SpotlightPanel> m_panel;
    std::unique_ptr<SpotlightViewModel> m_model;
    std::unique_ptr<SpotlightView> m_view;
    // Holds the URLs in the order in which the handler received them, so comparing it with a list
    // checks number and order together.
    QList<QUrl> m_handled;

    // The returned function captures this and adds one URL per call. It must not be called after
    // the test object is gone.
    std::function<void(const QUrl &)> recorder()
    {
        return [this](const QUrl &url) { m_handled.append(url); };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Test mode points the standard writable locations at separate test folders, away from the
        // user's own.
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    // Runs before each test and also before each data row, so no row sees the files or the flag of
    // the one before.
    void init()
    {
        m_handled.clear();
        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
        // The view is not handed this panel anywhere below, yet the tests expect its dialog to sit
        // above the panel and to change its flag. The panel therefore has to exist before a picker
        // is presented.
        m_panel = std::make_unique<SpotlightPanel>(m_clock);
        auto environment = SpotlightViewModel::Environment::standard();
        // The standard environment is kept except for its clock, so the model shares one manual
        // clock with the panel and the view.
        environment.clock = &m_clock;
        m_model = std::make_unique<SpotlightViewModel>(environment);
        m_view = std::make_unique<SpotlightView>(m_bus, Settings::shared(), m_clock);
        m_view->setViewModel(m_model.get());
        // The view finds its engine as it does when the root screen makes it.
        QQmlEngine::setContextForObject(m_view.get(), m_engine->rootContext());
    }

    // The order matters: the view goes before the model it was given, and the engine goes last
    // because the view is tied to its root context.
    void cleanup()
    {
        // Some tests end with the dialog still open, and a failed check leaves a test early, so a
        // window that remains is removed here. Otherwise the next test could find the old dialog
        // through openPicker.
        if (QQuickWindow *window = openPicker())
            delete window;
        m_view.reset();
        m_model.reset();
        m_panel.reset();
        m_engine.reset();
    }

    void offersTheKindsOfFileOfItsCaller_data()
    {
        QTest::addColumn<bool>("includeImages");
        QTest::addColumn<QString>("message");
        QTest::newRow("attach button") << true << u"Choose images, PDF, Word, or text files"_s;
        QTest::newRow("projects section") << false << u"Choose PDF, Word, or text files"_s;
    }

    void offersTheKindsOfFileOfItsCaller()
    {
        QFETCH(bool, includeImages);
        QFETCH(QString, message);
        const QStringList patterns = FilePickerLogic::patterns(includeImages);
        QCOMPARE(FilePickerLogic::message(includeImages), message);
        // Two document patterns come first, then 33 for text, then 10 for images if asked for: 35
        // in all for the projects section and 45 for the attach button. Adding an extension to the
        // extractor means changing these numbers and the index limits below.
        QCOMPARE(patterns.size(), 33 + 2 + (includeImages ? 10 : 0));
        // The label shows the common kinds first, the same on every run (the extractor's sets
        // have no order of their own).
        QCOMPARE(patterns.mid(0, 5),
            (QStringList { u"*.pdf"_s, u"*.docx"_s, u"*.txt"_s, u"*.md"_s, u"*.c"_s }));
        for (const QString &extension : DocumentExtractor::textExtensions()) {
            const qsizetype at = patterns.indexOf(u"*."_s + extension);
            // The text patterns fill the places 2 to 34, after *.pdf and *.docx. An extension that
            // is not in the list gives -1 and fails the lower limit.
            QVERIFY2(at >= 2 && at < 35, qPrintable(extension));
        }
        QVERIFY(FilePickerLogic::nameFilters(includeImages).constFirst().contains(u" files (*.pdf *.docx *.txt *.md "_s));
        // One comparison serves both rows. With images each pattern is found at 35 or later, so
        // the left side is true; without them indexOf gives -1, so it is false, the same as
        // includeImages.
        for (const QString &extension : DocumentExtractor::imageExtensions())
            QCOMPARE(patterns.indexOf(u"*."_s + extension) >= 35, includeImages);
        QVERIFY(!patterns.contains(u"*.xlsx"_s));

        // The dialog on screen carries them, above the panel, which may lose the keyboard meanwhile.
        m_view->presentFilePicker(includeImages, recorder());
        // The flag has to be up as soon as the call returns, since the dialog takes the keyboard
        // from the panel.
        QVERIFY(m_panel->allowsResignKeyWithoutDismiss());
        QQuickWindow *window = openPicker();
        QVERIFY(window);
        QCOMPARE(window->transientParent(), m_panel.get());
        QVERIFY(window->isVisible());
        QObject *dialog = dialogOf(window);
        QCOMPARE(dialog->property("title").toString(), message);
        QCOMPARE(dialog->property("acceptLabel").toString(), u"Add"_s);
        QCOMPARE(dialog->property("nameFilters").toStringList(), FilePickerLogic::nameFilters(includeImages));
        // The patterns stand in the filter as one unbroken run in list order, and upper-case forms
        // such as *.PDF are there besides, so names in capitals match where case counts.
        QVERIFY(FilePickerLogic::nameFilters(includeImages).constFirst().contains(patterns.join(u' ')));
        QVERIFY(FilePickerLogic::nameFilters(includeImages).constFirst().contains(u"*.PDF"_s));
        QCOMPARE(dialog->property("fileMode").toInt(), 1); // several files, no folders
        QTRY_VERIFY(dialog->property("visible").toBool());
    }

    // Checks the start folder first, then moves to a prepared folder and judges the dialog by its
    // pixels, because colours that come from the style may not show in any property.
    void opensAtHomeInThePanelsColours()
    {
        // A folder with a few files, one of them chosen.
        const QString folder = m_dir.filePath(u"picker-colours"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : { u"alpha.txt"_s, u"beta.md"_s, u"gamma.pdf"_s }) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        m_view->presentFilePicker(false, recorder());
        QQuickWindow *window = openPicker();
        QVERIFY(window);
        QObject *dialog = dialogOf(window);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Opens in the home folder, not in the folder the app was started from.
        QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));

        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        const QUrl chosen = QUrl::fromLocalFile(folder + u"/beta.md"_s);
        // The folder is listed in the background, so a row for the file exists only after a while.
        // It is looked up again below, once it is known to be there.
        QTRY_VERIFY(rowOf(window->contentItem(), chosen));
        QQuickItem *row = rowOf(window->contentItem(), chosen);
        // The row needs its size before a point in it can be mapped to the window; a click worked
        // out earlier could land elsewhere.
        QTRY_VERIFY(row->isVisible() && row->width() > 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
        QTRY_COMPARE(dialog->property("selectedFile").toUrl(), chosen);
        QTRY_VERIFY(row->property("highlighted").toBool());
        // A row that was not clicked, for comparison. The picker was opened without images, and
        // *.pdf is among its patterns, so this file is listed.
        QQuickItem *other = rowOf(window->contentItem(), QUrl::fromLocalFile(folder + u"/gamma.pdf"_s));
        QVERIFY(other);
        QTest::qWait(50);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        // Dark throughout, like the panel: no light patch (the folder bar was white, its names too).
        qint64 light = 0;
        // Counts the pixels with a grey value above 160 of 255. Text and icons may be light, so a
        // small share is allowed.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                light += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
        }
        // The limit is 3 percent, worked out in whole numbers: a grab of 600 by 400 has 240000
        // pixels, so 7200 light ones already fail. The 64-bit type leaves room for the products of
        // large grabs.
        QVERIFY2(light * 100 < qint64(image.width()) * image.height() * 3, qPrintable(QString::number(light)));
        // The chosen row stands out from the others.
        const auto grayAt = [&image, window](QQuickItem *item) {
            // Samples near the right end and top of the row, away from the name on the left. The
            // grab is in device pixels, so the point is scaled: at a ratio of 2, (300, 40) becomes
            // (600, 80).
            const QPointF at = item->mapToScene(QPointF(item->width() - 8, 4)) * window->devicePixelRatio();
            return qGray(image.pixel(at.toPoint()));
        };
        // The difference keeps its sign, so the chosen row has to be the lighter one by at least
        // 25 grey levels; a darker mark fails.
        QVERIFY2(grayAt(row) - grayAt(other) >= 25,
            qPrintable(QString::number(grayAt(row)) + u" vs "_s + QString::number(grayAt(other))));
    }

    void completionHandsOverTheChosenFiles_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("pickerExists");
        QTest::addColumn<int>("handled");
        QTest::newRow("three files chosen") << true << true << 3;
        QTest::newRow("cancelled") << false << true << 0;
        QTest::newRow("picker already gone") << true << false << 0;
    }

    // Calls the completion step directly with a plain QObject in place of the dialog, which
    // reaches cases that are hard to time with a real window.
    void completionHandsOverTheChosenFiles()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, pickerExists);
        QFETCH(int, handled);
        // The names are deliberately out of alphabetical order, so a handover that sorted them
        // would fail. Only the URLs are compared, so the files need not exist.
        const QList<QUrl> chosen { QUrl::fromLocalFile(u"/tmp/b.md"_s), QUrl::fromLocalFile(u"/tmp/a.pdf"_s),
            QUrl::fromLocalFile(u"/tmp/c.png"_s) };
        auto picker = std::make_unique<QObject>();
        // A plain QObject has no such property, so this adds a dynamic one, which is read by name
        // like a declared one.
        picker->setProperty("selectedFiles", QVariant::fromValue(chosen));
        // A QPointer turns null when its object is destroyed. In the third row the picker is reset
        // before the call, so the completion is told "accepted" but has no object left to read
        // files from.
        QPointer<QObject> weak(picker.get());
        if (!pickerExists)
            picker.reset();
        // presentFilePicker is not used here, so the flag is raised by hand. Otherwise the check
        // that it comes down would pass without proving anything.
        m_panel->setAllowsResignKeyWithoutDismiss(true);

        m_view->finishFilePicker(accepted, weak, recorder());
        // With handled at 3 this is the whole list in its order, and with 0 an empty one.
        QCOMPARE(m_handled, chosen.mid(0, handled));
        QVERIFY(!m_panel->allowsResignKeyWithoutDismiss());
    }

    void dialogOutcomeReachesTheHandler()
    {
        // Cancelled: nothing handled, the panel flag back down, the window gone.
        m_view->presentFilePicker(true, recorder());
        // The dialog window is deleted without the test's doing, and the QPointer becoming null is
        // how the test sees that.
        QPointer<QQuickWindow> window(openPicker());
        QVERIFY(window);
        QTRY_VERIFY(dialogOf(window)->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialogOf(window), "reject"));
        // Both results are expected as soon as reject returns; only the removal of the window may
        // come later, so only that is waited for.
        QVERIFY(m_handled.isEmpty());
        QVERIFY(!m_panel->allowsResignKeyWithoutDismiss());
        QTRY_VERIFY(!window);

        // Accepted with a file chosen.
        const QString path = m_dir.filePath(u"notes.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes");
        // Closed before the picker opens, so the file and its text are on disk when the dialog
        // lists it.
        file.close();
        m_view->presentFilePicker(true, recorder());
        window = openPicker();
        QVERIFY(window);
        choose(window, path);
        QTRY_COMPARE(m_handled, QList<QUrl> { QUrl::fromLocalFile(path) });
        QVERIFY(!m_panel->allowsResignKeyWithoutDismiss());
        QTRY_VERIFY(!window);
    }

    void controlShortcutOpensThePickerWhileThereIsRoom()
    {
        // Full: the key is consumed and nothing opens (Shift is added: Control+A stays select-all).
        QList<AttachedDocument> five(5);
        // Five documents fill the model, and empty ones are enough, as the test looks only at what
        // the shortcut does.
        m_model->setAttachedDocuments(five);
        // True means that the key was consumed. The view returns it both when full and when the
        // picker opens, so the return value alone does not tell whether a dialog came up.
        QVERIFY(m_view->handleKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!openPicker());
        QVERIFY(!m_panel->allowsResignKeyWithoutDismiss());

        // Room: the picker opens with images offered, its files go to attachFiles.
        m_model->setAttachedDocuments({});
        QVERIFY(m_view->handleKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
        QQuickWindow *window = openPicker();
        QVERIFY(window);
        // The title depends on includeImages, so it shows that the shortcut asked for the list
        // with images.
        QCOMPARE(dialogOf(window)->property("title").toString(), FilePickerLogic::message(true));
        const QString path = m_dir.filePath(u"picked.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("picked");
        file.close();
        choose(window, path);
        // The file counts as loading as soon as it is chosen. Its document arrives later, so the
        // next check waits.
        QCOMPARE(m_model->loadingDocumentCount(), 1);
        QTRY_COMPARE(m_model->attachedDocuments().size(), 1);
        QCOMPARE(m_model->attachedDocuments().constFirst().filename, u"picked.txt"_s);
    }
};

QTEST_MAIN(FilePickerTest)
#include "filepickertest.moc"

// The clipboard-history screen offscreen over its model: keys and the highlight, search, empty
// states, clear-all confirmation, copy without pasting, the paste hint; and the panel: the section
// shows in both layouts while showingClipboard is set, and its paste closes it and pastes.
#include "ClipboardTestSupport.h"

#include "../context/FakeInsertDesktop.h"
#include "base/EventBus.h"
#include "base/json/JsonCoding.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "composer/ui/ClipboardHistoryViewModel.h"
#include "context/insert/FieldInserter.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"
#include "support/QuickItems.h"

#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;

namespace {

/// A history holding `texts` (first is newest) and a screen model over it.
struct ScreenFixture : HistoryFixture {
    ClipboardHistoryViewModel model { ClipboardHistoryViewModel::Services { &clipboard, &clock } };

    explicit ScreenFixture(const QStringList &texts = {})
    {
        for (auto it = texts.crbegin(); it != texts.crend(); ++it)
            copy(*it);
        model.setHistory(history.get());
    }

    [[nodiscard]] QStringList rowTexts() const
    {
        QStringList out;
        for (const ClipboardEntry &entry : model.rows())
            out << entry.text;
        return out;
    }
};

/// A QML file of the module shown in a window of its own.
struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    bool create(const QString &file, const QVariantMap &properties)
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(file));
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        error = component.errorString();
        if (!root)
            return false;
        window.resize(600, 420);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(600, 420));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace

class ClipboardHistoryViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void keysMoveTheHighlight_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<bool>("lastConsumed");
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        QTest::newRow("first row at first") << 3 << QList<int> {} << 0 << true;
        QTest::newRow("Down goes to the second") << 3 << QList<int> { down } << 1 << true;
        QTest::newRow("Up from the first wraps to the last") << 3 << QList<int> { up } << 2 << true;
        QTest::newRow("Down from the last wraps to the first") << 3 << QList<int> { down, down, down } << 0 << true;
        QTest::newRow("one row stays highlighted") << 1 << QList<int> { down } << 0 << true;
        QTest::newRow("no rows: arrows pass") << 0 << QList<int> { up } << -1 << false;
    }

    void keysMoveTheHighlight()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, keys);
        QFETCH(int, highlighted);
        QFETCH(bool, lastConsumed);
        QStringList texts;
        for (int i = 0; i < rows; ++i)
            texts << u"entry %1"_s.arg(i);
        ScreenFixture f(texts);
        bool consumed = true;
        for (int key : keys)
            consumed = f.model.handleKey(key);
        QCOMPARE(f.model.highlightedIndex(), highlighted);
        QCOMPARE(consumed, lastConsumed);
        QCOMPARE(f.model.scrollTargetIndex(), keys.isEmpty() || rows == 0 ? -1 : highlighted);
    }

    void returnPastesOnlyAListedRow()
    {
        ScreenFixture f({ u"abc"_s });
        QSignalSpy pasted(&f.model, &ClipboardHistoryViewModel::pasteRequested);
        f.model.setSearchText(u"zzz"_s);
        QVERIFY(f.model.handleKey(Qt::Key_Return));
        QCOMPARE(pasted.count(), 0);
        f.model.setSearchText({});
        QVERIFY(f.model.handleKey(Qt::Key_Return));
        QCOMPARE(pasted.count(), 1);
        QCOMPARE(pasted.first().first().toString(), JsonCoding::uuidText(f.history->entries().first().id));
    }

    void searchLists_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no terms") << QString()
                                  << QStringList { u"def abc"_s, u"abc xyz def"_s, u"Café au lait"_s, u"cafe"_s,
                                         u"abc"_s };
        QTest::newRow("spaces only list everything")
            << u"   "_s << QStringList { u"def abc"_s, u"abc xyz def"_s, u"Café au lait"_s, u"cafe"_s, u"abc"_s };
        QTest::newRow("every term, any order") << u"abc def"_s << QStringList { u"def abc"_s, u"abc xyz def"_s };
        QTest::newRow("terms split at tabs and newlines") << u"xyz\tabc\n"_s << QStringList { u"abc xyz def"_s };
        QTest::newRow("without the accent") << u"cafe"_s << QStringList { u"Café au lait"_s, u"cafe"_s };
        QTest::newRow("upper case with the accent") << u"CAFÉ"_s << QStringList { u"Café au lait"_s, u"cafe"_s };
        QTest::newRow("the source application is not searched") << u"Notes"_s << QStringList {};
    }

    void searchLists()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        ScreenFixture f;
        f.setFront(u"Notes"_s);
        for (const QString &text : { u"abc"_s, u"cafe"_s, u"Café au lait"_s, u"abc xyz def"_s, u"def abc"_s })
            f.copy(text);
        QAbstractItemModelTester tester(&f.model);
        f.model.setHistory(nullptr);
        f.model.setHistory(f.history.get());
        f.model.setSearchText(search);
        QCOMPARE(f.rowTexts(), listed);
    }

    void typingHighlightsTheFirstMatch()
    {
        ScreenFixture f({ u"abc 1"_s, u"other"_s, u"abc 2"_s });
        f.model.hover(1);
        QCOMPARE(f.model.highlightedIndex(), 1);
        f.model.setSearchText(u"abc"_s);
        QCOMPARE(f.model.highlightedIndex(), 0);
        f.model.hover(1);
        // The highlighted entry goes: the first row is highlighted again.
        f.history->remove(f.model.rows().at(1).id);
        QCOMPARE(f.model.highlightedIndex(), 0);
    }

    void previewCollapsesWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("runs of whitespace") << u"  one\n\n  two\tthree \n"_s << u"one two three"_s;
        QTest::newRow("160 characters stay whole") << QString(160, u'a') << QString(160, u'a');
        QTest::newRow("longer text is cut with an ellipsis")
            << (QString(100, u'a') + u"\n\n"_s + QString(100, u'b'))
            << (QString(100, u'a') + u" "_s + QString(59, u'b') + u"…"_s);
    }

    void previewCollapsesWhitespace()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(ClipboardHistoryLogic::preview(text), preview);
    }

    void screenShowsRowsAndActsOnKeys()
    {
        ScreenFixture f;
        f.setFront(u"Notes"_s);
        f.copy(u"third"_s);
        f.copy(u"second\n\nline"_s);
        f.front.reset();
        f.copy(u"first"_s);
        Scene scene;
        QVERIFY2(scene.create(u"ClipboardHistoryView.qml"_s, { { u"model"_s, QVariant::fromValue(&f.model) } }),
            qPrintable(scene.error));
        QCOMPARE(scene.root->implicitHeight(), 360.0);
        QTRY_COMPARE(
            textsOf(scene.root.get(), u"entryPreview"_s), (QStringList { u"first"_s, u"second line"_s, u"third"_s }));
        QCOMPARE(textsOf(scene.root.get(), u"entrySource"_s, Visibility::VisibleOnly),
            (QStringList { u"Notes"_s, u"Notes"_s }));
        QCOMPARE(textsOf(scene.root.get(), u"pasteHint"_s, Visibility::VisibleOnly), QStringList { u"Copy"_s });

        QSignalSpy pasted(scene.root.get(), SIGNAL(pasted(QString)));
        QSignalSpy dismissed(scene.root.get(), SIGNAL(dismissed()));
        scene.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.window));
        auto *field = scene.root->findChild<QQuickItem *>(u"searchField"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(&scene.window, Qt::Key_Down);
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QCOMPARE(pasted.count(), 1);
        QCOMPARE(pasted.first().first().toString(), JsonCoding::uuidText(f.history->entries().at(1).id));
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 1);

        for (const char c : { 't', 'h', 'i' })
            QTest::keyClick(&scene.window, c);
        QCOMPARE(f.model.searchText(), u"thi"_s);
        QTRY_COMPARE(textsOf(scene.root.get(), u"entryPreview"_s), QStringList { u"third"_s });
    }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("nothing copied yet")
            << true << QStringList {} << QString() << u"Text you copy will show up here"_s;
        QTest::newRow("feature off, nothing remembered")
            << false << QStringList {} << QString() << u"Clipboard history is off. Turn it on in Settings ▸ Desktop."_s;
        QTest::newRow("feature off still lists what was remembered")
            << false << QStringList { u"abc"_s } << QString() << QString();
        QTest::newRow("no match") << true << QStringList { u"abc"_s } << u"xyz"_s
                                  << u"No copied text matches \"xyz\""_s;
        QTest::newRow("spaces on an empty store")
            << true << QStringList {} << u"  "_s << u"No copied text matches \"  \""_s;
    }

    void emptyStates()
    {
        QFETCH(bool, enabled);
        QFETCH(QStringList, entries);
        QFETCH(QString, search);
        QFETCH(QString, sentence);
        ScreenFixture f(entries);
        f.settings.setValue(SettingsKeys::clipboardHistoryEnabled, enabled);
        f.model.setSearchText(search);
        Scene scene;
        QVERIFY2(scene.create(u"ClipboardHistoryView.qml"_s, { { u"model"_s, QVariant::fromValue(&f.model) } }),
            qPrintable(scene.error));
        QCOMPARE(textsOf(scene.root.get(), u"emptyText"_s, Visibility::VisibleOnly),
            sentence.isEmpty() ? QStringList {} : QStringList { sentence });
        QCOMPARE(
            itemsNamed(scene.root.get(), u"entryList"_s, Visibility::VisibleOnly).size(), sentence.isEmpty() ? 1 : 0);
    }

    void clearAllNeedsTwoClicksWithinThreeSeconds()
    {
        QTemporaryDir dir;
        ScreenFixture f;
        f.open(dir.filePath(u"clipboard-history.enc"_s));
        f.history->start();
        QCoro::waitFor(f.history->idle());
        f.copy(u"abc"_s);
        f.model.setHistory(f.history.get());
        QVERIFY(f.model.showsClearAll());

        f.model.clickClearAll();
        QVERIFY(f.model.confirmingClear());
        QCOMPARE(f.model.clearAllTitle(), u"Clear all?"_s);
        f.clock.advance(3100ms);
        QVERIFY(!f.model.confirmingClear());
        f.model.clickClearAll(); // a new confirmation only
        QCOMPARE(f.history->count(), 1);
        f.clock.advance(2s);
        f.model.clickClearAll();
        QCOMPARE(f.history->count(), 0);
        QVERIFY(!f.model.showsClearAll());
        QVERIFY(!f.model.confirmingClear());
        QCoro::waitFor(f.history->idle());
        QVERIFY(!QFile::exists(dir.filePath(u"clipboard-history.enc"_s)));
        // The first confirmation's wait ends later and changes nothing.
        f.clock.advance(2s);
        QVERIFY(!f.model.confirmingClear());
    }

    void copyWithoutPastingRecordsANewTopEntry()
    {
        ScreenFixture f({ u"one"_s, u"two"_s, u"three"_s });
        const QUuid before = f.history->entries().at(2).id;
        f.model.copy(2);
        f.history->checkPasteboard();
        QCOMPARE(f.rowTexts(), (QStringList { u"three"_s, u"one"_s, u"two"_s }));
        QVERIFY(f.history->entries().first().id != before);
        f.model.remove(0);
        QCOMPARE(f.rowTexts(), (QStringList { u"one"_s, u"two"_s }));
    }

    void pasteHintNamesTheRememberedField()
    {
        ScreenFixture f({ u"abc"_s });
        FakeInsertPlatform platform;
        FakePasteboard pasteboard;
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);
        f.model.setInserterObject(&inserter);
        QCOMPARE(f.model.pasteHint(), u"Copy"_s);
        rememberField(platform, inserter, u"Mail"_s);
        QCOMPARE(f.model.pasteHint(), u"Paste into Mail"_s);
    }

    void panelShowsTheSection_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("fills");
        QTest::newRow("compact") << u"SpotlightView.qml"_s << u"clipboardSection"_s << false;
        QTest::newRow("chat mode") << u"ChatModeBody.qml"_s << u"chatClipboardSection"_s << true;
    }

    void panelShowsTheSection()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(bool, fills);
        ScreenFixture f({ u"abc"_s });
        PanelFixture panel;
        panel.view.setClipboardHistory(f.history.get());
        if (fills) { // the chat-mode body draws its sections only in chat mode
            ChatSession session;
            session.id = u"C"_s;
            session.messages
                = { { u"user"_s, u"Earlier"_s, std::nullopt }, { u"assistant"_s, u"Yes."_s, std::nullopt } };
            panel.model.loadSession(session);
            QVERIFY(panel.model.isInChatMode());
        }
        Scene scene;
        const QVariantMap properties = file == u"SpotlightView.qml"_s
            ? QVariantMap { { u"viewModel"_s, QVariant::fromValue(&panel.model) }, { u"showsWithoutPanel"_s, true } }
            : QVariantMap { { u"viewState"_s, QVariant::fromValue(&panel.view) } };
        QVERIFY2(scene.create(file, properties), qPrintable(scene.error));
        if (file == u"SpotlightView.qml"_s) {
            auto *state = qobject_cast<SpotlightView *>(scene.root->property("viewState").value<QObject *>());
            QVERIFY(state);
            state->setClipboardHistory(f.history.get());
        }
        QVERIFY(itemsNamed(scene.root.get(), section, Visibility::VisibleOnly).isEmpty());

        panel.model.setProperty("showingClipboard", true);
        QTRY_COMPARE(itemsNamed(scene.root.get(), section, Visibility::VisibleOnly).size(), 1);
        QQuickItem *loaded = itemsNamed(scene.root.get(), section).first()->property("item").value<QQuickItem *>();
        QVERIFY(loaded);
        QCOMPARE(loaded->property("fillsContainer").toBool(), fills);
        QTRY_COMPARE(textsOf(loaded, u"entryPreview"_s), QStringList { u"abc"_s });

        QMetaObject::invokeMethod(loaded, "dismissed");
        QVERIFY(panel.model.property("showingClipboard").toBool()); // closes on the next turn
        QTRY_VERIFY(!panel.model.property("showingClipboard").toBool());
        QTRY_VERIFY(itemsNamed(scene.root.get(), section, Visibility::VisibleOnly).isEmpty());
    }

    void panelPaste_data()
    {
        QTest::addColumn<bool>("fieldRemembered");
        QTest::addColumn<bool>("previousAppRuns");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("activations");
        QTest::newRow("into the remembered field") << true << true << 1 << 1;
        QTest::newRow("onto the clipboard, back to the previous app") << false << true << 0 << 1;
        QTest::newRow("onto the clipboard only: the previous app quit") << false << false << 0 << 0;
    }

    void panelPaste()
    {
        QFETCH(bool, fieldRemembered);
        QFETCH(bool, previousAppRuns);
        QFETCH(int, keystrokes);
        QFETCH(int, activations);
        ScreenFixture f;
        f.setFront(u"Editor"_s);
        f.history->start();
        f.copy(u"older"_s);
        f.copy(u"chosen"_s);
        QCoro::waitFor(f.history->idle());
        FakeInsertPlatform platform;
        FakePasteboard pasteboard;
        ManualClock clock;
        ClockDriver driver(clock);
        FieldInserter inserter(platform, pasteboard, clock);
        if (fieldRemembered)
            rememberField(platform, inserter, u"Mail"_s);
        if (previousAppRuns)
            platform.running[f.front->pid] = *f.front;
        PanelFixture panel;
        panel.view.setClipboardHistory(f.history.get());
        panel.view.setFieldInserter(&inserter);
        panel.view.setClipboardPasteServices({ &pasteboard, &platform });
        panel.model.setProperty("showingClipboard", true);

        panel.view.pasteClipboardEntry(JsonCoding::uuidText(f.history->entries().first().id));
        QVERIFY(!panel.model.property("showingClipboard").toBool());
        QCoro::waitFor(inserter.idle());
        QCOMPARE(platform.keystrokes.load(), keystrokes);
        QCOMPARE(platform.activations, activations);
        if (!fieldRemembered)
            QCOMPARE(pasteboard.items, (QList<PasteboardItem> { { { u"text/plain"_s, "chosen" } } }));
    }

private:
    static constexpr qint32 mailPid = 77;

    /// Makes the inserter remember a text area of `app`.
    static void rememberField(FakeInsertPlatform &platform, FieldInserter &inserter, const QString &app)
    {
        auto field = std::make_shared<FakeElement>();
        field->strings[u"AXRole"_s] = u"AXTextArea"_s;
        auto element = std::make_shared<FakeElement>();
        element->focused = [field] { return field; };
        element->frontmost = [] { return true; };
        platform.apps[mailPid] = element;
        platform.running[mailPid] = RunningApplication { mailPid, app, {}, true };
        inserter.captureTarget(platform.running[mailPid]);
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.hasTarget());
    }

    /// A view model whose requests never reach a model, and the root view state over it.
    struct PanelFixture {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model { environment() };
        SpotlightView view { bus, Settings::shared(), clock };

        PanelFixture()
        {
            model.setInterceptors({ [](SpotlightViewModel &) { return true; } });
            view.setViewModel(&model);
        }
        SpotlightViewModel::Environment environment()
        {
            auto env = SpotlightViewModel::Environment::standard();
            env.clock = &clock;
            return env;
        }
    };
};

QTEST_MAIN(ClipboardHistoryViewTest)
#include "clipboardhistoryviewtest.moc"

// The screen picker window: the selection within the attachment limit, its footer texts, and
// Add, Cancel and Try Again reaching the view model; rendered offscreen.
// test-unity: off
#include "base/async/ManualClock.h"
#include "context/screen/ScreenPickerLogic.h"
#include "context/ui/ScreenPickerModel.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtGui/QColor>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Item = ContextEngine::CapturableItem;

namespace {

Item pickerItem(const QString &id, const QString &title, const QString &subtitle)
{
    Item item;
    item.id = id;
    item.title = title;
    item.subtitle = subtitle;
    // A QImage built from a size starts with uninitialised pixels, so the fill that follows is
    // what gives the picture defined contents.
    item.thumbnail = QImage(32, 20, QImage::Format_RGB32);
    item.thumbnail.fill(QColor(Qt::darkCyan));
    return item;
}

/// Lists three items (or none) and reads every picked one as its own title.
struct ListingScreen final : TurnScreenSource {
    // The display's subtitle repeats its title while the windows' subtitles differ. The order
    // matters too: the adding case expects captures in this order, whatever order the cells were
    // clicked in.
    QList<Item> items { pickerItem(u"display-1"_s, u"Display 1"_s, u"Display 1"_s),
        pickerItem(u"window-4"_s, u"Editor"_s, u"notes.txt"_s), pickerItem(u"window-8"_s, u"Mail"_s, u"Inbox"_s) };
    bool empty = false;
    // Counts every listing, empty ones included, so a case can tell a reload from a list that was
    // merely kept.
    int listings = 0;
    QStringList captured;

    // Reads the empty flag anew on each call, so a case can flip it between two listings of the
    // same open window.
    QCoro::Task<QList<Item>> listCapturableItems() override
    {
        ++listings;
        co_return empty ? QList<Item>() : items;
    }
    // The item comes by value, so the coroutine frame owns its copy and does not depend on the
    // caller's item. The ids are appended in call order, which is what the adding case compares.
    QCoro::Task<std::optional<CapturedContext>> capture(Item picked) override
    {
        captured.append(picked.id);
        CapturedContext read = CapturedContext::empty(picked.title);
        read.ocrText = u"Text of "_s + picked.id;
        co_return read;
    }
};

// Through the visual tree: a view's delegates have no object parent.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    // Depth first, parent before children: if a name occurs twice, the first in that order wins.
    // Visibility plays no part, so a hidden item is found as well, and cases can assert that it is
    // not visible.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    // Gives null when no item has the name yet. Delegates appear only after the asynchronous
    // listing, so wait for a cell before dereferencing the result.
    return findIn(window->contentItem(), name);
}

// Sends the click to the window at the item's centre, so normal event delivery decides whether a
// disabled cell reacts. A missing item fails the test, but QVERIFY2 returns from this helper alone
// and the calling case runs on.
void click(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window, name);
    QVERIFY2(item, qPrintable(name));
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class ScreenPickerViewTest : public QObject {
    Q_OBJECT
    ManualClock m_clock;
    // One test object serves all the cases, so the recorded ids and the listing count carry over
    // from one case to the next. A case that compares them has to reset them or allow for earlier
    // ones.
    ListingScreen m_screen;
    QQmlEngine m_engine;
    // Declared after the clock and the screen its environment points at, so it is destroyed before
    // them.
    std::unique_ptr<SpotlightViewModel> m_viewModel;

    // Builds a new view model holding the given number of documents and opens a picker on it. The
    // documents are set before the window is shown, so the attachment limit already applies to the
    // first selection. Gives null if the window is missing or never gets exposed.
    QQuickWindow *openPicker(int attached)
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.screen = &m_screen;
        environment.summaries = nullptr;
        m_viewModel = std::make_unique<SpotlightViewModel>(environment);
        QList<AttachedDocument> documents;
        for (int i = 0; i < attached; ++i)
            documents.append(AttachedDocument { .filename = u"notes.txt"_s, .text = u"x"_s });
        m_viewModel->setAttachedDocuments(documents);
        auto *window = qobject_cast<QQuickWindow *>(ScreenPickerModel::show(m_engine, m_viewModel.get()));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
    static ScreenPickerModel *pickerOf(QQuickWindow *window)
    {
        // The window carries its model in the property "picker". The cast gives null if that
        // property is absent or holds another type, which is why the adding case checks it.
        return qvariant_cast<ScreenPickerModel *>(window->property("picker"));
    }

private Q_SLOTS:
    // The engine is shared by every window of the run, so it is prepared once, before the first
    // case loads anything.
    void initTestCase() { QmlEngineSetup::prepare(m_engine); }

    void selectionRules_data()
    {
        // The values in each row must follow the order of these columns, and the names and types
        // must match the fetches in the test function.
        QTest::addColumn<int>("attached");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("addLabel");
        QTest::newRow("nothing picked") << 0 << QStringList() << QStringList() << QString() << u"Add to Context"_s;
        QTest::newRow("one picked") << 0 << QStringList { u"b"_s } << QStringList { u"b"_s } << u"1 selected"_s
                                    << u"Add to Context"_s;
        // The selection keeps click order, so b stays before a. The button names a number only
        // from two items on; a single pick keeps the plain label.
        QTest::newRow("two picked") << 0 << QStringList { u"b"_s, u"a"_s } << QStringList { u"b"_s, u"a"_s }
                                    << u"2 selected"_s << u"Add 2 to Context"_s;
        // Three of five places are taken, so two are free: a and b fill them and c leaves the list
        // unchanged.
        QTest::newRow("three attached: a third pick does nothing")
            << 3 << QStringList { u"a"_s, u"b"_s, u"c"_s } << QStringList { u"a"_s, u"b"_s } << u"2 selected"_s
            << u"Add 2 to Context"_s;
        // With two free places, a and b fill them, the second a removes the first and leaves b
        // alone, and c then takes the freed place, giving b, c.
        QTest::newRow("deselecting frees a place") << 3 << QStringList { u"a"_s, u"b"_s, u"a"_s, u"c"_s }
                                                   << QStringList { u"b"_s, u"c"_s } << u"2 selected"_s
                                                   << u"Add 2 to Context"_s;
        QTest::newRow("limit reached") << 5 << QStringList { u"a"_s } << QStringList()
                                       << u"Attachment limit reached (5 items)"_s << u"Add to Context"_s;
        // Seven attached documents exceed the five places, and the outcome must equal that of
        // exactly five: nothing can be picked and the same notice shows.
        QTest::newRow("over the limit") << 7 << QStringList { u"a"_s } << QStringList()
                                        << u"Attachment limit reached (5 items)"_s << u"Add to Context"_s;
    }
    void selectionRules()
    {
        QFETCH(int, attached);
        QFETCH(QStringList, clicks);
        QStringList selected;
        // Each click works on the list the previous one returned, as repeated clicks in the window
        // would.
        for (const QString &id : clicks)
            selected = ScreenPickerLogic::toggled(selected, id, attached);
        QTEST(selected, "selected");
        QTEST(ScreenPickerLogic::statusText(selected.size(), attached), "status");
        QTEST(ScreenPickerLogic::addLabel(selected.size()), "addLabel");
        // No row picks z, so it stands for any unpicked item: it is disabled exactly when no place
        // is left. With three attached and two picked, 2 >= 2 holds; with none attached and two
        // picked it does not.
        const bool full = selected.size() >= ScreenPickerLogic::capacity(attached);
        QCOMPARE(ScreenPickerLogic::isDisabled(selected, u"z"_s, attached), full);
        // Picked items stay enabled even at the limit; otherwise a full selection could not be
        // undone.
        for (const QString &id : selected)
            QVERIFY(!ScreenPickerLogic::isDisabled(selected, id, attached));
        // A subtitle equal to the title is dropped, so a display is not named twice.
        QCOMPARE(ScreenPickerLogic::tooltip(u"Editor"_s, u"Editor"_s), u"Editor"_s);
        QCOMPARE(ScreenPickerLogic::tooltip(u"Editor"_s, u"notes.txt"_s), u"Editor — notes.txt"_s);
    }

    void picksWithinTheCapacityAndAdds()
    {
        QQuickWindow *window = openPicker(3);
        QVERIFY(window);
        // Becomes null once the window is deleted, so the case can wait for the deletion without
        // touching a dangling pointer.
        QPointer<QQuickWindow> guard(window);
        QCOMPARE(window->title(), u"Choose What to Capture"_s);
        ScreenPickerModel *picker = pickerOf(window);
        QVERIFY(picker);
        // The listing is a coroutine and the cells are created from its result, so both need a
        // wait before the first click.
        QTRY_COMPARE(picker->items().size(), 3);
        QTRY_VERIFY(findItem(window, u"cell-window-8"_s));
        QVERIFY(!findItem(window, u"addButton"_s)->isEnabled());

        click(window, u"cell-window-8"_s);
        click(window, u"cell-display-1"_s);
        QCOMPARE(picker->selected(), (QStringList { u"window-8"_s, u"display-1"_s }));
        // The capacity is reached: the third cell does not react.
        QTRY_VERIFY(!findItem(window, u"cell-window-4"_s)->isEnabled());
        click(window, u"cell-window-4"_s);
        QCOMPARE(picker->selected().size(), 2);
        QCOMPARE(findItem(window, u"addButton"_s)->property("text").toString(), u"Add 2 to Context"_s);

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(guard.isNull());
        QTRY_COMPARE(m_viewModel->attachedDocuments().size(), 5);
        // The clicks went to window-8 first, yet the captures follow the listing order. Three
        // documents plus these two make the five counted above.
        QCOMPARE(m_screen.captured, (QStringList { u"display-1"_s, u"window-8"_s }));
        QVERIFY(m_viewModel->capturableItems().isEmpty());
    }

    void cancelEmptiesTheListAndTryAgainReloads()
    {
        // Clears what the previous case recorded, since the checks below expect no capture and
        // count listings from zero.
        m_screen.captured.clear();
        m_screen.empty = true;
        m_screen.listings = 0;
        QQuickWindow *window = openPicker(0);
        QVERIFY(window);
        QPointer<QQuickWindow> guard(window);
        QTRY_COMPARE(m_screen.listings, 1);
        QTRY_VERIFY(findItem(window, u"emptyState"_s)->isVisible());
        m_screen.empty = false;
        click(window, u"tryAgainButton"_s);
        QTRY_COMPARE(pickerOf(window)->items().size(), 3);
        QTRY_VERIFY(!findItem(window, u"emptyState"_s)->isVisible());

        // The spy keeps its own record, so the count can still be read after the window has gone.
        QSignalSpy cancelled(pickerOf(window), &ScreenPickerModel::cancelled);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(m_viewModel->capturableItems().isEmpty());
        QVERIFY(m_screen.captured.isEmpty());
        QVERIFY(m_viewModel->attachedDocuments().isEmpty());

        // A fresh window starts with nothing selected and lists anew.
        window = openPicker(5);
        QVERIFY(window);
        guard = window;
        // The first window listed once, Try Again made it two, and this new window makes three.
        QTRY_COMPARE(m_screen.listings, 3);
        QVERIFY(pickerOf(window)->selected().isEmpty());
        QTRY_VERIFY(findItem(window, u"limitNotice"_s)->isVisible());
        // With five documents attached the limit notice takes the footer and no selection count is
        // shown.
        QVERIFY(!findItem(window, u"selectionCount"_s)->isVisible());
        window->close();
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(ScreenPickerViewTest)
#include "screenpickerviewtest.moc"

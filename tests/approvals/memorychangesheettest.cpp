// The memory change card offscreen: its texts per kind, the struck old text of an update, and the
// answers (Return confirms; "Keep As Is" and the close button decline).
#include "platform/ui/QmlEngineSetup.h"

#include "support/QuickItems.h"

#include <QtGui/QFont>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Builds the sheet from a map that describes a memory change, and checks what it then shows and
// signals. makeSheet() creates it on the one engine that all tests share, which initTestCase()
// prepares first; the test then parents it to a window, gives it a size and looks up its parts by
// object name. Each test declares the window before the sheet, so the sheet is destroyed first.
class MemoryChangeSheetTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

    // Gives the caller the sheet without window or size, or null if it did not build, after a
    // warning with the component's errors. The caller keeps ownership even once the sheet has a
    // visual parent.
    std::unique_ptr<QQuickItem> makeSheet(const QVariantMap &change)
    {
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"MemoryChangeSheet.qml"_s));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({ { u"change"_s, change } }));
        if (!made)
            qWarning("%s", qPrintable(component.errorString()));
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(made.release()));
    }

    // Counts visible texts only: a hidden one reads as an empty string, so it fails a comparison
    // with the expected words.
    static QString textOf(QQuickItem *root, const QString &name)
    {
        const QStringList texts = QuickTesting::textsOf(root, name, QuickTesting::Visibility::VisibleOnly);
        return texts.isEmpty() ? QString() : texts.first();
    }

private Q_SLOTS:
    void initTestCase() { QmlEngineSetup::prepare(m_engine); }

    void textsPerKind_data()
    {
        QTest::addColumn<QVariantMap>("change");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("struck");
        QTest::newRow("remember") << QVariantMap { { u"kind"_s, u"remember"_s }, { u"newText"_s, u"Is vegan"_s } }
                                  << u"Save to memory?"_s << QStringList { u"REMEMBER"_s } << QStringList { u"Is vegan"_s }
                                  << u"Save"_s << u"primary"_s << u"Used in future conversations."_s << false;
        // The one kind with both texts, and the one whose old text is struck.
        QTest::newRow("update") << QVariantMap { { u"kind"_s, u"update"_s }, { u"oldText"_s, u"Works at Acme"_s },
                                       { u"newText"_s, u"Works at Globex"_s } }
                                << u"Update memory?"_s << QStringList { u"REPLACE"_s, u"WITH"_s }
                                << QStringList { u"Works at Acme"_s, u"Works at Globex"_s } << u"Update"_s
                                << u"primary"_s << u"Used in future conversations."_s << true;
        QTest::newRow("forget") << QVariantMap { { u"kind"_s, u"forget"_s }, { u"oldText"_s, u"Likes tea"_s } }
                                << u"Forget this?"_s << QStringList { u"FORGET"_s } << QStringList { u"Likes tea"_s }
                                << u"Forget"_s << u"destructive"_s << u"Quorvel won't use this again."_s << false;
        // With neither text there must be no section at all, while title, note and button stay
        // those of a forget.
        QTest::newRow("no text") << QVariantMap { { u"kind"_s, u"forget"_s } } << u"Forget this?"_s << QStringList {}
                                 << QStringList {} << u"Forget"_s << u"destructive"_s
                                 << u"Quorvel won't use this again."_s << false;
    }
    void textsPerKind()
    {
        QFETCH(QVariantMap, change);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, texts);
        QFETCH(QString, confirm);
        QFETCH(QString, role);
        QFETCH(QString, note);
        QFETCH(bool, struck);
        // Never shown: this test reads properties and needs neither pixels nor keys.
        QQuickWindow window;
        auto sheet = makeSheet(change);
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        sheet->setSize({ 420, 300 });
        QCOMPARE(textOf(sheet.get(), u"memoryChangeTitle"_s), title);
        QCOMPARE(textOf(sheet.get(), u"memoryChangeNote"_s), note);
        QStringList shownLabels;
        // Old before new, so an update yields REPLACE and then WITH, the order the table expects.
        for (const QString &section : { u"memoryChangeOld"_s, u"memoryChangeNew"_s }) {
            for (QQuickItem *item : QuickTesting::itemsNamed(sheet.get(), section, QuickTesting::Visibility::VisibleOnly))
                shownLabels.append(item->property("label").toString());
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(QuickTesting::textsOf(sheet.get(), u"memoryChangeText"_s, QuickTesting::Visibility::VisibleOnly), texts);
        auto *button = QuickTesting::itemsNamed(sheet.get(), u"memoryChangeConfirm"_s).first();
        QCOMPARE(button->property("text").toString(), confirm);
        QCOMPARE(button->property("role").toString(), role);
        // first() needs a list that is not empty, and the row without texts has nothing to strike.
        // In an update the first text is the old one.
        if (!texts.isEmpty()) {
            QQuickItem *first = QuickTesting::itemsNamed(sheet.get(), u"memoryChangeText"_s).first();
            QCOMPARE(first->property("font").value<QFont>().strikeOut(), struck);
        }
    }

    void answers()
    {
        QQuickWindow window;
        window.resize(420, 300);
        // 3000 letters are far too much for a sheet 300 high, which the scroll checks below rely
        // on.
        auto sheet = makeSheet({ { u"kind"_s, u"remember"_s }, { u"newText"_s, QString(3000, u'x') } });
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        sheet->setSize({ 420, 300 });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy confirmed(sheet.get(), SIGNAL(confirmRequested()));
        QSignalSpy cancelled(sheet.get(), SIGNAL(cancelRequested()));
        // A key press goes to the item with focus, so the sheet has to hold it before Return is
        // sent.
        sheet->forceActiveFocus();
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(confirmed.count(), 1);
        for (const QString &name : { u"memoryChangeKeep"_s, u"memoryChangeClose"_s })
            QMetaObject::invokeMethod(QuickTesting::itemsNamed(sheet.get(), name).first(), "clicked");
        // Both buttons send the same signal, once each, and the confirm count stays at the one
        // from Return.
        QCOMPARE(cancelled.count(), 2);
        QCOMPARE(confirmed.count(), 1);
        // A long text scrolls between the rules; the answer bar stays inside the sheet.
        QQuickItem *scroll = QuickTesting::itemsNamed(sheet.get(), u"memoryChangeScroll"_s).first();
        QVERIFY(scroll->height() < 300);
        QQuickItem *keep = QuickTesting::itemsNamed(sheet.get(), u"memoryChangeKeep"_s).first();
        // Maps the bottom edge of the button into the sheet's coordinates; the extra 0.5 allows
        // for rounding.
        QVERIFY(keep->mapToItem(sheet.get(), QPointF(0, keep->height())).y() <= 300.5);
    }

    // The panel makes the sheet before it has its width: once it has, a short fact is one line, not
    // the column of words it would be at the narrow width it started with.
    void aShortFactTakesOneLineOnceTheSheetIsWide()
    {
        QQuickWindow window;
        window.resize(696, 300);
        auto sheet = makeSheet({ { u"kind"_s, u"remember"_s }, { u"newText"_s, u"Prefers tea over coffee."_s } });
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Comes after the window is up, so a text already laid out without this width has to be
        // laid out again.
        sheet->setSize({ 696, 300 });
        QQuickItem *text = QuickTesting::itemsNamed(sheet.get(), u"memoryChangeText"_s).first();
        QTRY_VERIFY2(text->width() > 600, qPrintable(u"text %1 wide"_s.arg(text->width())));
        // An upper bound for one line, taken from the font: 10 points allow a height below 22.
        const double line = text->property("font").value<QFont>().pointSizeF() * 2.2;
        QTRY_VERIFY2(text->height() < line, qPrintable(u"text %1 high, %2 wide"_s.arg(text->height()).arg(text->width())));
        QQuickItem *box = text->parentItem();
        // The box has to shrink along with the text: around a text 20 high it must stay below 37.
        QVERIFY2(box->height() < text->height() + 17, qPrintable(u"box %1 high"_s.arg(box->height())));
    }
};

QTEST_MAIN(MemoryChangeSheetTest)
#include "memorychangesheettest.moc"

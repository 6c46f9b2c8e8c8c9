// The dictation, selection bubble and clipboard history cards over temporary user defaults and a
// clipboard history on an in-memory clipboard. A GUI application, as the app is: the chord a
// command letter answers to comes from the desktop's key bindings.
#include "settings/cards/DesktopFeatureCards.h"

#include "base/settings/SettingsKeys.h"
#include "composer/ClipboardTestSupport.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class DesktopCardsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << u"Nothing saved yet."_s;
        QTest::newRow("one") << 1 << u"1 saved entry."_s;
        QTest::newRow("many") << 37 << u"37 saved entries."_s;
    }

    void countTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(DesktopFeatureCards::countText(count), text);
    }

    void switchesReachTheirFeatures()
    {
        HistoryFixture fixture;
        int hidden = 0;
        DesktopFeatureCards cards({ &fixture.settings, fixture.history.get(), [&hidden] { ++hidden; } });

        QVERIFY(cards.clipboardHelp().endsWith(u"Open it with /clipboard or Ctrl+Shift+V."_s));
        fixture.settings.setStoredValue(u"commandShortcut_clipboard"_s, u"K"_s);
        QVERIFY(cards.clipboardHelp().endsWith(u"Open it with /clipboard or Ctrl+K."_s));

        // The clipboard switch starts and stops the watching at once.
        cards.setClipboardEnabled(true);
        QVERIFY(fixture.history->isMonitoring());
        fixture.copy(u"first copy"_s);
        fixture.copy(u"second copy"_s);
        QCOMPARE(cards.clipboardCountText(), u"2 saved entries."_s);
        cards.clearClipboardHistory();
        QCOMPARE(cards.clipboardCountText(), u"Nothing saved yet."_s);
        QVERIFY(!cards.canClearClipboard());
        cards.setClipboardEnabled(false);
        QVERIFY(!fixture.history->isMonitoring());
        QCOMPARE(fixture.settings.value(SettingsKeys::clipboardHistoryEnabled), false);

        // Only switching the bubble off takes a shown bubble away.
        cards.setBubbleEnabled(true);
        QCOMPARE(hidden, 0);
        cards.setBubbleEnabled(false);
        QCOMPARE(hidden, 1);
        QCOMPARE(fixture.settings.value(SettingsKeys::quorvelBubbleEnabled), false);

        QCOMPARE(cards.dictationKeyHelp(), u"Hold this key while the Quorvel panel is open to fill the search field."_s);
        cards.setDictationAskMode(true);
        QCOMPARE(cards.dictationKeyHelp(), u"Hold this key from any app; release it to ask."_s);
    }
};

QTEST_MAIN(DesktopCardsTest)
#include "desktopcardstest.moc"

// The notices under the bar: which row the notice slot draws and whether its hairline shows, the
// freshness warning's texts per model choice, the recapture prompt while a read runs, and the
// intent suggestion's source line and tooltip.
#include "panel/composer/BelowBarNoticeLogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using A = BelowBarAffordance;
using Affordance = std::optional<BelowBarAffordance>;
using Text = std::optional<QString>;
Q_DECLARE_METATYPE(Affordance)

class BelowBarNoticeLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noticeSlotAndHairline_data()
    {
        QTest::addColumn<Affordance>("affordance");
        QTest::addColumn<bool>("hasSecretWarning");
        QTest::addColumn<Affordance>("slot");
        QTest::newRow("secret warning with its text")
            << Affordance(A::secretWarning) << true << Affordance(A::secretWarning);
        QTest::newRow("secret warning without a text draws nothing")
            << Affordance(A::secretWarning) << false << Affordance();
        QTest::newRow("recapture") << Affordance(A::recapture) << false << Affordance(A::recapture);
        QTest::newRow("freshness") << Affordance(A::freshnessWarning) << false << Affordance(A::freshnessWarning);
        QTest::newRow("the intent has its own card") << Affordance(A::intentSuggestion) << false << Affordance();
        QTest::newRow("the captured context has its own slot")
            << Affordance(A::capturedContext) << true << Affordance();
        QTest::newRow("no notice") << Affordance() << true << Affordance();
    }
    void noticeSlotAndHairline()
    {
        QFETCH(Affordance, affordance);
        QFETCH(bool, hasSecretWarning);
        QFETCH(Affordance, slot);
        QCOMPARE(BelowBarNoticeLogic::noticeSlot(affordance, hasSecretWarning), slot);
        QCOMPARE(BelowBarNoticeLogic::showsNoticeHairline(affordance, hasSecretWarning), slot.has_value());
    }

    void freshnessWarning_data()
    {
        QTest::addColumn<bool>("autoModel");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        const QString upToDate = u" may not have up-to-date info"_s;
        const QString cannotBrowse = u" can't browse the web \u2014 answers may be out of date"_s;
        const QString ground = u"Ground answers in live web results"_s;
        const QString switchModel = u"Switch to a web-capable model and search the web"_s;
        QTest::newRow("Auto, whatever was picked before")
            << true << int(AIModel::deepseekV4Pro) << u"Auto"_s + upToDate << ground;
        QTest::newRow("the last Gemini model can search")
            << false << int(AIModel::geminiFlashLite) << u"Gemini Flash Lite"_s + upToDate << ground;
        QTest::newRow("a Claude model") << false << int(AIModel::claudeSonnet55) << u"Sonnet 5.5"_s + upToDate
                                        << ground;
        QTest::newRow("Perplexity") << false << int(AIModel::sonarPro) << u"Sonar Pro"_s + cannotBrowse << switchModel;
        QTest::newRow("DeepSeek through OpenRouter")
            << false << int(AIModel::deepseekV4Flash) << u"DeepSeek Flash"_s + cannotBrowse << switchModel;
        QTest::newRow("DeepSeek") << false << int(AIModel::deepseekV4Pro) << u"DeepSeek Pro"_s + cannotBrowse
                                  << switchModel;
    }
    void freshnessWarning()
    {
        QFETCH(bool, autoModel);
        QFETCH(int, model);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        const AIModel selected = AIModel::allCases().at(model);
        const bool canEnable = BelowBarNoticeLogic::canEnableWebSearch(autoModel, selected);
        const auto t
            = BelowBarNoticeLogic::freshnessTexts(BelowBarNoticeLogic::modelLabel(autoModel, selected), canEnable);
        QCOMPARE(t.text, text);
        QCOMPARE(t.buttonTooltip, tooltip);
        QCOMPARE(t.buttonTitle, u"Enable web search"_s); // the same label either way
    }

    void recapturePrompt_data()
    {
        QTest::addColumn<Text>("appName");
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("buttonTitle");
        QTest::addColumn<QString>("buttonSymbol");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("named application") << Text(u"Safari"_s) << false << u"Capture context from Safari"_s
                                           << u"Capture"_s << u"camera.viewfinder"_s << true;
        QTest::newRow("unknown application") << Text() << false << u"Capture what's on screen for context"_s
                                             << u"Capture"_s << u"camera.viewfinder"_s << true;
        QTest::newRow("blank name counts as unknown")
            << Text(u" "_s) << false << u"Capture what's on screen for context"_s << u"Capture"_s
            << u"camera.viewfinder"_s << true;
        QTest::newRow("while capturing: spinner, no clicks")
            << Text(u"Safari"_s) << true << u"Capture context from Safari"_s << u"Capturing\u2026"_s << QString()
            << false;
    }
    void recapturePrompt()
    {
        QFETCH(Text, appName);
        QFETCH(bool, capturing);
        const auto t = BelowBarNoticeLogic::recaptureTexts(appName, capturing);
        QTEST(t.text, "text");
        QTEST(t.buttonTitle, "buttonTitle");
        QTEST(t.buttonSymbol, "buttonSymbol");
        QTEST(t.buttonEnabled, "enabled");
        QCOMPARE(t.showsSpinner, capturing);
        QCOMPARE(t.buttonTooltip, u"Screenshot the open app and read its text for context"_s);
    }

    void intentSourceLine_data()
    {
        QTest::addColumn<Text>("sourceApp");
        QTest::addColumn<Text>("detail");
        QTest::addColumn<QString>("line");
        QTest::newRow("application and detail")
            << Text(u"Mail"_s) << Text(u"Invoice #42"_s) << u"Suggested from Mail \u00B7 Invoice #42"_s;
        QTest::newRow("application only") << Text(u"Mail"_s) << Text() << u"Suggested from Mail"_s;
        QTest::newRow("detail only") << Text() << Text(u"Sign-up form"_s) << u"Suggested \u00B7 Sign-up form"_s;
        QTest::newRow("neither") << Text() << Text() << u"Suggested from app context"_s;
        QTest::newRow("blank values count as unknown")
            << Text(u""_s) << Text(u"  "_s) << u"Suggested from app context"_s;
    }
    void intentSourceLine()
    {
        QFETCH(Text, sourceApp);
        QFETCH(Text, detail);
        QTEST(BelowBarNoticeLogic::intentSourceLine(sourceApp, detail), "line");
    }

    void intentTooltipFollowsTheConsequence()
    {
        using C = DetectedIntent::Consequence;
        QCOMPARE(BelowBarNoticeLogic::intentActionTooltip(C::reviewFirst, u"Send reply"_s),
            u"Preview what Quorvel would do before anything happens"_s);
        QCOMPARE(BelowBarNoticeLogic::intentActionTooltip(C::safe, u"Summarize"_s), u"Summarize"_s);
    }

    void intentCardShowsOnlyOutsideChatMode()
    {
        QVERIFY(BelowBarNoticeLogic::showsIntentSuggestionCard(false, A::intentSuggestion, true));
        QVERIFY(!BelowBarNoticeLogic::showsIntentSuggestionCard(true, A::intentSuggestion, true));
        QVERIFY(!BelowBarNoticeLogic::showsIntentSuggestionCard(false, A::intentSuggestion, false));
        QVERIFY(!BelowBarNoticeLogic::showsIntentSuggestionCard(false, A::freshnessWarning, true));
    }
};

QTEST_MAIN(BelowBarNoticeLogicTest)
#include "belowbarnoticelogictest.moc"

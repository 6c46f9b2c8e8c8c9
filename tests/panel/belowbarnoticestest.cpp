// The notices under the bar over a real view model: the retry of a failed screen read (one read at
// a time, within the screen budget, published like the panel-open read), the switch to web
// search, the suggested action and its Return key, the dismiss buttons; and the notice rows drawn
// offscreen in the root screen, one per notice, with their texts and their buttons wired.
#include "RootScreenScene.h"
#include "../support/QuickItems.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/TurnContextReads.h"
#include "models/ModelRouting.h"
#include "panel/ui/SpotlightView.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using QuickTesting::itemsNamed;
using QuickTesting::Visibility;

namespace {

/// A screen read that takes `delay` of the manual clock and then gives `result`.
class ScriptedScreen : public TurnScreenSource {
public:
    Clock *clock = nullptr;
    std::chrono::milliseconds delay = 500ms;
    std::optional<CapturedContext> result;
    bool granted = true;
    int begun = 0;

    void beginCapture(bool) override { ++begun; }
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token stop) override
    {
        co_await clock->sleep(delay, stop);
        co_return result;
    }
    bool screenCaptureGranted() const override { return granted; }
};

CapturedContext readOf(const QString &app, const QString &text, QStringList secrets = {})
{
    CapturedContext context;
    context.appName = app;
    context.ocrText = text;
    context.source = CapturedContext::Source::accessibility;
    context.detectedSecrets = std::move(secrets);
    return context;
}

DetectedIntent summarizeIntent(DetectedIntent::Consequence consequence = DetectedIntent::Consequence::safe)
{
    DetectedIntent intent;
    intent.kind = DetectedIntent::Kind::document;
    intent.label = u"Get the gist of this page"_s;
    intent.sourceApp = u"Firefox"_s;
    intent.actionTitle = u"Summarize"_s;
    intent.systemImage = u"doc.text"_s;
    intent.consequence = consequence;
    intent.prompt = u"Summarize the text shown on my screen."_s;
    return intent;
}

const QString noReadableText = u"Couldn't find readable text in that browser window. Try a page with visible text, "
                               u"or use the screen picker to choose a different window."_s;

/// A view model whose sends are recorded by an interceptor (no turn reaches a model), over a
/// scripted screen, and the root view over it.
struct Fixture {
    ManualClock clock;
    EventBus bus;
    ScriptedScreen screen;
    SpotlightViewModel model { environment() };
    SpotlightView view { bus, Settings::shared(), clock };
    QStringList sent;
    QList<bool> intentPresentAtSend;

    Fixture()
    {
        model.setInterceptors({ [this](SpotlightViewModel &vm) {
            sent << vm.query();
            intentPresentAtSend << vm.detectedIntent().has_value();
            return true;
        } });
        view.setViewModel(&model);
    }

    SpotlightViewModel::Environment environment()
    {
        screen.clock = &clock;
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &clock;
        env.screen = &screen;
        return env;
    }

    /// Moves the clock until the recapture's read has ended.
    bool finishRecapture()
    {
        for (int step = 0; model.isCapturingContext() && step < 200; ++step) {
            clock.advance(100ms);
            QCoreApplication::processEvents();
        }
        return !model.isCapturingContext();
    }

    /// Makes the freshness warning the notice: a hand-picked DeepSeek model and a time-sensitive query.
    void askFreshWithDeepSeek()
    {
        model.setAutoModelEnabled(false);
        model.setSelectedModel(AIModel::deepseekV4Pro);
        model.setWebSearchEnabled(true);
        model.setQuery(u"weather in Lisbon"_s);
    }
};

} // namespace

class BelowBarNoticesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void init()
    {
        Settings::shared().setValue(SettingsKeys::intentDetectionEnabled, true);
        Settings::shared().setValue(SettingsKeys::webSearchAlwaysOn, false);
    }

    void recaptureReadsOnceAndPublishes_data()
    {
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<QString>("documentError");
        QTest::newRow("text") << true << true << QStringList() << true << QString();
        QTest::newRow("text with a credential") << true << true << QStringList { u"API key"_s } << true << QString();
        QTest::newRow("nothing readable") << false << true << QStringList() << false << noReadableText;
        QTest::newRow("nothing readable, capture not permitted")
            << false << false << QStringList() << false << QString();
    }
    void recaptureReadsOnceAndPublishes()
    {
        QFETCH(bool, hasText);
        QFETCH(bool, granted);
        QFETCH(QStringList, secrets);
        Fixture f;
        f.screen.granted = granted;
        f.screen.result = hasText ? readOf(u"Firefox"_s, u"Release notes"_s, secrets) : readOf(u"Firefox"_s, {});
        f.model.setScreenContextFailed(true);
        QCOMPARE(f.view.belowBarAffordance(), u"recapture"_s);

        f.model.recaptureScreenContext();
        QVERIFY(f.model.isCapturingContext());
        QVERIFY(!f.model.screenContextFailed());
        QCOMPARE(f.screen.begun, 1);
        // While it runs the Capture button spins and takes no clicks; a second click reads nothing.
        const QVariantMap button = f.view.recaptureNotice();
        QCOMPARE(button.value(u"buttonTitle"_s).toString(), u"Capturing\u2026"_s);
        QCOMPARE(button.value(u"buttonEnabled"_s).toBool(), false);
        QCOMPARE(button.value(u"showsSpinner"_s).toBool(), true);
        f.model.recaptureScreenContext();
        QCOMPARE(f.screen.begun, 1);

        QVERIFY(f.finishRecapture());
        QCOMPARE(f.screen.begun, 1);
        QTEST(f.model.screenContextCaptured(), "captured");
        QTEST(f.model.property("documentError").toString(), "documentError");
        QVERIFY(!f.model.screenContextFailed()); // the retry prompt stays down either way
        QCOMPARE(f.model.screenContextAppName(), hasText ? std::optional(u"Firefox"_s) : std::nullopt);
        QCOMPARE(f.model.fullDocumentContextCaptured(), hasText);
        QCOMPARE(f.model.screenSecretWarning().isEmpty(), secrets.isEmpty());
        if (!secrets.isEmpty())
            QCOMPARE(f.view.belowBarAffordance(), u"secretWarning"_s);

        // Once it has ended, the button takes a click again.
        f.model.recaptureScreenContext();
        QCOMPARE(f.screen.begun, 2);
        QVERIFY(f.finishRecapture());
    }

    void aRecaptureThatOutlastsTheBudgetFindsNothing()
    {
        Fixture f;
        f.screen.delay = std::chrono::duration_cast<std::chrono::milliseconds>(TurnContextReads::screenBudget) + 5s;
        f.screen.result = readOf(u"Firefox"_s, u"late text"_s);
        f.model.recaptureScreenContext();
        f.clock.advance(TurnContextReads::screenBudget - 100ms);
        QCoreApplication::processEvents();
        QVERIFY(f.model.isCapturingContext());
        QVERIFY(f.finishRecapture());
        QVERIFY(!f.model.screenContextCaptured());
        QCOMPARE(f.model.property("documentError").toString(), noReadableText);
    }

    void enableWebSearch_data()
    {
        QTest::addColumn<bool>("autoModel");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("switches");
        QTest::newRow("a hand-picked DeepSeek model is switched") << false << int(AIModel::deepseekV4Pro) << true;
        QTest::newRow("a hand-picked Perplexity model is switched") << false << int(AIModel::sonar) << true;
        QTest::newRow("a Claude model stays") << false << int(AIModel::claudeOpus55) << false;
        QTest::newRow("with Auto the choice stays") << true << int(AIModel::deepseekV4Flash) << false;
    }
    void enableWebSearch()
    {
        QFETCH(bool, autoModel);
        QFETCH(int, model);
        QFETCH(bool, switches);
        Fixture f;
        f.model.setAutoModelEnabled(autoModel);
        const AIModel picked = AIModel::allCases().at(model);
        f.model.setSelectedModel(picked);
        f.model.setWebSearchEnabled(false);
        f.model.enableWebSearch();
        QCOMPARE(f.model.selectedModel(), switches ? defaultCapableModel() : picked);
        QVERIFY(f.model.webSearchEnabled());
        QVERIFY(Settings::shared().value(SettingsKeys::webSearchAlwaysOn));
    }

    void theWarningGoesOnceWebSearchCanRun()
    {
        Fixture f;
        f.askFreshWithDeepSeek();
        QCOMPARE(f.view.belowBarAffordance(), u"freshnessWarning"_s);
        QCOMPARE(f.view.freshnessNotice().value(u"canEnableWebSearch"_s).toBool(), false);
        f.model.enableWebSearch();
        QCOMPARE(f.view.belowBarAffordance(), QString());
    }

    void acceptingTheIntentSendsItsPrompt()
    {
        Fixture f;
        f.model.acceptDetectedIntent(); // none: nothing
        QVERIFY(f.sent.isEmpty());

        f.model.setDetectedIntent(summarizeIntent());
        QCOMPARE(f.view.belowBarAffordance(), u"intentSuggestion"_s);
        QVERIFY(f.view.showsIntentSuggestionCard());
        const quint64 generation = f.model.intentGeneration();
        f.model.acceptDetectedIntent();
        QCOMPARE(f.sent, QStringList { summarizeIntent().prompt });
        QCOMPARE(f.intentPresentAtSend, QList<bool> { false }); // cleared before the request goes
        QCOMPARE(f.model.intentGeneration(), generation);
        QVERIFY(!f.view.showsIntentSuggestionCard());
    }

    void returnInTheEmptyFieldRunsTheSuggestion()
    {
        Fixture f;
        f.model.setDetectedIntent(summarizeIntent());
        f.view.submitMainQuery();
        QTRY_COMPARE(f.sent, QStringList { summarizeIntent().prompt });
        QVERIFY(!f.model.detectedIntent());
    }

    void typingWithdrawsTheSuggestion()
    {
        Fixture f;
        f.model.setDetectedIntent(summarizeIntent());
        const quint64 generation = f.model.intentGeneration();
        f.model.setQuery(u"w"_s);
        QVERIFY(!f.model.detectedIntent());
        QCOMPARE(f.model.intentGeneration(), generation + 1);
        QCOMPARE(f.view.belowBarAffordance(), QString());
        f.view.submitMainQuery(); // Return now sends what was typed
        QTRY_COMPARE(f.sent, QStringList { u"w"_s });
    }

    void aNewConversationClearsTheSuggestionAndTheDismissal()
    {
        Fixture f;
        f.model.setDetectedIntent(summarizeIntent());
        f.model.setFreshnessNudgeDismissed(true);
        const quint64 generation = f.model.intentGeneration();
        f.model.resetConversation();
        QVERIFY(!f.model.detectedIntent());
        QVERIFY(f.model.intentGeneration() > generation);
        QVERIFY(!f.model.freshnessNudgeDismissed());
    }

    void dismissingANoticeHidesIt_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::newRow("secret warning") << u"secretWarning"_s;
        QTest::newRow("recapture") << u"recapture"_s;
        QTest::newRow("intent suggestion") << u"intentSuggestion"_s;
        QTest::newRow("freshness warning") << u"freshnessWarning"_s;
    }
    void dismissingANoticeHidesIt()
    {
        QFETCH(QString, notice);
        Fixture f;
        if (notice == u"secretWarning")
            f.model.setProperty("screenSecretWarning", u"Heads up"_s);
        else if (notice == u"recapture")
            f.model.setScreenContextFailed(true);
        else if (notice == u"intentSuggestion")
            f.model.setDetectedIntent(summarizeIntent());
        else
            f.askFreshWithDeepSeek();
        QCOMPARE(f.view.belowBarAffordance(), notice);
        const quint64 generation = f.model.intentGeneration();

        f.view.dismissNotice(notice);
        QCOMPARE(f.view.belowBarAffordance(), QString());
        QCOMPARE(f.view.noticeSlot(), QString());
        QVERIFY(!f.view.showsNoticeHairline());
        QCOMPARE(f.model.intentGeneration(), generation + (notice == u"intentSuggestion" ? 1 : 0));
        QCOMPARE(f.model.freshnessNudgeDismissed(), notice == u"freshnessWarning");
        QVERIFY(f.sent.isEmpty());
    }

    // The root screen draws the chosen notice: its row (or the intent card), with its text, and the
    // hairline for the rows inside the card.
    void theRootScreenDrawsTheNotice_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("textItem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hairline");
        QTest::newRow("secret warning") << u"secretWarning"_s << u"secretWarningRow"_s << u"secretWarningText"_s
                                        << u"Heads up \u2014 a key is on screen."_s << true;
        QTest::newRow("recapture") << u"recapture"_s << u"recaptureRow"_s << u"recaptureText"_s
                                   << u"Capture what's on screen for context"_s << true;
        QTest::newRow("freshness") << u"freshnessWarning"_s << u"freshnessRow"_s << u"freshnessText"_s
                                   << u"DeepSeek Pro can't browse the web \u2014 answers may be out of date"_s << true;
        QTest::newRow("intent") << u"intentSuggestion"_s << u"intentSuggestionCard"_s << u"intentSourceLine"_s
                                << u"Suggested from Firefox"_s << false;
    }
    void theRootScreenDrawsTheNotice()
    {
        QFETCH(QString, notice);
        QFETCH(QString, row);
        QFETCH(QString, textItem);
        QFETCH(QString, text);
        QFETCH(bool, hairline);
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QQuickWindow &window = scene.window;
        QQuickItem *root = scene.root.get();
        const QStringList rows { u"secretWarningRow"_s, u"recaptureRow"_s, u"freshnessRow"_s,
            u"intentSuggestionCard"_s };
        const auto shownRows = [&] {
            QStringList shown;
            for (const QString &name : rows) {
                if (!itemsNamed(root, name, Visibility::VisibleOnly).isEmpty())
                    shown << name;
            }
            return shown;
        };
        const auto hairlineShown
            = [&] { return !itemsNamed(root, u"noticeHairline"_s, Visibility::VisibleOnly).isEmpty(); };
        QCOMPARE(shownRows(), QStringList());
        QVERIFY(!hairlineShown());

        if (notice == u"secretWarning")
            f.model.setProperty("screenSecretWarning", text);
        else if (notice == u"recapture")
            f.model.setScreenContextFailed(true);
        else if (notice == u"intentSuggestion")
            f.model.setDetectedIntent(summarizeIntent(DetectedIntent::Consequence::reviewFirst));
        else
            f.askFreshWithDeepSeek();

        QTRY_COMPARE(shownRows(), QStringList { row });
        QCOMPARE(hairlineShown(), hairline);
        const QList<QQuickItem *> texts = itemsNamed(root, textItem, Visibility::VisibleOnly);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->property("text").toString(), text);
        QTRY_VERIFY(texts.first()->width() > 0); // laid out at the next polish

        // The row's dismiss button takes it away again.
        const QString dismissName = notice == u"secretWarning" ? u"secretWarningDismissButton"_s
            : notice == u"recapture"                           ? u"recaptureDismissButton"_s
            : notice == u"intentSuggestion"                    ? u"intentDismissButton"_s
                                                               : u"freshnessDismissButton"_s;
        const QList<QQuickItem *> dismiss = itemsNamed(root, dismissName, Visibility::VisibleOnly);
        QCOMPARE(dismiss.size(), 1);
        QCOMPARE(dismiss.first()->property("tooltip").toString(), u"Dismiss"_s);
        // Clicked once the fade-in is over, when the column has laid the row out where it shows.
        const QString container = notice == u"intentSuggestion" ? u"intentSuggestionCard"_s : u"noticeSlot"_s;
        const auto settled = [&] {
            const QList<QQuickItem *> items = itemsNamed(root, container, Visibility::VisibleOnly);
            return items.size() == 1 && items.first()->opacity() == 1.0;
        };
        QTRY_VERIFY(settled());
        // The card's corner resize handle lies over the lower right of a 40-high row's glyph.
        click(window, dismiss.first(), QPointF(0.3, 0.3));
        QCOMPARE(f.view.belowBarAffordance(), QString());
        QTRY_COMPARE(shownRows(), QStringList());
        QVERIFY(!hairlineShown());
    }

    void theRowsButtonsRunTheirActions()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QQuickWindow &window = scene.window;
        QQuickItem *root = scene.root.get();
        const auto visibleItem = [&](const QString &name) -> QQuickItem * {
            const QList<QQuickItem *> items = itemsNamed(root, name, Visibility::VisibleOnly);
            return items.size() == 1 ? items.first() : nullptr;
        };
        // A row is clicked once its fade-in is over: by then the column has laid it out where it shows.
        const auto settled = [&](const QString &container) {
            QQuickItem *item = visibleItem(container);
            return item && item->opacity() == 1.0;
        };

        // "Enable web search" with DeepSeek picked switches the model and turns the search on.
        f.askFreshWithDeepSeek();
        QTRY_VERIFY(visibleItem(u"enableWebSearchButton"_s));
        QTRY_VERIFY(settled(u"noticeSlot"_s));
        QCOMPARE(visibleItem(u"enableWebSearchButton"_s)->property("tooltip").toString(),
            u"Switch to a web-capable model and search the web"_s);
        click(window, visibleItem(u"enableWebSearchButton"_s));
        QCOMPARE(f.model.selectedModel(), defaultCapableModel());
        QVERIFY(f.model.webSearchEnabled());
        QTRY_VERIFY(!visibleItem(u"freshnessRow"_s));

        // Capture reads the screen again; while it runs the button spins and is disabled.
        f.model.setQuery(QString());
        f.screen.result = readOf(u"Firefox"_s, u"Release notes"_s);
        f.model.setScreenContextFailed(true);
        QTRY_VERIFY(visibleItem(u"captureButton"_s));
        QTRY_VERIFY(settled(u"noticeSlot"_s));
        click(window, visibleItem(u"captureButton"_s));
        QCOMPARE(f.screen.begun, 1);
        QVERIFY(f.model.isCapturingContext());

        // The review-first suggestion previews on hover and runs on a click.
        QVERIFY(f.finishRecapture());
        f.model.setDetectedIntent(summarizeIntent(DetectedIntent::Consequence::reviewFirst));
        QTRY_VERIFY(visibleItem(u"intentActionButton"_s));
        QTRY_VERIFY(settled(u"intentSuggestionCard"_s));
        QQuickItem *action = visibleItem(u"intentActionButton"_s);
        QCOMPARE(action->property("tooltip").toString(), u"Preview what Quorvel would do before anything happens"_s);
        auto *capsule = action->findChild<QQuickItem *>(u"intentActionCapsule"_s);
        QVERIFY(capsule);
        QCOMPARE(capsule->property("border").value<QObject *>()->property("width").toDouble(), 1.0);
        click(window, action);
        QCOMPARE(f.sent, QStringList { summarizeIntent().prompt });
    }

private:
    /// A click at `at`, in fractions of the item's size.
    static void click(QQuickWindow &window, QQuickItem *item, QPointF at = { 0.5, 0.5 })
    {
        const QPointF point = item->mapToScene(QPointF(item->width() * at.x(), item->height() * at.y()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
    }
};

QTEST_MAIN(BelowBarNoticesTest)
#include "belowbarnoticestest.moc"

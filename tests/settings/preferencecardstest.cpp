// The App Context, Appearance, Edge Docks, Performance, Updates and vault-head cards over
// temporary user defaults and a private event bus.
#include "settings/cards/PreferenceCards.h"
#include "integrations/ConnectionRecords.h"
#include "settings/cards/VaultSettingsLogic.h"
#include "settings/cards/WebSearchCardLogic.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;

class PreferenceCardsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<EventBus> m_bus;

    PreferenceCards::Services services()
    {
        PreferenceCards::Services s;
        s.settings = m_settings.get();
        s.bus = m_bus.get();
        return s;
    }

    QStringList postedNames(const QSignalSpy &spy)
    {
        QStringList names;
        for (const QList<QVariant> &call : spy)
            names.append(call.first().toString());
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_settings.reset();
        QFile::remove(m_dir.filePath(u"defaults.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"defaults.json"_s));
        m_bus = std::make_unique<EventBus>();
    }

    void readingSwitchesAskForPermissionOnlyWhenTurnedOn()
    {
        PreferenceCards cards(services());
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        // While reading is off the two dependent rows cannot be switched.
        cards.setScreenshotVisionEnabled(true);
        cards.setIntentDetectionEnabled(false);
        QVERIFY(!cards.screenshotVisionEnabled() && cards.intentDetectionEnabled());
        QVERIFY(posted.isEmpty());

        cards.setScreenContextEnabled(true);
        QCOMPARE(postedNames(posted), QStringList { EventNames::screenContextEnableRequested });
        cards.setScreenshotVisionEnabled(true);
        QCOMPARE(posted.size(), 2);
        cards.setScreenshotVisionEnabled(false);
        cards.setScreenContextEnabled(false);
        QCOMPARE(posted.size(), 2);
        QVERIFY(!m_settings->value(SettingsKeys::screenContextEnabled));
    }

    // The switch is the panel's globe: a change is stored and posted, a change made elsewhere
    // shows; the instructions are stored as typed.
    void webSearchAndInstructions()
    {
        PreferenceCards cards(services());
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        QSignalSpy changed(&cards, &PreferenceCards::changed);
        QVERIFY(cards.webSearchAlwaysOn()); // absent reads as on
        cards.setWebSearchAlwaysOn(false);
        QVERIFY(!m_settings->value(SettingsKeys::webSearchAlwaysOn));
        QCOMPARE(postedNames(posted), QStringList { EventNames::webSearchPreferenceChanged });
        cards.setWebSearchAlwaysOn(false);
        QCOMPARE(posted.size(), 1);
        const qsizetype before = changed.size();
        m_settings->setValue(SettingsKeys::webSearchAlwaysOn, true); // the globe in the panel
        QVERIFY(changed.size() > before);
        QVERIFY(cards.webSearchAlwaysOn());

        QSignalSpy instructions(&cards, &PreferenceCards::instructionsChanged);
        cards.setCustomInstructions(u"  Be brief.\n"_s);
        QCOMPARE(ConnectionRecords::of(*m_settings).text(SettingsKeys::customInstructions.name),
            std::optional(u"  Be brief.\n"_s));
        QVERIFY(!m_settings->contains(SettingsKeys::customInstructions));
        QCOMPARE(instructions.size(), 1);
        QCOMPARE(cards.browsingModelsBadge(), u"14 of 16"_s);
        QVERIFY(cards.browsingModelsText().contains(
            u"decides. Anthropic, OpenAI, Google Gemini, and Perplexity can search the web; anything else"_s));
    }

    void browsingProviderNames_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none can browse") << QList<int> { AIModel::deepseekV4Flash, AIModel::deepseekV4Pro }
                                         << u"No model here"_s << u"0 of 2"_s;
        QTest::newRow("one, listed once") << QList<int> { AIModel::sonar, AIModel::sonarPro } << u"Perplexity"_s
                                          << u"2 of 2"_s;
        QTest::newRow("two: no comma") << QList<int> { AIModel::claudeSonnet55, AIModel::gpt6Luna,
            AIModel::deepseekV4Pro } << u"Anthropic and OpenAI"_s << u"2 of 3"_s;
        QTest::newRow("order of first use") << QList<int> { AIModel::geminiPro35, AIModel::claudeHaiku55,
            AIModel::sonar, AIModel::geminiFlashLite } << u"Google Gemini, Anthropic, and Perplexity"_s << u"4 of 4"_s;
    }

    void browsingProviderNames()
    {
        QFETCH(QList<int>, values);
        QFETCH(QString, names);
        QFETCH(QString, badge);
        QList<AIModel> catalogue;
        for (const int value : values)
            catalogue.append(AIModel(AIModel::Value(value)));
        QCOMPARE(WebSearchCardLogic::browsingProviderList(catalogue), names);
        QCOMPARE(WebSearchCardLogic::badgeText(catalogue), badge);
    }

    void transparencyPostsOncePerStep()
    {
        PreferenceCards cards(services());
        QCOMPARE(cards.windowOpacityText(), u"100%"_s);
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        QStringList texts;
        for (double v = 1.0; v >= 0.29; v -= 0.01) {
            cards.setWindowOpacity(v);
            if (texts.isEmpty() || texts.last() != cards.windowOpacityText())
                texts.append(cards.windowOpacityText());
        }
        QCOMPARE(texts.size(), 15);
        QCOMPARE(texts.at(1), u"95%"_s);
        QCOMPARE(texts.at(9), u"55%"_s);
        QCOMPARE(texts.last(), u"30%"_s);
        QCOMPARE(posted.size(), 14);
        QVERIFY(postedNames(posted).count(EventNames::transparencyChanged) == 14);
        // Releasing on the same value posts nothing more.
        cards.setWindowOpacity(0.3);
        QCOMPARE(posted.size(), 14);
    }

    void handEditedValuesAreShownClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("opacity 0.87") << SettingsKeys::windowOpacity.name << 0.87 << u"87%"_s;
        QTest::newRow("opacity too low") << SettingsKeys::windowOpacity.name << 0.05 << u"30%"_s;
        QTest::newRow("opacity too high") << SettingsKeys::windowOpacity.name << 7.0 << u"100%"_s;
        QTest::newRow("opacity not a number") << SettingsKeys::windowOpacity.name << nan << u"100%"_s;
        QTest::newRow("memory 200.9") << SettingsKeys::memoryLimitMB.name << 200.9 << u"200 MB"_s;
        QTest::newRow("memory too low") << SettingsKeys::memoryLimitMB.name << -4.0 << u"64 MB"_s;
        QTest::newRow("memory infinite") << SettingsKeys::memoryLimitMB.name << inf << u"128 MB"_s;
        QTest::newRow("memory huge") << SettingsKeys::memoryLimitMB.name << 1e300 << u"512 MB"_s;
    }

    void handEditedValuesAreShownClamped()
    {
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(QString, text);
        m_settings->setStoredValue(key, stored);
        PreferenceCards cards(services());
        const QString shown = key == SettingsKeys::windowOpacity.name ? cards.windowOpacityText() : cards.memoryLimitText();
        QCOMPARE(shown, text);
    }

    void memorySliderWritesWholeSteps()
    {
        PreferenceCards cards(services());
        QCOMPARE(cards.memoryLimitText(), u"128 MB"_s);
        cards.setMemoryLimitMB(203);
        QCOMPARE(m_settings->value(SettingsKeys::memoryLimitMB), 208.0);
        cards.setMemoryLimitMB(10);
        QCOMPARE(m_settings->value(SettingsKeys::memoryLimitMB), 64.0);
        cards.setMemoryLimitMB(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(m_settings->value(SettingsKeys::memoryLimitMB), 64.0);
    }

    void searchBarWidth()
    {
        PreferenceCards cards(services());
        QCOMPARE(cards.searchBarWidthText(), u"600 px"_s);
        m_settings->setValue(SettingsKeys::searchBarSize, u"huge"_s);
        QCOMPARE(cards.searchBarWidthText(), u"860 px"_s);
        m_settings->setValue(SettingsKeys::searchBarSize, u"Huge"_s);
        QCOMPARE(cards.searchBarWidthText(), u"600 px"_s);
    }

    void trackedWorkTexts_data()
    {
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QString>("start");
        QTest::newRow("both") << QStringList { u"Linear"_s, u"GitHub"_s }
                              << u"Linear and GitHub are connected, so the card carries those sections under"_s;
        QTest::newRow("one") << QStringList { u"GitHub"_s } << u"GitHub is connected, so the card carries that section under"_s;
        QTest::newRow("none") << QStringList() << u"Connect Linear or GitHub and two more sections appear"_s;
    }

    void trackedWorkTexts()
    {
        QFETCH(QStringList, connected);
        QFETCH(QString, start);
        QVERIFY(PreferenceCards::trackedWorkDescription(connected).startsWith(start));
    }

    void edgeDocks()
    {
        QString token;
        int opened = 0;
        PreferenceCards::Services s = services();
        s.linearOrganizationName = [] { return std::optional<QString>(u"Acme"_s); };
        s.githubToken = [&] { return token; };
        s.openIntegrations = [&] { ++opened; };
        PreferenceCards cards(s);
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        QVERIFY(cards.trackedWorkDescription().startsWith(u"Linear is connected"_s));
        token = u"gho_x"_s;
        QVERIFY(cards.trackedWorkDescription().startsWith(u"Linear and GitHub are"_s));
        QCOMPARE(cards.trackedWorkButtonTitle(), u"Manage\u2026"_s);
        cards.openTrackedWork();
        QCOMPARE(opened, 1);

        cards.setTodosDockEnabled(false);
        cards.setTodosDockEnabled(false);
        cards.setScheduleDockEnabled(false);
        QCOMPARE(posted.size(), 2);

        // A stored name that is no accent reads Amber with nothing selected; a swatch replaces it,
        // and pressing the selected one stores and posts again.
        m_settings->setValue(SettingsKeys::edgeDockAccent, u"Teal"_s);
        QCOMPARE(cards.dockAccentLabel(), u"Amber"_s);
        for (const QVariant &accent : cards.dockAccents())
            QVERIFY(!accent.toMap().value(u"selected"_s).toBool());
        cards.setDockAccent(u"teal"_s);
        cards.setDockAccent(u"teal"_s);
        QCOMPARE(cards.dockAccentLabel(), u"Teal"_s);
        QCOMPARE(posted.size(), 4);
        QCOMPARE(postedNames(posted).count(EventNames::edgeDockSettingsChanged), 4);
        QVERIFY(cards.dockAccents().at(5).toMap().value(u"selected"_s).toBool());
    }

    void updates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("hasFeed");
        using K = SettingsUpdateState::Kind;
        QTest::newRow("idle") << int(K::idle) << true
                              << u"Quorvel checks its update feed and tells you when a new version is out. You can also check manually."_s
                              << u"Check for Updates"_s << true << false << true;
        QTest::newRow("idle without a feed") << int(K::idle) << false
                                             << u"Quorvel checks its update feed and tells you when a new version is out. You can also check manually."_s
                                             << u"Check for Updates"_s << false << false << true;
        QTest::newRow("no feed in this build")
            << int(K::idle) << false << u"This build has no update feed, so Quorvel can't check for new versions."_s
            << u"Check for Updates"_s << false << false << false;
        QTest::newRow("checking") << int(K::checking) << true << u"Checking for updates\u2026"_s << u"Check for Updates"_s
                                  << true << false << true;
        QTest::newRow("available") << int(K::available) << false << u"Quorvel 1.4 (52) is available."_s
                                   << u"View Update"_s << true << true << true;
    }

    void updates()
    {
        QFETCH(int, kind);
        QFETCH(bool, canCheck);
        QFETCH(QString, sentence);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(bool, badge);
        QFETCH(bool, hasFeed);
        int checks = 0;
        PreferenceCards::Services s = services();
        s.updateState
            = [&] { return SettingsUpdateState { SettingsUpdateState::Kind(kind), u"1.4 (52)"_s, canCheck, hasFeed }; };
        s.checkForUpdates = [&] { ++checks; };
        PreferenceCards cards(s);
        QCOMPARE(cards.updateStatusText(), sentence);
        QCOMPARE(cards.updateButtonTitle(), button);
        QCOMPARE(cards.updateButtonEnabled(), enabled);
        QCOMPARE(cards.showsUpdateBadge(), badge);
        cards.checkForUpdates();
        QCOMPARE(checks, enabled ? 1 : 0);
    }

    void vaultSubtitle()
    {
        QCOMPARE(VaultSettingsLogic::subtitle(std::nullopt), u"Answer from your own notes"_s);
        QCOMPARE(VaultSettingsLogic::subtitle(u"/home/ada/Notes/Second Brain/"_s), u"Second Brain"_s);
    }

    // The vault chooser starts in the home folder (never the app's working folder); the note and
    // folder choosers in the vault, or at home while there is none.
    void vaultBrowseRequests_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("vault");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("accept");
        QTest::newRow("vault") << u"vault"_s << u"/home/ada/Notes"_s << true << u"/home/ada"_s << u"Connect"_s;
        QTest::newRow("instructions") << u"instructions"_s << u"/home/ada/Notes"_s << false << u"/home/ada/Notes"_s
                                      << u"Use Note"_s;
        QTest::newRow("note without a vault") << u"noteDestination"_s << QString() << false << u"/home/ada"_s
                                              << u"Use Note"_s;
        QTest::newRow("folder") << u"folderDestination"_s << u"/home/ada/Notes"_s << true << u"/home/ada/Notes"_s
                                << u"Use Folder"_s;
    }

    void vaultBrowseRequests()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, vault);
        QFETCH(bool, folder);
        QFETCH(QString, start);
        QFETCH(QString, accept);
        const auto kind = VaultSettingsLogic::browsePurposeFromName(purpose);
        QVERIFY(kind);
        const VaultDestinationPicker::Request request = VaultSettingsLogic::browseRequest(*kind, vault, u"/home/ada"_s);
        QCOMPARE(request.chooseFolder, folder);
        QCOMPARE(request.startFolder, QUrl::fromLocalFile(start));
        QCOMPARE(request.acceptText, accept);
        QVERIFY(!request.message.isEmpty());
        QVERIFY(!VaultSettingsLogic::browsePurposeFromName(u"elsewhere"_s));
    }
};

QTEST_GUILESS_MAIN(PreferenceCardsTest)
#include "preferencecardstest.moc"

// Texts of the settings window that follow its state: search summaries, the version line, the
// connected-services count and the on-device models card.
#include "settings/SettingsTexts.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr double gib = double(1ULL << 30);
}

class OnDeviceModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tierNotes_data()
    {
        QTest::addColumn<double>("memory");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<QString>("note");
        const QString change = u"Changing this downloads the new model the next time a background job runs. The previous one "
                               u"stays on disk until you remove on-device processing."_s;
        QTest::newRow("8 GiB automatic") << 8 * gib << QString() << u"Qwen3.5 2B (4-bit)"_s
                                         << u"Automatic picked Qwen3.5 2B (4-bit) for this computer's 8 GB of memory."_s;
        QTest::newRow("16 GiB larger") << 16 * gib << u"large"_s << u"Qwen3 8B (4-bit)"_s
                                       << u"Larger than the Qwen3 4B (4-bit) recommended for 16 GB. It will work, but expect "
                                          u"Quorvel to hold more memory while a background job runs."_s;
        QTest::newRow("16 GiB smaller") << 16 * gib << u"compact"_s << u"Qwen3.5 2B (4-bit)"_s << change;
        QTest::newRow("64 GiB never warns") << 64 * gib << u"large"_s << u"Qwen3 8B (4-bit)"_s << change;
        QTest::newRow("12 GiB is standard") << 12 * gib << QString() << u"Qwen3 4B (4-bit)"_s
                                            << u"Automatic picked Qwen3 4B (4-bit) for this computer's 12 GB of memory."_s;
        QTest::newRow("unknown text is automatic tier") << 31.6 * gib << u"huge"_s << u"Qwen3 4B (4-bit)"_s << change;
    }
    void tierNotes()
    {
        QFETCH(double, memory);
        QFETCH(QString, tier);
        QFETCH(QString, effective);
        QFETCH(QString, note);
        QCOMPARE(LocalLLMTiers::displayName(OnDeviceModels::effectiveTier(tier, memory)), effective);
        QCOMPARE(OnDeviceModels::tierNote(tier, memory), note);
    }

    void downloadTextsAndPercent()
    {
        QVERIFY(OnDeviceModels::llmOfferText(LocalLLMTier::compact).contains(u"About 1.8 GB to download."_s));
        QVERIFY(OnDeviceModels::llmOfferText(LocalLLMTier::standard).contains(u"About 2.3 GB to download."_s));
        QVERIFY(OnDeviceModels::llmOfferText(LocalLLMTier::large).contains(u"About 4.6 GB to download."_s));
        QCOMPARE(OnDeviceModels::percentText(0.999), u"99%"_s);
        QCOMPARE(OnDeviceModels::percentText(0), u"0%"_s);
        QCOMPARE(OnDeviceModels::percentText(1), u"100%"_s);
        QVERIFY(!OnDeviceModels::dictationInstalledText().contains(u"Neural"_s));
        QVERIFY(!OnDeviceModels::showsTierSection(false, QString()));
        QVERIFY(OnDeviceModels::showsTierSection(false, u"large"_s));
    }

    void summariesAndCounts()
    {
        QCOMPARE(SettingsTexts::searchSummary(2, u"git"_s), u"2 results for \u201Cgit\u201D \u00B7 Return opens the first"_s);
        QCOMPARE(SettingsTexts::searchSummary(1, u" git "_s), u"1 result for \u201C git \u201D \u00B7 Return opens the first"_s);
        QCOMPARE(SettingsTexts::searchSummary(0, u"zz"_s), u"Nothing matches \u201Czz\u201D"_s);
        QCOMPARE(SettingsTexts::versionText(QString(), QString()), u"Version 1.0 (1)"_s);
        QCOMPARE(SettingsTexts::versionText(u"2.4"_s, u"17"_s), u"Version 2.4 (17)"_s);
        QCOMPARE(SettingsTexts::connectedServiceCount(0), u"None connected"_s);
        QCOMPARE(SettingsTexts::connectedServiceCount(1), u"1 connected"_s);
        QCOMPARE(SettingsTexts::connectedServiceCount(6), u"6 connected"_s);
        QVERIFY(SettingsTexts::clearMemoriesMessage(1).contains(u"all 1 thing it"_s));
        QVERIFY(SettingsTexts::clearMemoriesMessage(0).contains(u"all 0 things it"_s));
        QCOMPARE(SettingsTexts::accountName(QString(), u"maya@example.com"_s), u"maya@example.com"_s);
        QCOMPARE(SettingsTexts::accountName(QString(), QString()), u"Your account"_s);
        QCOMPARE(SettingsTexts::accountName(u"Maya"_s, u"maya@example.com"_s), u"Maya"_s);
    }
};

QTEST_GUILESS_MAIN(OnDeviceModelsTest)
#include "ondevicemodelstest.moc"

// Tool-call assembly across stream events, and the tool ceiling with its fitting rule.
#include "base/async/ManualClock.h"
#include "base/json/OrderedJson.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/ClientToolBudget.h"
#include "models/ToolCallAssembly.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Budget = ClientToolBudget::Catalog;
using Assembler = AnthropicToolStreamAssembler;

namespace {

/// `count` specifications whose compact list is exactly `totalBytes` long.
QList<QJsonObject> specsOfSize(int count, qsizetype totalBytes)
{
    QList<QJsonObject> specs;
    for (int i = 0; i < count; ++i)
        specs.append(QJsonObject { { u"name"_s, u"t%1"_s.arg(i, 2, 10, QChar(u'0')) }, { u"pad"_s, QString() } });
    const qsizetype missing = totalBytes - ClientToolBudget::compactSize(specs);
    Q_ASSERT(missing >= 0);
    specs[0].insert(u"pad"_s, QString(missing, u'x'));
    Q_ASSERT(ClientToolBudget::compactSize(specs) == totalBytes);
    return specs;
}

Budget catalog(const QString &name, int priority, int count, qsizetype bytes)
{
    return Budget { name, priority, specsOfSize(count, bytes) };
}

} // namespace

class ToolBudgetTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;

    /// A ceiling recorded on the real clock (the limits without a clock argument read it).
    static void storeCeiling(int specs, double secondsAgo)
    {
        Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingSpecs, specs);
        Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingTierRecordedAt,
            double(QDateTime::currentSecsSinceEpoch()) - secondsAgo);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void init() { Settings::shared().clear(); }

    void assemblerJoinsPiecesOfEachBlock()
    {
        Assembler assembler;
        QCOMPARE(assembler.start(1, u"toolu_1"_s, u"search_notes"_s), Assembler::Event(Assembler::Started { u"search_notes"_s }));
        assembler.start(3, u"toolu_2"_s, u"read_file"_s);
        assembler.appendJSON(1, u" {\"query\": "_s);
        assembler.appendJSON(3, u"{\"path\":\"a\"}"_s);
        assembler.appendJSON(1, u"\"plans\"}\n"_s);
        assembler.appendJSON(std::nullopt, u"lost"_s);
        assembler.appendJSON(7, u"never started"_s);
        QCOMPARE(assembler.finish(0), std::nullopt); // a text block
        QCOMPARE(assembler.finish(std::nullopt), std::nullopt);
        QCOMPARE(assembler.finish(1),
            Assembler::Event(Assembler::Completed { u"toolu_1"_s, u"search_notes"_s, u"{\"query\": \"plans\"}"_s }));
        QCOMPARE(assembler.finish(1), std::nullopt);
        QCOMPARE(assembler.finish(3),
            Assembler::Event(Assembler::Completed { u"toolu_2"_s, u"read_file"_s, u"{\"path\":\"a\"}"_s }));
        QVERIFY(assembler.pending().isEmpty());
    }

    void assemblerEmptyInputAndRestart()
    {
        Assembler assembler;
        assembler.start(0, u"a"_s, u"first"_s);
        assembler.appendJSON(0, u"{\"x\":"_s);
        assembler.start(0, u"b"_s, u"second"_s);
        assembler.appendJSON(0, u" \n\t "_s);
        QCOMPARE(assembler.finish(0), Assembler::Event(Assembler::Completed { u"b"_s, u"second"_s, u"{}"_s }));
    }

    void recordedCeilingWindow_data()
    {
        QTest::addColumn<QVariant>("specs");
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<int>("maxSpecs");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::newRow("nothing stored") << QVariant() << 0.0 << 32 << qsizetype(24576);
        QTest::newRow("16 just now") << QVariant(16) << 1.0 << 16 << qsizetype(24576);
        QTest::newRow("8 at 86399 s") << QVariant(8) << 86399.0 << 8 << qsizetype(16384);
        QTest::newRow("8 at 86400 s lapsed") << QVariant(8) << 86400.0 << 32 << qsizetype(24576);
        QTest::newRow("future time counts") << QVariant(8) << -500.0 << 8 << qsizetype(16384);
        QTest::newRow("other value ignored") << QVariant(12) << 10.0 << 32 << qsizetype(24576);
        QTest::newRow("text value ignored") << QVariant(u"eight"_s) << 10.0 << 32 << qsizetype(24576);
    }

    void recordedCeilingWindow()
    {
        QFETCH(QVariant, specs);
        QFETCH(double, secondsAgo);
        QFETCH(int, maxSpecs);
        QFETCH(qsizetype, maxBytes);
        if (specs.isValid()) {
            Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingSpecs, specs);
            Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingTierRecordedAt,
                double(m_clock.wallNow().toSecsSinceEpoch()) - secondsAgo);
        }
        const auto tier = ClientToolBudget::recordedCeiling(m_clock);
        QCOMPARE(ClientToolBudget::maxSpecs(tier), maxSpecs);
        QCOMPARE(ClientToolBudget::maxBytes(tier), maxBytes);
    }

    void nonPositiveTimeIgnored()
    {
        Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingSpecs, 8);
        Settings::shared().setStoredValue(SettingsKeys::clientToolCeilingTierRecordedAt, 0.0);
        QCOMPARE(ClientToolBudget::recordedCeiling(m_clock), ClientToolBudget::Tier::none);
    }

    void recordCeilingTightensThenHolds()
    {
        QVERIFY(ClientToolBudget::recordCeiling(m_clock));
        QCOMPARE(ClientToolBudget::recordedCeiling(m_clock), ClientToolBudget::Tier::specs16);
        m_clock.advance(std::chrono::seconds(100));
        QVERIFY(ClientToolBudget::recordCeiling(m_clock));
        const QVariant firstEight = Settings::shared().storedValue(SettingsKeys::clientToolCeilingTierRecordedAt);
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::clientToolCeilingSpecs).toInt(), 8);
        m_clock.advance(std::chrono::seconds(100));
        QVERIFY(!ClientToolBudget::recordCeiling(m_clock));
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::clientToolCeilingTierRecordedAt), firstEight);
        // The ceiling of 8 lapses a day after it was first reached; the next rejection starts at 16.
        m_clock.advance(std::chrono::seconds(86300));
        QCOMPARE(ClientToolBudget::recordedCeiling(m_clock), ClientToolBudget::Tier::none);
        QVERIFY(ClientToolBudget::recordCeiling(m_clock));
        QCOMPARE(ClientToolBudget::recordedCeiling(m_clock), ClientToolBudget::Tier::specs16);
    }

    void fitsAtDefaultTier_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("fits");
        QTest::newRow("33 small") << 33 << qsizetype(10000) << false;
        QTest::newRow("32 at the byte limit") << 32 << qsizetype(24576) << true;
        QTest::newRow("32 one byte over") << 32 << qsizetype(24577) << false;
    }

    void fitsAtDefaultTier()
    {
        QFETCH(int, count);
        QFETCH(qsizetype, bytes);
        QFETCH(bool, fits);
        QCOMPARE(ClientToolBudget::fits({ catalog(u"all"_s, 1, count, bytes) }), fits);
    }

    void fitDropsWholeCatalogsLowestPriorityLaterFirst()
    {
        const QList<Budget> catalogs { catalog(u"A"_s, 1, 12, 6000), catalog(u"B"_s, 1, 12, 6000),
            catalog(u"C"_s, 2, 12, 6000) };
        const auto [specs, dropped] = ClientToolBudget::fit(catalogs);
        QCOMPARE(dropped, QStringList { u"B"_s });
        QCOMPARE(specs, catalogs[0].specs + catalogs[2].specs);
    }

    void fitEdges()
    {
        const auto [none, noneDropped] = ClientToolBudget::fit({});
        QVERIFY(none.isEmpty());
        QVERIFY(noneDropped.isEmpty());

        // Nothing fits: every catalog goes, in drop order.
        const QList<Budget> huge { catalog(u"big"_s, 5, 40, 2000), catalog(u"bigger"_s, 3, 40, 2000) };
        const auto [specs, dropped] = ClientToolBudget::fit(huge);
        QVERIFY(specs.isEmpty());
        QCOMPARE(dropped, (QStringList { u"bigger"_s, u"big"_s }));
    }

    void oversizedCatalogsFollowTheTier()
    {
        storeCeiling(16, 10);
        QCOMPARE(ClientToolBudget::oversizedCatalogs({ catalog(u"ok"_s, 1, 16, 1000), catalog(u"many"_s, 1, 17, 1000) }),
            QStringList { u"many"_s });
        storeCeiling(8, 10);
        QCOMPARE(ClientToolBudget::oversizedCatalogs({ catalog(u"fits"_s, 1, 8, 16384), catalog(u"large"_s, 1, 8, 16385) }),
            QStringList { u"large"_s });
    }
};

QTEST_GUILESS_MAIN(ToolBudgetTest)
#include "toolbudgettest.moc"

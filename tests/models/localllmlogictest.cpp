// The on-device model's pure parts: which tier is in force, the answer clean-up, hub names.
#include "models/local/LocalLLMLogic.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LocalLLMTier.h"
#include "models/local/ModelHubCache.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LocalLLMTier)

namespace {
constexpr double gib = 1073741824.0;
}

class LocalLLMLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentTier_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("memoryGiB");
        QTest::addColumn<LocalLLMTier>("expected");

        QTest::newRow("choice beats a small machine") << QVariant(u"large"_s) << 8.0 << LocalLLMTier::large;
        QTest::newRow("choice beats a big machine") << QVariant(u"compact"_s) << 64.0 << LocalLLMTier::compact;
        QTest::newRow("capitalised choice is ignored") << QVariant(u"Large"_s) << 8.0 << LocalLLMTier::compact;
        QTest::newRow("unknown text is ignored") << QVariant(u"huge"_s) << 16.0 << LocalLLMTier::standard;
        QTest::newRow("non-text value is ignored") << QVariant(true) << 16.0 << LocalLLMTier::standard;
        QTest::newRow("nothing stored, 11.9 GiB") << QVariant() << 11.9 << LocalLLMTier::compact;
        QTest::newRow("exactly 12 GiB") << QVariant() << 12.0 << LocalLLMTier::standard;
        QTest::newRow("16 GiB") << QVariant() << 16.0 << LocalLLMTier::standard;
        QTest::newRow("just under 32 GiB") << QVariant() << 31.99 << LocalLLMTier::standard;
        QTest::newRow("exactly 32 GiB") << QVariant() << 32.0 << LocalLLMTier::large;
    }
    void currentTier()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, memoryGiB);
        QFETCH(LocalLLMTier, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"settings.json"_s));
        settings.setStoredValue(SettingsKeys::localLLMTier.name, stored);
        QCOMPARE(LocalLLMTiers::current(settings, memoryGiB * gib), expected);
    }

    void tiersKeepTheirLabels()
    {
        QStringList raw;
        QStringList names;
        for (LocalLLMTier tier : LocalLLMTiers::all) {
            raw << LocalLLMTiers::rawValue(tier);
            names << LocalLLMTiers::displayName(tier);
            QCOMPARE(LocalLLMTiers::fromRawValue(LocalLLMTiers::rawValue(tier)), tier);
            QVERIFY(ModelHubCache::split(LocalLLMTiers::hubFile(tier).repositoryID).has_value());
        }
        QCOMPARE(raw, QStringList({ u"compact"_s, u"standard"_s, u"large"_s }));
        QCOMPARE(names, QStringList({ u"Qwen3.5 2B (4-bit)"_s, u"Qwen3 4B (4-bit)"_s, u"Qwen3 8B (4-bit)"_s }));
    }

    void cleanedAnswer_data()
    {
        QTest::addColumn<QString>("generated");
        QTest::addColumn<QString>("expected");

        QTest::newRow("leading block, blank lines")
            << u"<think>\nplan\n</think>\n\n  Reply here.\n"_s << u"Reply here."_s;
        QTest::newRow("several blocks") << u"a<think>x</think>b<think>y</think>c"_s << u"abc"_s;
        QTest::newRow("block never closed") << u"Keep this <think>and drop this"_s << u"Keep this"_s;
        QTest::newRow("closed, then unclosed") << u"a<think>x</think>b<think>y"_s << u"ab"_s;
        QTest::newRow("stray closing tag stays") << u"text </think> more"_s << u"text </think> more"_s;
        QTest::newRow("closing before opening") << u"</think>a<think>b</think>c"_s << u"</think>ac"_s;
        QTest::newRow("tags are case-sensitive") << u"<THINK>x</THINK> y"_s << u"<THINK>x</THINK> y"_s;
        QTest::newRow("only a block") << u"<think>all</think>"_s << QString();
        QTest::newRow("no tags") << u"\n plain \t"_s << u"plain"_s;
    }
    void cleanedAnswer()
    {
        QFETCH(QString, generated);
        QFETCH(QString, expected);
        QCOMPARE(LocalLLMLogic::cleanedAnswer(generated), expected);
    }

    void thinkingSwitch()
    {
        const QByteArray prompt = "<|im_start|>user\nhi<|im_end|>\n<|im_start|>assistant\n";
        QCOMPARE(LocalLLMLogic::withThinkingDisabled(prompt, "{%- if enable_thinking is defined %}…"),
            prompt + "<think>\n\n</think>\n\n");
        QCOMPARE(LocalLLMLogic::withThinkingDisabled(prompt, "{{'<|im_start|>'}}"), prompt);
    }

    void repositoryNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");

        QTest::newRow("namespace and name")
            << u"mlx-community/Qwen3-4B-4bit"_s << u"/c/models--mlx-community--Qwen3-4B-4bit"_s;
        QTest::newRow("no namespace") << u"Qwen3-4B"_s << QString();
        QTest::newRow("three parts") << u"a/b/c"_s << QString();
        QTest::newRow("empty name") << u"a/"_s << QString();
        QTest::newRow("parent step") << u"../x"_s << QString();
        QTest::newRow("dots inside") << u"a/x..y"_s << QString();
    }
    void repositoryNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        const ModelHubCache cache(u"/c"_s);
        QCOMPARE(cache.repositoryFolder(id), folder);
        QCOMPARE(cache.metadataFolder(id).isEmpty(), folder.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LocalLLMLogicTest)
#include "localllmlogictest.moc"

// Symbol names map to glyphs of the bundled icon font; the names the screens use are all mapped.
#include "onboarding/OnboardingLogic.h"
#include "composer/ComposerVocabulary.h"
#include "panel/ui/Symbols.h"
#include "panel/ui/SymbolTable.h"
#include "settings/SettingsCatalog.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the chain from a symbol name, through SymbolTable's icon name, to a glyph in the loaded
// font. One test walks the table and asks the font for each entry; two others start from the names
// written in QML sources and in C++ tables, so a gap at either end shows up. These tests collect
// the bad names before judging, so one failure lists the whole gap. They read the shared Symbols
// instance and do not depend on each other's order.
class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontLoads()
    {
        const Symbols &symbols = Symbols::shared();
        QVERIFY(!symbols.fontFamily().isEmpty());
        QVERIFY(symbols.glyphNameCount() > 1000);
        // QFontInfo reports the font Qt really matched, so an unregistered family would come back
        // as some fallback's name and fail here.
        QCOMPARE(QFontInfo(QFont(symbols.fontFamily())).family(), symbols.fontFamily());
    }

    void everyMappedSymbolHasAGlyph()
    {
        QStringList broken;
        for (const QString &symbol : SymbolTable::symbols()) {
            if (!Symbols::shared().hasGlyph(symbol)) {
                broken << symbol + u" -> "_s + SymbolTable::iconName(symbol);
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(u"Glyph names missing from the font: "_s + broken.join(u", "_s)));
    }

    void unknownSymbolHasNoGlyph()
    {
        // The expected warning has to be announced before the lookup that logs it; QTest also
        // fails the function if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"No glyph for the symbol"_s));
        QCOMPARE(Symbols::shared().glyph(u"no.such.symbol"_s), QString());
        QCOMPARE(Symbols::shared().glyph(QString()), QString());
    }

    void parseReadsTheNameList()
    {
        // The version line is also a quoted string after a colon, so a size of 2 proves it is not
        // taken for an entry. Values are read as hexadecimal and lie above U+FFFF, hence char32_t.
        const auto parsed = SymbolTable::parseCodepoints(
            "$mdi-icons: (\n  \"ab-testing\": F01C9,\n  \"abacus\": F16E0\n);\n$mdi-version: \"7.4.47\";\n");
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(parsed.value(u"ab-testing"_s), char32_t(0xF01C9));
        QCOMPARE(parsed.value(u"abacus"_s), char32_t(0xF16E0));
    }

    // Every symbol name a screen writes (`icon: "..."`, `symbol: "..."` or a Symbol's `name:`) has
    // a glyph; the failure lists the names still to be mapped.
    void screensUseOnlyMappedSymbols()
    {
        const QString sourceRoot = QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/../../src"_s;
        // Only a lowercase dotted literal directly after the colon is captured, so a name with
        // capitals or a computed binding is passed over. The raw string needs its own delimiter
        // because the pattern itself contains a parenthesis followed by a quote.
        static const QRegularExpression literal(
            uR"re(\b(?:icon|symbol|symbolName|name)\s*:\s*"([a-z0-9]+(?:\.[a-z0-9]+)*)")re"_s);
        QStringList unmapped;
        int files = 0;
        QDirIterator it(sourceRoot, { u"*.qml"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(u"/qml/"_s)) {
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(1);
                // This asks the table alone; that a mapped name also has a glyph in the font is
                // covered by everyMappedSymbolHasAGlyph.
                if (SymbolTable::iconName(name).isEmpty() && !unmapped.contains(name)) {
                    unmapped << name;
                }
            }
        }
        // Without this, a wrong source root would find no files and the test would pass having
        // checked nothing.
        QVERIFY(files > 0);
        unmapped.sort();
        QVERIFY2(unmapped.isEmpty(), qPrintable(u"Symbols without a glyph: "_s + unmapped.join(u", "_s)));
    }

    // Screens also draw symbols that C++ tables hand them (the onboarding's tasks and prompts, the
    // settings sidebar and search, the composer's lists): each of those names has a glyph too.
    void tableSymbolsHaveGlyphs_data()
    {
        QTest::addColumn<QStringList>("names");
        QStringList onboarding;
        for (const OnboardingLogic::JobInfo &job : OnboardingLogic::jobs())
            onboarding << job.icon;
        for (const OnboardingLogic::StarterCard &card : OnboardingLogic::screenPrompts())
            onboarding << card.icon;
        QTest::newRow("onboarding") << onboarding;
        QStringList settings;
        for (SettingsSection section : SettingsSections::all())
            settings << SettingsSections::icon(section);
        for (SettingsCard card : SettingsCards::all())
            settings << SettingsCards::icon(card);
        QTest::newRow("settings") << settings;
        QStringList composer;
        for (SlashCommand command : SlashCommands::all)
            composer << SlashCommands::symbolName(command);
        for (MentionSource source : MentionSources::all)
            composer << MentionSources::symbolName(source);
        QTest::newRow("composer") << composer;
    }

    void tableSymbolsHaveGlyphs()
    {
        QFETCH(QStringList, names);
        QStringList missing;
        for (const QString &name : names) {
            // An empty name is accepted as an entry without a symbol.
            if (!name.isEmpty() && !Symbols::shared().hasGlyph(name) && !missing.contains(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(u"Symbols without a glyph: "_s + missing.join(u", "_s)));
    }
};

QTEST_MAIN(SymbolsTest)
#include "symbolstest.moc"

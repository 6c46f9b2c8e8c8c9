// The cross-app turn: which catalogs count as work sources, how their priorities are raised and
// their tools condensed to fit, and the block the model is given.
#include "conversation/CoordinationPack.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using CoordinationPack::Source;
using Catalog = ClientToolBudget::Catalog;

namespace {

// Checks how a turn that reaches across several apps is prepared: catalog names are mapped to work
// sources, the block of instructions is worded from those sources, and the catalogs are raised in
// priority and cut down when they exceed the tool ceiling. The helpers build catalogs of a chosen
// tool count and description size, then flatten the outcome into short strings, so a row of test
// data can state its whole expectation in one line. The ceiling lives in the settings, which are
// redirected to a temporary file before the first test and cleared after each row.
QJsonObject spec(const QString &name, int padding = 0)
{
    return QJsonObject { { u"name"_s, name }, { u"description"_s, QString(padding, u'x') } };
}

/// A catalog of the named tools followed by `extra` filler tools.
Catalog catalog(const QString &name, int priority, const QStringList &tools, int extra = 0, int padding = 0)
{
    Catalog made { name, priority, {} };
    for (const QString &tool : tools)
        made.specs.append(spec(tool, padding));
    // Filler names such as slack_extra_0 are distinct and not among the tools that condensing
    // keeps, so the spec count shows whether they were dropped.
    for (int i = 0; i < extra; ++i)
        made.specs.append(spec(name + u"_extra_"_s + QString::number(i), padding));
    return made;
}

// Keeps the order of the list, so a comparison checks the order of the sources as well as their
// presence.
QString names(const QList<Source> &sources)
{
    QStringList raw;
    for (const Source source : sources)
        raw.append(CoordinationPack::rawValue(source));
    return raw.join(u'+');
}

/// "name:priority:spec count" per catalog, joined by spaces.
QString shape(const QList<Catalog> &catalogs)
{
    QStringList parts;
    for (const Catalog &c : catalogs)
        parts.append(u"%1:%2:%3"_s.arg(c.name).arg(c.priority).arg(c.specs.size()));
    return parts.join(u' ');
}

// This line and the next close every block that is written, whatever the sources, so the expected
// texts share them.
const QString matchLine
    = u"- Match on what the text actually says. Two items are the same thing when the words say so, "
      "not because both mention onboarding — “nothing matches this one” is a real and useful "
      "answer."_s;
const QString sayLine = u"- Say which source each item came from, and say so plainly when one of them had nothing. A "
                        "source you searched and came up empty in is a result; a source you never opened is a hole in "
                        "the answer, and the user cannot see the difference unless you name it."_s;

} // namespace

// Test data columns store their values in QVariant, which needs these list types declared.
Q_DECLARE_METATYPE(QList<Source>)
Q_DECLARE_METATYPE(QList<Catalog>)

class CoordinationPackTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Has to run before anything records a ceiling, so that the tests neither read nor change the
    // real settings.
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void cleanup()
    {
        // A recorded ceiling outlives the row that recorded it. Without this, later rows would
        // start from a tighter limit than the one they count on.
        Settings::shared().remove(SettingsKeys::clientToolCeilingSpecs);
        Settings::shared().remove(SettingsKeys::clientToolCeilingTierRecordedAt);
    }

    void mapsCatalogNamesAndRawValues()
    {
        // memory is not a work source, and vault and notes both stand for notes, which is listed
        // once. slack comes after github, so the capitalised Slack earlier in the list does not
        // claim a place for it.
        QCOMPARE(CoordinationPack::coordinationKinds(
                     { u"memory"_s, u"vault"_s, u"linear"_s, u"Slack"_s, u"github"_s, u"notes"_s, u"slack"_s }),
            (QList<Source> { Source::notes, Source::linear, Source::github, Source::slack }));
        QCOMPARE(CoordinationPack::sourceFromRawValue(u"notes"_s), std::optional(Source::notes));
        // vault is a catalog name but not a raw value, so the two lookups are not interchangeable.
        QVERIFY(!CoordinationPack::sourceFromRawValue(u"vault"_s));
    }

    void writesTheBlock_data()
    {
        QTest::addColumn<QList<Source>>("sources");
        QTest::addColumn<QString>("expected");
        // A single source has nothing to be coordinated with, so no block is written; the test
        // sees that as an empty string.
        QTest::newRow("one source: none") << QList<Source> { Source::slack } << QString();
        // Slack is where things are said and Linear where they are tracked, so the order line
        // sends the model from the first to the second.
        QTest::newRow("said and tracked")
            << QList<Source> { Source::slack, Source::linear }
            << u"Cross-app turn: Slack and Linear are both attached, and this request reaches across them. Use all "
               "of them — not whichever one answers first.\n- Order: take the subject from where it was said "
               "(Slack), then check each thing you found against where it is tracked (Linear) before you report "
               "it. What was discussed but never filed, and what was filed but has gone stale, is usually the "
               "answer.\n"_s
                + matchLine + u"\n"_s + sayLine;
        // Without a source where things are said there is no starting point, so the order line is
        // left out while the closing lines stay.
        QTest::newRow("both tracked: no order line")
            << QList<Source> { Source::github, Source::linear }
            << u"Cross-app turn: GitHub and Linear are both attached, and this request reaches across them. Use "
               "all of them — not whichever one answers first.\n"_s
                + matchLine + u"\n"_s + sayLine;
        // Notes count as a place where things are said, next to Slack. With three sources the
        // opening also changes from "both" to "all".
        QTest::newRow("three sources")
            << QList<Source> { Source::slack, Source::notes, Source::linear }
            << u"Cross-app turn: Slack, notes and Linear are all attached, and this request reaches across them. "
               "Use all of them — not whichever one answers first.\n- Order: take the subject from where it was "
               "said (Slack and notes), then check each thing you found against where it is tracked (Linear) "
               "before you report it. What was discussed but never filed, and what was filed but has gone stale, "
               "is usually the answer.\n"_s
                + matchLine + u"\n"_s + sayLine;
    }

    void writesTheBlock()
    {
        QFETCH(QList<Source>, sources);
        QFETCH(QString, expected);
        // An absent block and an empty one compare equal here, which lets the data column stay a
        // plain string.
        QCOMPARE(CoordinationPack::prompt(sources).value_or(QString()), expected);
    }

    void raisesAndCondenses_data()
    {
        QTest::addColumn<QList<Catalog>>("catalogs");
        QTest::addColumn<int>("ceilingSteps");
        QTest::addColumn<QString>("sources");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("condensed");
        // A background catalog at priority 1 that is not a work source: its priority stays at 1 in
        // the rows that use it.
        const Catalog memory = catalog(u"memory"_s, 1, { u"search_memory"_s });
        // With only one work source nothing is coordinated, so slack keeps its priority of 2
        // instead of rising to 3.
        QTest::newRow("one work source: unchanged")
            << QList<Catalog> { catalog(u"slack"_s, 2, { u"slack_search_messages"_s }), memory } << 0 << u"slack"_s
            << u"slack:2:1 memory:1:1"_s << false;
        // Raising only lifts: vault goes from 1 to 3, linear stays at 5, and memory is left alone.
        QTest::newRow("priorities raised to 3, a higher one kept")
            << QList<Catalog> { catalog(u"linear"_s, 5, { u"linear_search_issues"_s }),
                   catalog(u"vault"_s, 1, { u"search_vault"_s }), memory }
            << 0 << u"linear+notes"_s << u"linear:5:1 vault:3:1 memory:1:1"_s << false;
        // 24 tools fit the 32 of no recorded ceiling, not the 8 of the tightest one.
        const QList<Catalog> wide { catalog(u"slack"_s, 2, { u"slack_search_messages"_s, u"slack_read_thread"_s }, 10),
            catalog(u"github"_s, 2, {}, 12) };
        QTest::newRow("fits whole") << wide << 0 << u"slack+github"_s << u"slack:3:12 github:3:12"_s << false;
        // Two recorded steps bring the ceiling down to its tightest. slack shrinks from 12 tools
        // to its 2 essentials, but github has none to fall back on and keeps 12. The total of 14
        // is still above 8, so condensing does not guarantee a fit.
        QTest::newRow("condensed under the tightest ceiling; a catalog without essentials keeps all")
            << wide << 2 << u"slack+github"_s << u"slack:3:2 github:3:12"_s << true;
        // Only catalogs above priority 1 count toward fitting whole.
        QTest::newRow("background catalogs do not count")
            << QList<Catalog> { catalog(u"slack"_s, 2, { u"slack_search_messages"_s }),
                   catalog(u"linear"_s, 2, { u"linear_read_issue"_s }), catalog(u"memory"_s, 1, {}, 31) }
            << 0 << u"slack+linear"_s << u"slack:3:1 linear:3:1 memory:1:31"_s << false;
        // Five tools are well under the count limit, but their descriptions add up to 5 * 9000 =
        // 45000 characters, so size alone forces condensing. Each catalog loses its filler tool
        // and keeps the named ones.
        QTest::newRow("too many bytes") << QList<Catalog> { catalog(
                                                                u"slack"_s, 2, { u"slack_search_messages"_s }, 1, 9000),
            catalog(u"vault"_s, 1, { u"read_note"_s, u"search_vault"_s }, 1, 9000) }
                                        << 0 << u"slack+notes"_s << u"slack:3:1 vault:3:2"_s << true;
    }

    void raisesAndCondenses()
    {
        QFETCH(QList<Catalog>, catalogs);
        QFETCH(int, ceilingSteps);
        // Each call tightens the ceiling by one step and must report that it did. The steps come
        // before sources(), which takes the ceiling from the settings.
        for (int i = 0; i < ceilingSteps; ++i)
            QVERIFY(ClientToolBudget::recordCeiling());
        const CoordinationPack::Outcome outcome = CoordinationPack::sources(catalogs);
        // QTEST compares with the data column of that name, so these strings must match the
        // columns declared above.
        QTEST(names(outcome.sources), "sources");
        QTEST(shape(outcome.catalogs), "shape");
        QTEST(outcome.condensed, "condensed");
    }
};

QTEST_GUILESS_MAIN(CoordinationPackTest)
#include "coordinationpacktest.moc"

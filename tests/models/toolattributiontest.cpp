// The per-turn record of tool catalogs and reads, and its note under the answer.
#include "models/ToolAttribution.h"

#include "base/json/JsonCoding.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

using Catalog = ToolAttribution::Catalog;

class ToolAttributionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsFromTheBudget()
    {
        const QList<Catalog> considered { { u"google"_s, 3 }, { u"slack"_s, 2 }, { u"notion"_s, 2 },
            { u"workspaces.a"_s, 1 }, { u"workspaces.b"_s, 2 }, { u"mcp.other"_s, 2 }, { u"todos"_s, 1 } };
        const ToolAttribution attribution = ToolAttribution::fromBudget(
            considered, { u"slack"_s, u"notion"_s, u"todos"_s, u"workspaces.a"_s, u"workspaces.b"_s }, false);
        QCOMPARE(attribution.attached, QStringList { u"Google"_s });
        // A priority-1 catalog is not missed; both workspace catalogs are one name.
        QCOMPARE(attribution.dropped, (QStringList { u"Slack"_s, u"Notion"_s, u"workspaces"_s }));
        QVERIFY(attribution.reads.isEmpty());

        const ToolAttribution two
            = ToolAttribution::fromBudget({ { u"slack"_s, 2 }, { u"notion"_s, 2 } }, { u"slack"_s, u"notion"_s }, false);
        QCOMPARE(two.summaryText(),
            u"Slack and Notion weren't attached to this answer — there were too many integrations on one turn. Mention it with @ to put it first."_s);

        const ToolAttribution lowOnly = ToolAttribution::fromBudget({ { u"todos"_s, 1 } }, { u"todos"_s }, false);
        QCOMPARE(lowOnly.summaryText(), std::nullopt);
    }

    void notesListSourcesThenTheBudget()
    {
        ToolAttribution attribution;
        attribution.attached = { u"Google"_s, u"GitHub"_s };
        attribution.condensed = true;
        attribution.recordRead(u"Slack"_s, false, false);
        attribution.recordRead(u"Mail"_s, false, false);
        attribution.recordRead(u"Linear"_s, true, false);
        attribution.recordRead(u"Linear"_s, false, false); // flags only turn on
        attribution.recordRead(u"GitHub"_s, true, true);
        attribution.recordRead(u"notes"_s, true, false);
        QCOMPARE(attribution.reads.value(u"Linear"_s), (ToolAttribution::ReadResult { true, true, false }));
        QCOMPARE(attribution.summaryText(),
            u"Unavailable: Mail and Slack\nIncomplete: GitHub and Linear\nSome integration tools were left out to fit Google and GitHub on one turn."_s);

        QCOMPARE(ToolAttribution().summaryText(), std::nullopt);
        QCOMPARE(ToolAttribution::budgetNote({ u"Slack"_s }, { u"Notion"_s }, true),
            u"Notion wasn't attached to this answer — there were too many integrations on one turn. Mention it with @ to put it first."_s);
    }

    void jsonRoundTripAndRequiredKeys()
    {
        ToolAttribution attribution;
        attribution.attached = { u"Slack"_s };
        attribution.dropped = { u"notes"_s };
        attribution.recordRead(u"Slack"_s, true, true);
        const QJsonObject json = attribution.toJson();
        QCOMPARE(json.keys(), (QStringList { u"attached"_s, u"condensed"_s, u"dropped"_s, u"reads"_s }));
        QCOMPARE(json.value(u"reads"_s).toObject().value(u"Slack"_s).toObject().value(u"incomplete"_s).toBool(), true);
        QCOMPARE(ToolAttribution::fromJson(json), attribution);

        QJsonObject withoutReads = json;
        withoutReads.remove(u"reads"_s);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ToolAttribution::fromJson(withoutReads));
        QJsonObject badRead = json;
        badRead.insert(u"reads"_s, QJsonObject { { u"Slack"_s, QJsonObject { { u"succeeded"_s, true } } } });
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ToolAttribution::fromJson(badRead));
    }
};

QTEST_GUILESS_MAIN(ToolAttributionTest)
#include "toolattributiontest.moc"

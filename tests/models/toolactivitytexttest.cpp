// Lists, progress lines and the read-only split of tool calls.
#include "models/ToolActivityText.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

using OptionalText = std::optional<QString>;

class ToolActivityTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsNames_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList { u"Slack"_s } << u"Slack"_s;
        QTest::newRow("two") << QStringList { u"Slack"_s, u"Notion"_s } << u"Slack and Notion"_s;
        QTest::newRow("three, no comma before and")
            << QStringList { u"Slack"_s, u"Notion"_s, u"Linear"_s } << u"Slack, Notion and Linear"_s;
        QTest::newRow("four") << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s } << u"a, b, c and d"_s;
    }

    void joinsNames()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        QCOMPARE(joinedList(items), joined);
    }

    void progressLines_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<OptionalText>("line");
        QTest::newRow("one call") << QStringList { u"search_email"_s } << OptionalText();
        QTest::newRow("unknown tools") << QStringList { u"a"_s, u"b"_s, u"c"_s } << OptionalText(u"Checking 3 sources…"_s);
        QTest::newRow("one source twice") << QStringList { u"search_email"_s, u"read_email"_s }
                                          << OptionalText(u"Checking Mail…"_s);
        QTest::newRow("labels in call order, writes skipped")
            << QStringList { u"linear_read_issue"_s, u"send_email"_s, u"slack_read_thread"_s, u"search_brain"_s }
            << OptionalText(u"Checking Linear, Slack and memory…"_s);
    }

    void progressLines()
    {
        QFETCH(QStringList, tools);
        QFETCH(OptionalText, line);
        QCOMPARE(activityText(tools), line);
    }

    void sourceLabels()
    {
        QCOMPARE(sourceLabel(u"list_todos"_s), u"to-dos"_s);
        QCOMPARE(sourceLabel(u"granola_get_meetings"_s), u"Granola"_s);
        QCOMPARE(sourceLabel(u"save_note"_s), std::nullopt);
        QCOMPARE(sourceLabel(u"Search_Vault"_s), std::nullopt);
    }

    void splitsReadOnlyCallsKeepingPositions()
    {
        const QList<ToolCallRequest> calls { { u"1"_s, u"send_email"_s, u"{}"_s },
            { u"2"_s, u"list_calendar_events"_s, u"{}"_s }, { u"3"_s, u"granola_list_meetings"_s, u"{}"_s },
            { u"4"_s, u"search_context"_s, u"{}"_s } };
        const ToolCallSplit split = splitReadOnlyToolCalls(calls);
        QCOMPARE(split.readOnly.size(), 2);
        QCOMPARE(split.readOnly.at(0).first, 1);
        QCOMPARE(split.readOnly.at(0).second, calls.at(1));
        QCOMPARE(split.readOnly.at(1).first, 3);
        QCOMPARE(split.others.size(), 2);
        QCOMPARE(split.others.at(0).first, 0);
        QCOMPARE(split.others.at(1).second.name, u"granola_list_meetings"_s);
    }
};

QTEST_GUILESS_MAIN(ToolActivityTextTest)
#include "toolactivitytexttest.moc"

// The Linear draft's JSON as the ledger keeps it: every field survives the round trip, absent
// fields leave no key, and a draft whose JSON is wrong anywhere does not come back at all.
#include "conversation/ReviewDraftCoding.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Fixes the stored form of a LinearWriteDraft by calling the encoder and the decoder directly,
// with no file or window in between. One test goes from draft to bytes and back, first with the
// fields filled and then with little more than a kind; the other hands the decoder bytes written
// by hand. The decoder answers with an optional, so a refusal is nullopt and not a half-filled
// draft.
class LinearDraftCodingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFieldSurvivesTheRoundTrip()
    {
        // The texts all differ, so one read back into another field's place breaks the comparison
        // at the end.
        LinearWriteDraft full;
        full.kind = LinearWriteDraft::Kind::update;
        full.title = u"Sign-in loops"_s;
        full.body = u"Steps: …"_s;
        full.teamID = u"T1"_s;
        full.teamDisplayName = u"Engineering"_s;
        full.projectID = u"P1"_s;
        full.projectDisplayName = u"Q3"_s;
        full.issueID = u"I1"_s;
        full.issueDisplayName = u"ENG-12"_s;
        full.priority = 2;
        full.stateID = u"S1"_s;
        full.stateDisplayName = u"In Progress"_s;
        full.assigneeID = u"U1"_s;
        full.assigneeDisplayName = u"Dana"_s;
        // The second label leaves its third value unset, and that gap has to survive as well.
        full.labels = QList<LinearWriteDraft::LabelRef> { { u"L1"_s, u"bug"_s, u"#ff0000"_s }, { u"L2"_s, u"ui"_s, {} } };
        full.dueDate = u"2026-03-10"_s;
        full.writeID = u"w-1"_s;
        full.sourceURL = QUrl(u"https://linear.app/t/issue/ENG-12"_s);
        QCOMPARE(ReviewDraftCoding::decodeLinearDraft(ReviewDraftCoding::encode(full)), std::optional(full));

        LinearWriteDraft bare;
        bare.kind = LinearWriteDraft::Kind::comment;
        const QByteArray json = ReviewDraftCoding::encode(bare);
        // keys() is sorted, so it cannot show the order in the bytes; the next check does, with
        // "kind" first. Title and body keep their keys even when unset.
        QCOMPARE(QJsonDocument::fromJson(json).object().keys(), (QStringList { u"body"_s, u"kind"_s, u"title"_s }));
        QVERIFY(json.startsWith("{\"kind\":\"comment\""));
        QCOMPARE(ReviewDraftCoding::decodeLinearDraft(json), std::optional(bare));
        // Null stands for absent.
        QCOMPARE(ReviewDraftCoding::decodeLinearDraft(
                     "{\"kind\":\"comment\",\"title\":\"\",\"body\":\"\",\"teamID\":null,\"labels\":null}"),
            std::optional(bare));
    }

    void aWrongKeyLosesTheWholeDraft_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("no body") << QByteArray("{\"kind\":\"comment\",\"title\":\"\"}");
        // Kinds are matched by case: "comment" is known, "Comment" is not.
        QTest::newRow("unknown kind") << QByteArray("{\"kind\":\"Comment\",\"title\":\"\",\"body\":\"\"}");
        QTest::newRow("priority as text") << QByteArray("{\"kind\":\"update\",\"title\":\"\",\"body\":\"\",\"priority\":\"2\"}");
        // One bad label costs the draft, not just the label.
        QTest::newRow("label without a name")
            << QByteArray("{\"kind\":\"createIssue\",\"title\":\"\",\"body\":\"\",\"labels\":[{\"id\":\"L1\"}]}");
        // The bracket of the IPv6 host is never closed, which makes the URL invalid.
        QTest::newRow("source that is no URL")
            << QByteArray("{\"kind\":\"createIssue\",\"title\":\"\",\"body\":\"\",\"sourceURL\":\"http://[::1\"}");
    }
    void aWrongKeyLosesTheWholeDraft()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(ReviewDraftCoding::decodeLinearDraft(json), std::nullopt);
    }
};

QTEST_MAIN(LinearDraftCodingTest)
#include "lineardraftcodingtest.moc"

// The activity label's table, the dot sphere's frames and the logo tints.
#include "panel/ActivityDisplay.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Case = AssistantActivity::Case;

// The slots share no state: each one passes fixed inputs to the functions under test and compares
// what comes back, so they can run in any order.
class ActivityEffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void activityTable_data()
    {
        // The kind is stored as a plain int and cast back in activityTable(). The other column
        // names must match the strings given to QTEST there, since cells are looked up by name and
        // type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("medium");
        QTest::addColumn<bool>("orbit");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("beam");
        QTest::newRow("thinking") << int(Case::thinking) << u"Thinking…"_s << u"Thinking"_s << true << true << false
                                  << true;
        QTest::newRow("searching the web") << int(Case::searchingWeb) << u"Searching the web…"_s
                                           << u"Searching the web"_s << false << true << true << false;
        QTest::newRow("creating an image") << int(Case::creatingImage) << u"Creating image…"_s << u"Creating image"_s
                                           << true << false << false << true;
        // The fixed kinds drop the ellipsis from the spoken label, but a tool's own status is
        // passed through as it stands, so both texts are expected to be equal here.
        QTest::newRow("tool, text unchanged")
            << int(Case::usingTool) << u"Reading mail…"_s << u"Reading mail…"_s << false << true << true << false;
    }
    void activityTable()
    {
        QFETCH(int, kind);
        // Only usingTool takes its text from the status; the other kinds get an empty one, which
        // shows that their texts do not depend on it.
        const AssistantActivity activity { Case(kind), Case(kind) == Case::usingTool ? u"Reading mail…"_s : QString() };
        QTEST(ActivityDisplay::visibleText(activity), "visible");
        QTEST(ActivityDisplay::spokenLabel(activity), "spoken");
        QTEST(ActivityDisplay::usesMediumWeight(activity), "medium");
        QTEST(ActivityDisplay::showsOrbit(activity), "orbit");
        QTEST(ActivityDisplay::drawsChip(activity, true), "chip");
        QTEST(ActivityDisplay::runsBorderBeam(activity), "beam");
        // The "chip" column holds for a second argument of true; with false no kind draws a chip,
        // whatever its row says.
        QVERIFY(!ActivityDisplay::drawsChip(activity, false));
        QCOMPARE(ActivityDisplay::fromName(u"usingTool"_s, u"x"_s).toolStatus, u"x"_s);
    }

    void orbitFrames()
    {
        // At 16 points the sphere's radius is 6.72; phase 0 and 1 draw the same picture.
        const auto start = ActivityDisplay::orbitFrame(0, 16, 16);
        // An orbit that did not close would show as a jump each time the phase wraps.
        const auto wrapped = ActivityDisplay::orbitFrame(1, 16, 16);
        QCOMPARE(start.size(), 14);
        for (int i = 0; i < start.size(); ++i) {
            QVERIFY(qAbs(start[i].x - wrapped[i].x) < 1e-9);
            QVERIFY(qAbs(start[i].y - wrapped[i].y) < 1e-9);
            QVERIFY(start[i].diameter >= 0.8 && start[i].diameter <= 1.6);
            QVERIFY(start[i].opacity >= 0.22 && start[i].opacity <= 0.80);
        }
        // Dot 0 at phase 0: m = 13/14, theta = 0.
        const double m = 13.0 / 14.0;
        // Worked through, rho is about 0.371, which puts the dot at about x = 8.22, y = 14.71:
        // close to straight below the centre (8, 8), almost a full radius away.
        const double rho = std::sqrt(1 - m * m);
        QVERIFY(qAbs(start[0].x - (8 + 6.72 * (0.94 * rho - 0.34 * m))) < 1e-9);
        QVERIFY(qAbs(start[0].y - (8 + 6.72 * (0.34 * rho + 0.94 * m))) < 1e-9);
        // 0.22 + 0.29 = 0.51, halfway between the opacity limits checked in the loop.
        QVERIFY(qAbs(start[0].opacity - (0.22 + 0.58 * 0.5)) < 1e-9);

        // A non-square canvas sizes the sphere by its smaller side and centres it.
        const auto wide = ActivityDisplay::orbitFrame(0, 40, 16);
        // The centre moves from 8 to 20 as the width grows from 16 to 40, hence 12 to the right;
        // the smaller side is still 16, so the radius and y stay the same.
        QVERIFY(qAbs(wide[0].x - (start[0].x + 12)) < 1e-9);
        QVERIFY(qAbs(wide[0].y - start[0].y) < 1e-9);

        // Both values fit a period of 3.2: 4.8 is one and a half turns, leaving 0.5, and -0.8 is a
        // quarter turn back, which wraps to 0.75 and does not go negative.
        QVERIFY(qAbs(ActivityDisplay::orbitPhase(4.8) - 0.5) < 1e-9);
        QVERIFY(qAbs(ActivityDisplay::orbitPhase(-0.8) - 0.75) < 1e-9);
    }

    void logoTints()
    {
        // The lookup goes by exact name, case included, so "gmaillogo" finds nothing; a name
        // without a tint gives an empty result, not a default colour.
        QCOMPARE(LogoTints::logoTint(u"GmailLogo"_s), QColor::fromRgbF(0.988f, 0.255f, 0.239f));
        QCOMPARE(LogoTints::logoTint(u"LinearLogo"_s), QColor::fromRgbF(0.369f, 0.416f, 0.824f));
        QVERIFY(!LogoTints::logoTint(u"NotionLogo"_s));
        QVERIFY(!LogoTints::logoTint(u"gmaillogo"_s));
    }
};

QTEST_MAIN(ActivityEffectsTest)
#include "activityeffectstest.moc"

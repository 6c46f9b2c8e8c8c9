// The approval button's colours by role and state, its sizes, and its press look.
#include "approvals/ApprovalButtonLook.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Role = ApprovalButtonStyle::Role;

namespace {
// Pins the look of the approval buttons as plain values, without drawing a button. A table covers
// each role at rest and hovered, and separate tests cover the disabled look, sizes, press effect
// and role names. The three colour helpers build expected values from fractions because QColor
// keeps more than 8 bits per channel: an alpha of 0.88 is 224.4 out of 255, so a colour rounded to
// whole steps would not compare equal.
QColor white(float a)
{
    return QColor::fromRgbF(1, 1, 1, a);
}
// The divisor is a float on purpose: 69 / 255 in whole numbers would be 0.
QColor red(float a)
{
    return QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, a);
}
// Green and blue are 159 and 10 out of 255, divided as floats as in red.
QColor orange(float a)
{
    return QColor::fromRgbF(1, 159 / 255.f, 10 / 255.f, a);
}
} // namespace

class ApprovalButtonLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colorsByRoleAndState_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        // The dark label belongs to the primary and warning roles, whose fills are nearly opaque.
        const QColor black86 = QColor::fromRgbF(0, 0, 0, 0.86f);
        QTest::newRow("primary") << int(Role::primary) << false << black86 << white(0.88f) << white(0.34f);
        QTest::newRow("primary hovered") << int(Role::primary) << true << black86 << white(0.96f) << white(0.34f);
        QTest::newRow("secondary") << int(Role::secondary) << false << white(0.56f) << white(0.065f) << white(0.105f);
        // Hovering changes only the fill, here from 0.065 to 0.11; label and border stay as they
        // were.
        QTest::newRow("secondary hovered")
            << int(Role::secondary) << true << white(0.56f) << white(0.11f) << white(0.105f);
        QTest::newRow("warning") << int(Role::warning) << false << black86 << orange(0.8f) << orange(0.42f);
        QTest::newRow("warning hovered") << int(Role::warning) << true << black86 << orange(0.92f) << orange(0.42f);
        QTest::newRow("destructive") << int(Role::destructive) << false << red(0.84f) << red(0.09f) << red(0.2f);
        QTest::newRow("destructive hovered") << int(Role::destructive) << true << red(0.84f) << red(0.14f) << red(0.2f);
        // Both colours are invisible but not equal: the fill is white with zero alpha, while
        // Qt::transparent is black with zero alpha.
        QTest::newRow("quiet: nothing at rest")
            << int(Role::quiet) << false << white(0.56f) << white(0) << QColor(Qt::transparent);
        QTest::newRow("quiet hovered") << int(Role::quiet) << true << white(0.56f) << white(0.075f)
                                       << QColor(Qt::transparent);
    }
    void colorsByRoleAndState()
    {
        QFETCH(int, role);
        QFETCH(bool, hovering);
        const auto colors = ApprovalButtonStyle::colors(Role(role), true, hovering);
        QTEST(colors.label, "label");
        QTEST(colors.fill, "fill");
        QTEST(colors.border, "border");
    }

    void disabledLooksTheSameForEveryRole()
    {
        const ApprovalButtonStyle::Colors dim { white(0.28f), white(0.035f), ApprovalPalette::hairline() };
        // The dim look above takes its border from hairline itself, so the value is pinned here;
        // otherwise a changed hairline would pass unnoticed.
        QCOMPARE(ApprovalPalette::hairline(), white(0.085f));
        // The roles are listed by hand, so a new role has to be added here and in roleNames.
        for (const Role role : { Role::primary, Role::secondary, Role::warning, Role::destructive, Role::quiet }) {
            QCOMPARE(ApprovalButtonStyle::colors(role, false, false), dim);
            QCOMPARE(ApprovalButtonStyle::colors(role, false, true), dim);
        }
    }

    void sizes()
    {
        const ApprovalButtonStyle regular { Role::secondary, false, std::nullopt };
        QCOMPARE(regular.metrics(), (ApprovalButtonStyle::Metrics { 12, 13, 30, std::nullopt }));
        // The width given as the third value comes back unchanged as the last metric.
        const ApprovalButtonStyle compact { Role::secondary, true, 118.0 };
        QCOMPARE(compact.metrics(), (ApprovalButtonStyle::Metrics { 11, 9, 26, 118.0 }));
    }

    void pressing()
    {
        QCOMPARE(ApprovalButtonStyle::scale(false, false), 1.0);
        QCOMPARE(ApprovalButtonStyle::scale(true, false), 0.97);
        // The second flag cancels the shrinking of a pressed button.
        QCOMPARE(ApprovalButtonStyle::scale(true, true), 1.0);
        QCOMPARE(ApprovalButtonStyle::opacity(true), 0.78);
        QCOMPARE(ApprovalButtonStyle::opacity(false), 1.0);
    }

    void roleNames()
    {
        for (const Role role : { Role::primary, Role::secondary, Role::warning, Role::destructive, Role::quiet }) {
            // Each role's text must lead back to the same role.
            QCOMPARE(ApprovalButtonStyle::roleNamed(ApprovalButtonStyle::rawValue(role)), role);
        }
        QCOMPARE(ApprovalButtonStyle::rawValue(Role::destructive), u"destructive"_s);
        // The lookup is case-sensitive, and a text that names no role gives an empty optional.
        QVERIFY(!ApprovalButtonStyle::roleNamed(u"Primary"_s));
        QVERIFY(!ApprovalButtonStyle::roleNamed(QString()));
    }
};

QTEST_MAIN(ApprovalButtonLogicTest)
#include "approvalbuttonlogictest.moc"

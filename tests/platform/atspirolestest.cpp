// Which accessible elements' text may be read: never a password field's, nor an element's whose
// role could not be read (it may be a password field).
#include "platform/accessibility/AtspiRoles.h"

#include <QtTest/QTest>

Q_DECLARE_METATYPE(std::optional<AtspiRole>)

class AtspiRolesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mayReadText_data()
    {
        QTest::addColumn<std::optional<AtspiRole>>("role");
        QTest::addColumn<bool>("readable");
        QTest::newRow("role unknown") << std::optional<AtspiRole>() << false;
        QTest::newRow("password field") << std::optional(ATSPI_ROLE_PASSWORD_TEXT) << false;
        QTest::newRow("text field") << std::optional(ATSPI_ROLE_ENTRY) << true;
        QTest::newRow("text area") << std::optional(ATSPI_ROLE_TEXT) << true;
        QTest::newRow("label") << std::optional(ATSPI_ROLE_LABEL) << true;
    }
    void mayReadText()
    {
        QFETCH(std::optional<AtspiRole>, role);
        QFETCH(bool, readable);
        QCOMPARE(Atspi::mayReadText(role), readable);
    }
};

QTEST_GUILESS_MAIN(AtspiRolesTest)
#include "atspirolestest.moc"

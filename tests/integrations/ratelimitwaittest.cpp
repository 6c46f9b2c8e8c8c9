// How long a rate-limited service asked to wait: Retry-After as seconds or as an HTTP date, and a
// reset instant in epoch milliseconds.
#include "integrations/RateLimitWait.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// The results are optional because "no usable wait given" must stay distinct from a wait of zero
// seconds.
Q_DECLARE_METATYPE(std::optional<double>)

class RateLimitWaitTest : public QObject {
    Q_OBJECT

    const QDateTime now = QDateTime(QDate(2026, 10, 21), QTime(7, 28, 0), QTimeZone::utc());

private Q_SLOTS:
    void retryAfterReads_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("whole seconds") << "3"_ba << std::optional(3.0);
        // Spaces around the number are ignored and fractions of a second are kept.
        QTest::newRow("decimal, padded") << " 1.5 "_ba << std::optional(1.5);
        // Measured from the fixed now of 07:28:00, so 07:28:30 is 30 seconds ahead.
        QTest::newRow("an HTTP date ahead") << "Wed, 21 Oct 2026 07:28:30 GMT"_ba << std::optional(30.0);
        // 28 minutes ago becomes zero, not -1680: the wait is already over.
        QTest::newRow("an HTTP date past") << "Wed, 21 Oct 2026 07:00:00 GMT"_ba << std::optional(0.0);
        QTest::newRow("absent") << ""_ba << std::optional<double>();
        // Unlike a date in the past, a negative number is no valid wait and gives no value.
        QTest::newRow("negative") << "-5"_ba << std::optional<double>();
        // Qt's number parsing accepts "inf", so reading the text as a number is not enough; an
        // endless wait must be refused.
        QTest::newRow("not finite") << "inf"_ba << std::optional<double>();
        QTest::newRow("unreadable") << "soon"_ba << std::optional<double>();
    }
    void retryAfterReads()
    {
        QFETCH(QByteArray, header);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(RateLimitWait::retryAfterSeconds(header, now), seconds);
    }

    void resetInstantsRead_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<std::optional<double>>("seconds");
        // 2500 milliseconds ahead gives 2.5 seconds, so the division must not drop the fraction.
        QTest::newRow("ahead") << QByteArray::number(now.toMSecsSinceEpoch() + 2500) << std::optional(2.5);
        // As with dates, an instant already past means no wait, not a negative one.
        QTest::newRow("past") << QByteArray::number(now.toMSecsSinceEpoch() - 2500) << std::optional(0.0);
        QTest::newRow("absent") << ""_ba << std::optional<double>();
        QTest::newRow("unreadable") << "later"_ba << std::optional<double>();
    }
    void resetInstantsRead()
    {
        QFETCH(QByteArray, header);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(RateLimitWait::secondsUntilEpochMillis(header, now), seconds);
    }
};

QTEST_GUILESS_MAIN(RateLimitWaitTest)
#include "ratelimitwaittest.moc"

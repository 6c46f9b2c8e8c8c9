#include "base/json/JsonCoding.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class JsonCodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datesRoundTrip_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("unixMs");
        QTest::newRow("reference date") << 0.0 << qint64(978307200000);
        QTest::newRow("with fraction") << 762000000.25 << qint64(978307200000 + 762000000250);
        QTest::newRow("before the reference date") << -978307200.0 << qint64(0);
        QTest::newRow("rounds to the millisecond") << 1.0004 << qint64(978307201000);
    }
    void datesRoundTrip()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, unixMs);
        const auto date = JsonCoding::dateFromReferenceSeconds(seconds);
        QVERIFY(date);
        QCOMPARE(date->toMSecsSinceEpoch(), unixMs);
        QCOMPARE(date->timeSpec(), Qt::UTC);
        const double back = JsonCoding::secondsSinceReferenceDate(*date);
        QCOMPARE(JsonCoding::dateFromReferenceSeconds(back)->toMSecsSinceEpoch(), unixMs);
    }

    void oddDatesAreRefused_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("nan") << qQNaN();
        QTest::newRow("infinity") << qInf();
        QTest::newRow("minus infinity") << -qInf();
        QTest::newRow("far beyond any calendar") << 1e300;
    }
    void oddDatesAreRefused()
    {
        QFETCH(double, seconds);
        QVERIFY(!JsonCoding::dateFromReferenceSeconds(seconds));
        QJsonObject object{{u"at"_s, seconds}};
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)JsonCoding::requireDate(object, u"at"_s));
    }

    void localTimesStoreTheInstant()
    {
        const QDateTime utc(QDate(2025, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
        const QDateTime offset = utc.toOffsetFromUtc(5 * 3600 + 1800);
        QCOMPARE(JsonCoding::secondsSinceReferenceDate(offset), JsonCoding::secondsSinceReferenceDate(utc));
        QCOMPARE(JsonCoding::secondsSinceReferenceDate(QDateTime()), 0.0);
    }

    void uuidsAreUpperCaseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s << true;
        QTest::newRow("lower") << u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s << true;
        QTest::newRow("nil") << u"00000000-0000-0000-0000-000000000000"_s << true;
        QTest::newRow("braces") << u"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"_s << false;
        QTest::newRow("no dashes") << u"E621E1F8C36C495A93FC0C247A3E6E5F"_s << false;
        QTest::newRow("dash misplaced") << u"E621E1F-8C36C-495A-93FC-0C247A3E6E5F"_s << false;
        QTest::newRow("not hex") << u"G621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void uuidsAreUpperCaseText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = JsonCoding::uuidFromText(text);
        QCOMPARE(bool(uuid), valid);
        if (uuid)
            QCOMPARE(JsonCoding::uuidText(*uuid), text.toUpper());
    }

    void clampsDoublesBeforeConversion_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("asInt64");
        QTest::addColumn<int>("asInt");
        QTest::newRow("plain") << 42.0 << qint64(42) << 42;
        QTest::newRow("truncates toward zero") << -2.9 << qint64(-2) << -2;
        QTest::newRow("nan") << qQNaN() << qint64(0) << 0;
        QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max() << std::numeric_limits<int>::max();
        QTest::newRow("huge negative") << -1e300 << std::numeric_limits<qint64>::min() << std::numeric_limits<int>::min();
        QTest::newRow("2^63 exactly") << 9223372036854775808.0 << std::numeric_limits<qint64>::max()
                                      << std::numeric_limits<int>::max();
        QTest::newRow("infinity") << qInf() << std::numeric_limits<qint64>::max() << std::numeric_limits<int>::max();
    }
    void clampsDoublesBeforeConversion()
    {
        QFETCH(double, value);
        QFETCH(qint64, asInt64);
        QFETCH(int, asInt);
        QCOMPARE(JsonCoding::clampedInteger<qint64>(value), asInt64);
        QCOMPARE(JsonCoding::clampedInteger<int>(value), asInt);
        QCOMPARE(JsonCoding::clampedInteger<quint8>(-5.0), quint8(0));
        QCOMPARE(JsonCoding::clampedInteger<quint8>(300.0), quint8(255));
    }

    void requiredMembersNameTheMember_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::newRow("missing") << QJsonObject{};
        QTest::newRow("null") << QJsonObject{{u"id"_s, QJsonValue::Null}};
        QTest::newRow("wrong type") << QJsonObject{{u"id"_s, 12}};
        QTest::newRow("not a uuid") << QJsonObject{{u"id"_s, u"abc"_s}};
    }
    void requiredMembersNameTheMember()
    {
        QFETCH(QJsonObject, object);
        try {
            (void)JsonCoding::requireUuid(object, u"id"_s);
            QFAIL("no error thrown");
        } catch (const JsonDecodeError &error) {
            QCOMPARE(error.member(), u"id"_s);
            QVERIFY(QString::fromUtf8(error.what()).contains(u"\u201Cid\u201D"_s));
        }
    }

    void optionalMembers()
    {
        const QJsonObject object{{u"title"_s, u"Plan"_s}, {u"note"_s, QJsonValue::Null}, {u"count"_s, u"3"_s},
                                 {u"done"_s, true}, {u"at"_s, 10.5}, {u"size"_s, 1e20}};
        QCOMPARE(JsonCoding::optionalString(object, u"title"_s), std::optional<QString>(u"Plan"_s));
        QCOMPARE(JsonCoding::optionalString(object, u"note"_s), std::nullopt);
        QCOMPARE(JsonCoding::optionalString(object, u"missing"_s), std::nullopt);
        QCOMPARE(JsonCoding::optionalBool(object, u"done"_s), std::optional<bool>(true));
        QCOMPARE(JsonCoding::optionalInt(object, u"size"_s), std::optional<int>(std::numeric_limits<int>::max()));
        QCOMPARE(JsonCoding::optionalDate(object, u"at"_s)->toMSecsSinceEpoch(), qint64(978307210500));
        // A present member of another type is an error, not a silent default.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)JsonCoding::optionalInt(object, u"count"_s));
    }

    void optionalMembersAreLeftOutWhenAbsent()
    {
        QJsonObject object;
        JsonCoding::insertOptional(object, u"title"_s, std::optional<QString>());
        JsonCoding::insertOptional(object, u"at"_s, std::optional<QDateTime>());
        QVERIFY(object.isEmpty());
        const QUuid id = QUuid::fromString(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s);
        JsonCoding::insertOptional(object, u"id"_s, std::optional<QUuid>(id));
        JsonCoding::insertOptional(object, u"at"_s,
                                   std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(978307201500, Qt::UTC)));
        QCOMPARE(object.value(u"id"_s).toString(), u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
        QCOMPARE(object.value(u"at"_s).toDouble(), 1.5);
    }

    void parseObjectRefusesOtherText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("truncated") << QByteArray("{\"a\":");
        QTest::newRow("invalid utf-8") << QByteArray("{\"a\":\"\xFF\xFE\"");
        QTest::newRow("empty") << QByteArray();
    }
    void parseObjectRefusesOtherText()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)JsonCoding::parseObject(json));
    }
};

QTEST_GUILESS_MAIN(JsonCodingTest)
#include "jsoncodingtest.moc"

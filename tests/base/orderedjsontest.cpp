#include "base/json/OrderedJson.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class OrderedJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsInsertionOrderOrSorts()
    {
        OrderedJson json = OrderedJson::object();
        json.insert(u"zeta"_s, 1).insert(u"alpha"_s, true).insert(u"mid"_s, OrderedJson());
        json.insert(u"zeta"_s, 2); // replaced in place
        QCOMPARE(json.toJson(), QByteArray("{\"zeta\":2,\"alpha\":true,\"mid\":null}"));
        QCOMPARE(json.toJson(OrderedJson::KeyOrder::sorted), QByteArray("{\"alpha\":true,\"mid\":null,\"zeta\":2}"));
    }

    void sortsNestedObjectsByCodePoint()
    {
        OrderedJson inner = OrderedJson::object();
        inner.insert(u"b"_s, u"x"_s).insert(u"A"_s, u"y"_s);
        OrderedJson list = OrderedJson::array();
        list.append(inner).append(OrderedJson::array()).append(OrderedJson::object());
        OrderedJson json = OrderedJson::object();
        // U+1F600 (a surrogate pair) sorts after U+FF5E although its first UTF-16 unit is smaller.
        json.insert(u"\U0001F600"_s, 1).insert(u"\uFF5E"_s, 2).insert(u"list"_s, list);
        QCOMPARE(json.toJson(OrderedJson::KeyOrder::sorted),
                 QByteArray("{\"list\":[{\"A\":\"y\",\"b\":\"x\"},[],{}],") + "\"\xEF\xBD\x9E\":2,\"\xF0\x9F\x98\x80\":1}");
    }

    void writesNumbersLikeQt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("integral double") << 1.0 << QByteArray("1");
        QTest::newRow("half") << 0.5 << QByteArray("0.5");
        QTest::newRow("pi") << 3.14159 << QByteArray("3.14159");
        QTest::newRow("large") << 1e21 << QByteArray("1e+21");
        QTest::newRow("small") << 1e-7 << QByteArray("1e-07");
        QTest::newRow("twelve digits") << 123456789012.0 << QByteArray("123456789012");
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("nan") << qQNaN() << QByteArray("null");
        QTest::newRow("infinity") << qInf() << QByteArray("null");
    }
    void writesNumbersLikeQt()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(OrderedJson(value).toJson(), text);
        QCOMPARE(OrderedJson::write(QJsonArray{value}), QByteArray('[' + text + ']'));
        if (std::isfinite(value))
            QCOMPARE(OrderedJson(value).toJson(), QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    }

    void integersAreExact()
    {
        QCOMPARE(OrderedJson(std::numeric_limits<qint64>::max()).toJson(), QByteArray("9223372036854775807"));
        QCOMPARE(OrderedJson(-3).toJson(), QByteArray("-3"));
        const QJsonObject parsed = QJsonDocument::fromJson("{\"n\":9007199254740993}").object();
        QCOMPARE(OrderedJson::write(parsed), QByteArray("{\"n\":9007199254740993}"));
    }

    void escapesStringsLikeQt_data()
    {
        QTest::addColumn<QString>("text");
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        QTest::newRow("controls") << controls;
        QTest::newRow("quote, backslash, slash") << u"say \"hi\" \\ a/b"_s;
        QTest::newRow("delete and unicode") << u"\u007F caf\u00E9 \u2028 \U0001F600"_s;
        QTest::newRow("empty") << QString();
    }
    void escapesStringsLikeQt()
    {
        QFETCH(QString, text);
        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        QCOMPARE(OrderedJson::write(QJsonArray{text}), qt);
    }

    void escapesExactly()
    {
        QCOMPARE(OrderedJson(u"a\"b\\c/d\n\t\u0001"_s).toJson(), QByteArray("\"a\\\"b\\\\c/d\\n\\t\\u0001\""));
        // A lone surrogate cannot be written as UTF-8: it becomes U+FFFD.
        QCOMPARE(OrderedJson(QString(QChar(0xD800))).toJson(), QByteArray("\"\xEF\xBF\xBD\""));
        // A pair is kept; a low half left alone after it is replaced, the text around copied as it is.
        const QString mixed = u"x"_s + QChar(0xD83D) + QChar(0xDE00) + u"y"_s + QChar(0xDC00) + u"\"z"_s;
        QCOMPARE(OrderedJson(mixed).toJson(), QByteArray("\"x\xF0\x9F\x98\x80y\xEF\xBF\xBD\\\"z\""));
    }

    void convertsQtValuesAndChangesKinds()
    {
        const QJsonObject object = QJsonDocument::fromJson("{\"b\":[1,2.5,\"x\",null,false],\"a\":{\"c\":{}}}").object();
        QCOMPARE(OrderedJson::write(object), QByteArray("{\"a\":{\"c\":{}},\"b\":[1,2.5,\"x\",null,false]}"));
        OrderedJson value(u"text"_s);
        value.append(1);
        QVERIFY(value.isArray());
        value.insert(u"k"_s, 2);
        QVERIFY(value.isObject());
        QCOMPARE(value.toJson(), QByteArray("{\"k\":2}"));
    }
};

QTEST_GUILESS_MAIN(OrderedJsonTest)
#include "orderedjsontest.moc"

// The Symbol item: its box is 1.2 times its size whatever it shows, a name with a glyph is drawn by
// one text and makes no placeholder, and a name without one shows the crossed box, made only then
// and dropped once the name has a glyph.
#include "panel/ui/Symbols.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class SymbolItemTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;

    std::unique_ptr<QQuickItem> symbol(const QString &name, qreal size)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Quorvel\nSymbol {}", QUrl(u"symbol.qml"_s));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"name"_s, name }, { u"size"_s, size } })));
        return item;
    }

    static QQuickItem *placeholder(QQuickItem *item) { return item->property("placeholder").value<QQuickItem *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
    }

    void itsBoxAndWhatItMakes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("crossedBox");
        QTest::newRow("a glyph") << u"checkmark"_s << 10.0 << false;
        QTest::newRow("no name") << QString() << 13.0 << false;
        QTest::newRow("a name without a glyph") << u"no.such.symbol.item"_s << 9.0 << true;
    }
    void itsBoxAndWhatItMakes()
    {
        QFETCH(QString, name);
        QFETCH(qreal, size);
        QFETCH(bool, crossedBox);
        if (crossedBox)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"No glyph for the symbol"_s));
        const std::unique_ptr<QQuickItem> item = symbol(name, size);
        QVERIFY(item);
        QCOMPARE(item->implicitWidth(), size * 1.2);
        QCOMPARE(item->implicitHeight(), size * 1.2);
        // The glyph's text, and the crossed box only where it shows.
        QCOMPARE(item->childItems().size(), crossedBox ? 2 : 1);
        QCOMPARE(placeholder(item.get()) != nullptr, crossedBox);
        if (crossedBox) {
            QCOMPARE(placeholder(item.get())->width(), size);
            QVERIFY(placeholder(item.get())->isVisible());
        }
    }

    void theCrossedBoxGoesOnceTheNameHasAGlyph()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"No glyph for the symbol"_s));
        const std::unique_ptr<QQuickItem> item = symbol(u"no.such.symbol.either"_s, 12);
        QVERIFY(placeholder(item.get()));
        item->setProperty("name", u"checkmark"_s);
        QVERIFY(!placeholder(item.get()));
        QTRY_COMPARE(item->childItems().size(), 1);
    }
};

QTEST_MAIN(SymbolItemTest)
#include "symbolitemtest.moc"

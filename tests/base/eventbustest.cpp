#include "base/EventBus.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

class EventBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreTheApplicationsOwn()
    {
        const QStringList &names = EventNames::all();
        QCOMPARE(names.size(), 27);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 27);
        for (const QString &name : names)
            QVERIFY2(name.startsWith(u"pravel.") && name.size() > 7 && name.at(7).isLower(), qPrintable(name));
        QCOMPARE(names.first(), u"pravel.panelWillShow"_s);
        QCOMPARE(names.last(), u"pravel.resumePanelRequested"_s);
        QCOMPARE(EventNames::contentHeightChanged, u"pravel.contentHeightChanged"_s);
        QCOMPARE(EventNames::showOrganizerInbox, u"pravel.showOrganizerInbox"_s);
    }

    void deliversSynchronouslyOnThePostingThread()
    {
        EventBus bus;
        QStringList seen;
        connect(&bus, &EventBus::posted, this, [&](const QString &name, const QVariant &object, const QVariantMap &info) {
            seen << name << object.toString() << info.value(u"k"_s).toString();
        });
        bus.post(EventNames::settingsSectionRequested, u"ai"_s, {{u"k"_s, u"v"_s}});
        QCOMPARE(seen, (QStringList{EventNames::settingsSectionRequested, u"ai"_s, u"v"_s}));
    }

    void deliversToOtherThreadsQueued()
    {
        EventBus bus;
        QSignalSpy spy(&bus, &EventBus::posted);
        QThread *worker = QThread::create([&bus] { bus.post(EventNames::calendarDidChange); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), EventNames::calendarDidChange);
    }

    void payloadReadersTolerateMistypes()
    {
        QCOMPARE(EventBus::numberObject(QVariant(320.5)), std::optional<double>(320.5));
        QCOMPARE(EventBus::numberObject(QVariant(240)), std::optional<double>(240.0));
        QVERIFY(!EventBus::numberObject(QVariant(u"320"_s)));
        QVERIFY(!EventBus::numberObject(QVariant()));
        QVERIFY(!EventBus::urlObject(QVariant(u"https://example.com"_s)));
        QCOMPARE(EventBus::urlObject(QVariant(QUrl(u"https://example.com"_s))), std::optional<QUrl>(QUrl(u"https://example.com"_s)));
        QCOMPARE(EventBus::textObject(QVariant(u"todos"_s)), std::optional<QString>(u"todos"_s));
        QVERIFY(!EventBus::textObject(QVariant(QUrl(u"https://example.com"_s))));
        QVERIFY(EventBus::animatedFlag({}));
        QVERIFY(EventBus::animatedFlag({{u"animated"_s, u"no"_s}}));
        QVERIFY(!EventBus::animatedFlag({{u"animated"_s, false}}));
    }
};

QTEST_GUILESS_MAIN(EventBusTest)
#include "eventbustest.moc"

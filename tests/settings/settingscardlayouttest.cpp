// Every card of a settings page lays out its rows each time the page is made, the cards made in the
// background after the page's first frame as much as the first: each row of a column starts below the
// one before it, each cell of a row right of the one before it, and a row that fills the width of its
// column spans it.
#include "account/AuthManager.h"
#include "base/settings/Settings.h"
#include "platform/PrivateKeyring.h"
#include "platform/ui/QmlEngineSetup.h"
#include "settings/SettingsCatalog.h"
#include "settings/ui/SettingsWindowController.h"

#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QRandomGenerator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <functional>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString cardLayoutName(const QQuickItem *item)
{
    QStringList path;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        const QString name = up->objectName();
        if (!name.isEmpty() || !up->parentItem() || up->inherits("QQuickLoader")) {
            path.prepend(name.isEmpty() ? QString::fromLatin1(up->metaObject()->className()) : name);
            if (name.startsWith(u"card-"_s))
                break;
        }
    }
    return u"%1 %2 at (%3, %4) %5 x %6"_s.arg(path.join(u'/'), QString::fromLatin1(item->metaObject()->className()))
        .arg(item->x())
        .arg(item->y())
        .arg(item->width())
        .arg(item->height());
}

// The attached Layout object of a child of a layout; null when it sets none of its properties.
const QObject *cardLayoutInfo(const QQuickItem *item)
{
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickLayoutAttached"))
            return child;
    }
    return nullptr;
}

// The first item under `item` that its layout did not place: a row of a column above the end of the
// row before it, a cell of a row left of the end of the one before it, a row of a column that fills
// its width and is narrower or wider than the column. Empty when every layout placed its items.
QString cardLayoutFault(const QQuickItem *item)
{
    if (!item->isVisible())
        return {};
    const bool column = item->inherits("QQuickColumnLayout");
    const bool row = item->inherits("QQuickRowLayout");
    if (column || row) {
        const QQuickItem *previous = nullptr;
        for (const QQuickItem *child : item->childItems()) {
            if (!child->isVisible() || child->inherits("QQuickRepeater"))
                continue;
            if (previous) {
                const qreal end = column ? previous->y() + previous->height() : previous->x() + previous->width();
                if ((column ? child->y() : child->x()) < end - 0.5)
                    return u"%1 overlaps %2"_s.arg(cardLayoutName(child), cardLayoutName(previous));
            }
            previous = child;
            const QObject *info = cardLayoutInfo(child);
            if (column && info && info->property("fillWidth").toBool()
                && !std::isfinite(info->property("maximumWidth").toReal())) {
                const qreal span = item->width() - info->property("leftMargin").toReal()
                    - info->property("rightMargin").toReal();
                if (std::abs(child->width() - span) > 0.5)
                    return u"%1 is not the %2 of its column"_s.arg(cardLayoutName(child)).arg(span);
            }
        }
    }
    for (const QQuickItem *child : item->childItems()) {
        const QString fault = cardLayoutFault(child);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

void cardLayoutFrames(QQuickItem *item, QList<QQuickItem *> &frames)
{
    if (item->objectName().startsWith(u"card-"_s) && item->isVisible()) {
        frames.append(item);
        return;
    }
    for (QQuickItem *child : item->childItems())
        cardLayoutFrames(child, frames);
}

// Makes what is made in the background a few steps at a time: one to fifty objects made or completed
// per turn of the event loop, so that the making stops at ever other points, as the app's own
// controller's does wherever its time slice runs out.
class SteppingIncubation final : public QQmlIncubationController {
public:
    SteppingIncubation()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const int steps = 1 + int(m_random.bounded(50));
            for (int i = 0; i < steps && incubatingObjectCount() > 0; ++i) {
                std::atomic<bool> more = false;
                incubateWhile(&more);
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    QRandomGenerator m_random { 50 };
};

// What a settings window needs: an engine (making in the background a few steps at a time when
// asked) and the view's services, signed out.
struct SettingsFixture {
    explicit SettingsFixture(bool stepping)
    {
        if (stepping)
            engine.setIncubationController(&incubation);
        QmlEngineSetup::prepare(engine);
        services.auth = &auth;
        services.refreshProfile = []() -> QCoro::Task<void> { co_return; };
    }

    AuthManager::Services authServices;
    AuthManager auth { authServices };
    SteppingIncubation incubation;
    QQmlApplicationEngine engine;
    SettingsView::Services services;
};

} // namespace

class SettingsCardLayoutTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

    // The shown page's cards, once each has made its content; empty while one is still being made.
    static QList<QQuickItem *> madeCards(QQuickWindow *window)
    {
        QList<QQuickItem *> frames;
        cardLayoutFrames(window->contentItem(), frames);
        for (const QQuickItem *frame : std::as_const(frames)) {
            if (!frame->property("content").value<QQuickItem *>() || frame->property("loading").toBool())
                return {};
        }
        return frames;
    }

    // What is wrong with the page's cards: a card over the one above it, or a misplaced item in one.
    static QString pageFault(const QList<QQuickItem *> &frames)
    {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (i > 0 && frames[i]->y() < frames[i - 1]->y() + frames[i - 1]->height() - 0.5)
                return u"%1 overlaps %2"_s.arg(cardLayoutName(frames[i]), cardLayoutName(frames[i - 1]));
            const QString fault = cardLayoutFault(frames[i]);
            if (!fault.isEmpty())
                return fault;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    // Each page is opened again and again, from another page and in a fresh window: a card made in
    // the background lays out whenever its parts happen to be made and completed.
    void everyCardLaysOutItsRows()
    {
        SettingsFixture fixture(true);
        QQmlApplicationEngine &engine = fixture.engine;
        SettingsView::Services &services = fixture.services;

        const QList<SettingsSection> sections { SettingsSection::account, SettingsSection::ai,
            SettingsSection::integrations, SettingsSection::screen, SettingsSection::desktop,
            SettingsSection::launchers, SettingsSection::shortcuts, SettingsSection::general };
        constexpr int windows = 2;
        for (int w = 0; w < windows; ++w) {
            SettingsWindowController controller(engine, services);
            controller.show();
            QQuickWindow *window = controller.window();
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            for (SettingsSection section : sections) {
                controller.view()->selectSection(section);
                QList<QQuickItem *> frames;
                QVERIFY2(QTest::qWaitFor([&] { return !(frames = madeCards(window)).isEmpty(); }, 10000),
                    "the page's cards were not all made");
                // Laid out by the frame after the last card is made, or never.
                QString fault;
                (void)QTest::qWaitFor([&] { return (fault = pageFault(frames)).isEmpty(); }, 1000);
                QVERIFY2(fault.isEmpty(), qPrintable(u"window %1, %2"_s.arg(w).arg(fault)));
            }
        }
    }

    // While a page's cards are made in the background, in whatever order they happen to finish, no
    // frame shows a card below one that is not made yet: that card would later push it down, or be
    // drawn over it, and a click meant for it would land on another.
    void noCardShowsBelowOneStillBeingMade()
    {
        SettingsFixture fixture(true);
        QQmlApplicationEngine &engine = fixture.engine;
        SettingsView::Services &services = fixture.services;
        SettingsWindowController controller(engine, services);
        controller.show();
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QString fault;
        const auto check = [&] {
            if (!fault.isEmpty())
                return;
            QList<QQuickItem *> frames;
            cardLayoutFrames(window->contentItem(), frames);
            bool allMadeAbove = true;
            for (const QQuickItem *frame : std::as_const(frames)) {
                const bool made = frame->property("content").value<QQuickItem *>() != nullptr;
                const QList<QQuickItem *> parts = frame->childItems();
                const bool shown = made && !parts.isEmpty() && parts.constFirst()->isVisible();
                if (shown && !allMadeAbove) {
                    fault = u"%1 shows below a card still being made"_s.arg(frame->objectName());
                    return;
                }
                allMadeAbove = allMadeAbove && made;
            }
        };
        const QMetaObject::Connection watch = connect(window, &QQuickWindow::frameSwapped, this, check);
        const QList<SettingsSection> sections { SettingsSection::ai, SettingsSection::integrations,
            SettingsSection::general, SettingsSection::account, SettingsSection::ai, SettingsSection::desktop };
        for (SettingsSection section : sections) {
            controller.view()->selectSection(section);
            QVERIFY(QTest::qWaitFor([&] { return !madeCards(window).isEmpty(); }, 10000));
            QTest::qWait(50);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        disconnect(watch);
    }

    // Another page's cards replace the shown ones, the old ones are deleted, and the window is
    // resized before the next frame: the page's column must place only the cards it still holds
    // (it read a deleted card and crashed).
    void aResizeRightAfterAPageChangePlacesOnlyTheNewCards()
    {
        SettingsFixture fixture(false);
        QQmlApplicationEngine &engine = fixture.engine;
        SettingsView::Services &services = fixture.services;
        SettingsWindowController controller(engine, services);
        controller.show();
        QQuickWindow *window = controller.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(QTest::qWaitFor([&] { return !madeCards(window).isEmpty(); }, 10000));
        const std::function<QQuickItem *(QQuickItem *)> findScroll = [&](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == u"settingsScroll"_s)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = findScroll(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *scroll = findScroll(window->contentItem());
        QVERIFY(scroll);

        controller.view()->selectSection(SettingsSection::general);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scroll->setWidth(scroll->width() - 40);
        QVERIFY(QTest::qWaitFor([&] { return !madeCards(window).isEmpty(); }, 10000));
        QString fault;
        (void)QTest::qWaitFor([&] { return (fault = pageFault(madeCards(window))).isEmpty(); }, 1000);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(SettingsCardLayoutTest)
#include "settingscardlayouttest.moc"

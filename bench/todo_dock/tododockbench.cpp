// The to-do dock's screen offscreen (software renderer): the warm first frame of TodoDock.qml over
// 0, 25, 50 and 100 notes against a window of as many bare Text rows in the same run, and a
// tick-off or re-open of one note at 100 notes to the next frame, with and without the store's
// sealed save. Prints the medians and ratios.
//
// A window with no display to pace it (offscreen) starts each asked-for frame on a timer of the
// platform's (QT_QPA_UPDATE_IDLE_TIME, 5 ms by default), which would put a fixed 5 ms into every
// change's figure; it is set to 0 here unless given, so a change counts its own work and its frame.
//
//   bench_todo_dock [rounds]      (default 9; run it through scripts/with-test-session)
//   bench_todo_dock --profile first [notes]|change|change-unsaved|tick-off|re-open
//                                 one warm first frame (at 100 notes unless told), four changes to
//                                 their frames, or two tick-offs or two re-opens without the save,
//                                 counted by callgrind alone (valgrind --tool=callgrind
//                                 --collect-atstart=no); the times are printed, not the medians
#include "docks/todos/TodoStore.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TODO_BENCH_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define TODO_BENCH_COLLECT()
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QSize dockSize(414, 760);

// Whether callgrind counts the spans the bench times (the profile runs).
bool counted = false;

void collect()
{
    if (counted)
        TODO_BENCH_COLLECT();
}

QList<TodoItem> seededNotes(int count, const QDateTime &now)
{
    std::mt19937 random(20260610);
    const QStringList words { u"call"_s, u"renew"_s, u"the"_s, u"domain"_s, u"dentist"_s, u"review"_s, u"budget"_s,
        u"mom"_s, u"invoice"_s, u"Ada"_s, u"launch"_s, u"notes"_s, u"café"_s, u"plan"_s };
    QList<TodoItem> notes;
    for (int i = 0; i < count; ++i) {
        TodoItem note;
        note.id = QUuid::createUuid();
        QStringList line;
        for (int w = 0, length = 3 + int(random() % 12); w < length; ++w)
            line.append(words.at(int(random() % words.size())));
        note.text = line.join(u' ');
        if (i % 3 == 0)
            note.text += u"\nsecond line with detail"_s;
        note.createdAt = now.addSecs(-3600 * i);
        note.updatedAt = note.createdAt;
        if (i % 2 == 0) {
            note.dueAt = now.addSecs(qint64(random() % (20 * 86400)) - 2 * 86400);
            note.dueHasTime = i % 4 == 0;
        }
        notes.append(note);
    }
    // In list order, as the store keeps it: the first change then moves one note, as any other does.
    std::stable_sort(notes.begin(), notes.end(), &TodoStore::comesBefore);
    return notes;
}

/// Waits (a real event loop) for the window's next frame; false after 5 s.
bool nextFrame(QQuickWindow &window)
{
    QEventLoop loop;
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    }, Qt::QueuedConnection);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return swapped;
}

/// The component made into the dock's size of the window and shown to its first frame; null when
/// either failed.
std::unique_ptr<QQuickItem> shownInDock(QQuickWindow &window, QQmlComponent &component, const QVariantMap &properties)
{
    window.resize(dockSize);
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
    if (!root)
        return nullptr;
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(dockSize));
    window.show();
    if (!nextFrame(window))
        return nullptr;
    return root;
}

/// From making the component to its window's first frame, in ms; negative when it failed.
double firstFrame(QQmlComponent &component, const QVariantMap &properties)
{
    QQuickWindow window;
    QElapsedTimer timer;
    collect();
    timer.start();
    // The dock goes after the timer is read: its teardown is not part of its first frame.
    const std::unique_ptr<QQuickItem> root = shownInDock(window, component, properties);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    collect();
    return root ? ms : -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const QString profile
        = argc > 2 && QByteArrayView(argv[1]) == "--profile" ? QString::fromLocal8Bit(argv[2]) : QString();
    const int rounds = !profile.isEmpty() ? 2 : argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    ManualClock clock;
    TodoStore::Services services;
    services.settings = &Settings::shared();
    services.clock = &clock;
    services.accountID = [] { return std::optional<QString>(u"account"_s); };
    TodoStore store(std::move(services));
    TodoStore::setShared(&store);

    QQmlEngine engine;
    QmlEngineSetup::prepare(engine);
    QQmlComponent dock(&engine, QmlEngineSetup::screenUrl(u"TodoDock.qml"_s));
    if (dock.isError()) {
        std::fprintf(stderr, "TodoDock.qml: %s\n", qPrintable(dock.errorString()));
        return 2;
    }
    const QVariantMap dockProperties { { u"kind"_s, u"todos"_s }, { u"edge"_s, u"right"_s } };

    if (profile == u"first") {
        const int count = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100;
        store.setNotes(seededNotes(count, clock.wallNow()));
        (void)firstFrame(dock, dockProperties);
        (void)firstFrame(dock, dockProperties);
        counted = true;
        std::printf("one warm first frame at %d notes: %.2f ms\n", count, firstFrame(dock, dockProperties));
        return 0;
    }

    // The change profiles count the changes alone.
    if (profile.isEmpty())
        std::printf("to-do dock, warm first frame (median of %d) beside as many bare Text rows:\n", rounds);
    for (const int count : profile.isEmpty() ? QList<int> { 0, 25, 50, 100 } : QList<int>()) {
        store.setNotes(seededNotes(count, clock.wallNow()));
        QQmlComponent bare(&engine);
        bare.setData(QByteArray("import QtQuick\nItem { Column { Repeater { model: ") + QByteArray::number(count)
                + " ; Text { text: 'Note ' + index + ' call the dentist'; width: 300; height: 20 } } } }",
            QUrl());
        std::vector<double> dockTimes, bareTimes;
        (void)firstFrame(dock, dockProperties); // warm: types and caches loaded
        (void)firstFrame(bare, {});
        for (int round = 0; round < rounds; ++round) {
            dockTimes.push_back(firstFrame(dock, dockProperties));
            bareTimes.push_back(firstFrame(bare, {}));
        }
        const double d = median(dockTimes);
        const double b = median(bareTimes);
        std::printf("  %3d notes: dock %8.2f ms, %3d bare rows %7.2f ms, ratio %.2f (goal at 100: <= 30 ms)\n", count, d,
            count, b, b > 0 ? d / b : -1.0);
    }

    // A tick-off and a re-open of one note at 100 notes, each to the next frame: with the store
    // saving each change to its sealed file as the app's does, and the same with a store that keeps
    // no file (no account), which leaves the screen's own part.
    // Every even round ticks the note off, every odd one re-opens it; `only` 0 or 1 counts (and
    // times) just those rounds, -1 all of them.
    struct Medians {
        double all = -1;
        double tickOff = -1;
        double reOpen = -1;
    };
    const auto changes = [&](TodoStore &notes, int only = -1) -> Medians {
        TodoStore::setShared(&notes);
        notes.setNotes(seededNotes(100, clock.wallNow()));
        QQuickWindow window;
        const std::unique_ptr<QQuickItem> root = shownInDock(window, dock, dockProperties);
        if (!root)
            return {};
        // Settled: its motions done and a few frames drawn (the rows near the view are made over
        // the first frames; under callgrind half a second is not enough for them).
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        for (int frame = 0; frame < 6; ++frame) {
            window.update();
            if (!nextFrame(window))
                return {};
        }
        const QUuid id = notes.notes().at(10).id;
        std::vector<double> times, tickOffs, reOpens;
        for (int round = 0; round < 2 * rounds; ++round) {
            const bool counts = only < 0 || round % 2 == only;
            QElapsedTimer timer;
            if (counts)
                collect();
            timer.start();
            notes.toggle(id);
            const bool framed = nextFrame(window);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (counts)
                collect();
            if (!framed)
                return {};
            times.push_back(ms);
            (round % 2 == 0 ? tickOffs : reOpens).push_back(ms);
            // The row's motion ends before the next change, as a person's next click comes later.
            QEventLoop rest;
            QTimer::singleShot(400, &rest, &QEventLoop::quit);
            rest.exec();
        }
        return { median(times), median(tickOffs), median(reOpens) };
    };
    if (profile == u"change" || profile == u"change-unsaved" || profile == u"tick-off" || profile == u"re-open") {
        const bool saves = profile == u"change";
        const int only = profile == u"tick-off" ? 0 : profile == u"re-open" ? 1 : -1;
        TodoStore::Services services;
        services.settings = &Settings::shared();
        services.clock = &clock;
        services.accountID = [saves] { return saves ? std::optional<QString>(u"account"_s) : std::nullopt; };
        TodoStore notes(std::move(services));
        // Warm: the first changes make the rows' parts that later ones reuse.
        (void)changes(notes);
        counted = true;
        std::printf("%s at 100 notes to their frames: median %.2f ms\n", only < 0 ? "four changes" : qPrintable(profile),
            changes(notes, only).all);
        TodoStore::setShared(&store);
        return 0;
    }
    const Medians saved = changes(store);
    TodoStore::Services unsavedServices;
    unsavedServices.settings = &Settings::shared();
    unsavedServices.clock = &clock;
    unsavedServices.accountID = [] { return std::optional<QString>(); };
    TodoStore unsaved(std::move(unsavedServices));
    const Medians screen = changes(unsaved);
    TodoStore::setShared(&store);
    if (saved.all < 0 || screen.all < 0)
        return 2;
    std::printf("  a tick-off or re-open at 100 notes to the next frame: median %.2f ms (tick-off %.2f, re-open %.2f; goal <= 5 ms)\n",
        saved.all, saved.tickOff, saved.reOpen);
    std::printf("    the same without the sealed save (a store keeping no file): median %.2f ms (tick-off %.2f, re-open %.2f)\n",
        screen.all, screen.tickOff, screen.reOpen);
    return 0;
}

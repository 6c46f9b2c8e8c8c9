// A scripted desktop for field insertion: elements answering from tables, a platform that counts
// activations and keystrokes, a clipboard in memory, and a driver that moves the manual clock
// whenever a wait is pending.
#pragma once

#include "base/async/ManualClock.h"
#include "platform/insert/InsertPlatform.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>

#include <atomic>
#include <functional>
#include <mutex>

// An element that answers from its tables, with an empty result for what is not listed. The
// counters are atomic so that one thread may read them while another drives the element; the
// tables have no lock and should be filled before an insertion starts.
struct FakeElement : FieldElement {
    QHash<QString, QString> strings;
    QHash<QString, qint64> integers;
    QHash<QString, FieldElementPtr> elementAttributes;
    std::vector<FieldElementPtr> kids;
    // Unset means the element gives no answer about its selection range, which differs from a
    // plain false.
    std::optional<bool> rangeSettable;
    bool pressSucceeds = true;
    std::atomic<int> presses = 0;
    std::atomic<int> focusWrites = 0;
    // Scripted reads, called once per read when set.
    std::function<std::optional<QString>()> value;
    std::function<std::optional<bool>()> frontmost;
    std::function<FieldElementPtr()> focused;

    std::optional<QString> string(const QString &attribute) override
    {
        // A set script replaces the table entry for AXValue entirely: even when it returns
        // nothing, the table is not consulted.
        if (attribute == u"AXValue" && value)
            return value();
        if (auto it = strings.find(attribute); it != strings.end())
            return *it;
        return std::nullopt;
    }
    std::optional<bool> boolean(const QString &attribute) override
    {
        if (attribute == u"AXFrontmost" && frontmost)
            return frontmost();
        return std::nullopt;
    }
    std::optional<qint64> integer(const QString &attribute) override
    {
        if (auto it = integers.find(attribute); it != integers.end())
            return *it;
        return std::nullopt;
    }
    FieldElementPtr element(const QString &attribute) override
    {
        if (attribute == u"AXFocusedUIElement" && focused)
            return focused();
        return elementAttributes.value(attribute);
    }
    std::vector<FieldElementPtr> elements(const QString &attribute) override
    {
        return attribute == u"AXChildren" ? kids : std::vector<FieldElementPtr> {};
    }
    std::optional<bool> isSettable(const QString &attribute) override
    {
        return attribute == u"AXSelectedTextRange" ? rangeSettable : std::nullopt;
    }
    // The written value is ignored, so writing false to AXFocused counts as well. Every write
    // reports success and changes nothing that later reads return.
    bool setBoolean(const QString &attribute, bool) override
    {
        if (attribute == u"AXFocused")
            ++focusWrites;
        return true;
    }
    bool perform(const QString &action) override
    {
        if (action != u"AXPress")
            return false;
        // The press is counted before the outcome is given, so a press scripted to fail still
        // shows up in the count.
        ++presses;
        return pressSucceeds;
    }
    bool sameElement(FieldElement &other) override { return &other == this; }
};

struct FakeInsertPlatform : InsertPlatform {
    qint32 self = 1;
    bool trusted = true;
    QHash<qint32, RunningApplication> running;
    QHash<qint32, FieldElementPtr> apps;
    bool keyboardFocusHeld = true;
    std::atomic<int> keystrokes = 0;
    int activations = 0;
    // Runs on the worker thread before an application element is handed out.
    std::function<void(qint32)> beforeApplication;

    qint32 ownPid() const override { return self; }
    bool accessibilityTrusted() override { return trusted; }
    std::optional<RunningApplication> runningApplication(qint32 pid) override
    {
        if (auto it = running.find(pid); it != running.end())
            return *it;
        return std::nullopt;
    }
    FieldElementPtr applicationElement(qint32 pid, int) override
    {
        // The hook runs before the lookup, so an entry it changes in apps is already seen by this
        // call.
        if (beforeApplication)
            beforeApplication(pid);
        return apps.value(pid);
    }
    void activate(qint32) override { ++activations; }
    bool postPasteKeystroke(qint32) override
    {
        // A keystroke refused for lack of keyboard focus is not counted, so keystrokes holds only
        // those that were posted.
        if (!keyboardFocusHeld)
            return false;
        ++keystrokes;
        return true;
    }
};

// Each access first lets a pending foreign write land, and each write raises count. A caller can
// thus notice, by comparing counts, that someone else wrote in between.
struct FakePasteboard : Pasteboard {
    QList<PasteboardItem> items;
    qint64 count = 0;
    // Set from any thread: another application writes "other entry" before the next access.
    std::atomic<bool> foreignWritePending = false;

    void applyForeignWrite()
    {
        // exchange() reads and clears the flag in one step, so setting it once gives one foreign
        // write. If our text left count at 1, the next changeCount() returns 2 and the items hold
        // "other entry".
        if (foreignWritePending.exchange(false)) {
            items = { { { QStringLiteral("text/plain"), QByteArrayLiteral("other entry") } } };
            ++count;
        }
    }
    QList<PasteboardItem> snapshot() override
    {
        applyForeignWrite();
        return items;
    }
    void writeText(const QString &text, bool transient) override
    {
        applyForeignWrite();
        PasteboardItem item { { QStringLiteral("text/plain"), text.toUtf8() } };
        // This is the format by which KDE clipboard managers know to keep an entry out of their
        // history.
        if (transient)
            item.append({ QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret") });
        items = { item };
        ++count;
    }
    void restore(const QList<PasteboardItem> &saved) override
    {
        applyForeignWrite();
        items = saved;
        // Restoring is a write like any other: count goes up and never returns to its earlier
        // value.
        ++count;
    }
    qint64 changeCount() override
    {
        applyForeignWrite();
        return count;
    }
};

/// Advances the manual clock by one check interval whenever a wait is pending, counting the waits.
class ClockDriver {
public:
    // The zero interval fires on each pass of the event loop, so the thread that creates the
    // driver must run one. The clock is captured by reference and has to outlive the driver.
    explicit ClockDriver(ManualClock &clock, std::chrono::milliseconds step = std::chrono::milliseconds(30))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &clock, step] {
            // Time stands still while nobody sleeps on the clock, so work between two waits uses
            // up none of a deadline.
            if (clock.pendingSleepers() > 0) {
                ++waits;
                clock.advance(step);
            }
        });
        m_timer.start();
    }
    // Counts steps rather than separate sleeps: with the default step, one sleep of 90 ms takes
    // three advances and adds three.
    int waits = 0;

private:
    QTimer m_timer;
};

// What field insertion needs of the desktop: another application's accessible field and menus, its
// activation and the paste keystroke, and the clipboard. The X11 implementation lives in
// src/platform; tests substitute their own.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class FieldElement;
using FieldElementPtr = std::shared_ptr<FieldElement>;

/// One accessibility element of another application, read and written by attribute name in the
/// vocabulary field insertion uses ("AXRole", "AXValue", "AXFocusedUIElement", "AXMenuBar"...).
/// Every read that fails, has no value or has a value of another type reads as absent (an empty
/// list for lists). Callable from a worker thread, one call at a time.
class FieldElement {
public:
    virtual ~FieldElement();
    [[nodiscard]] virtual std::optional<QString> string(const QString &attribute) = 0;
    [[nodiscard]] virtual std::optional<bool> boolean(const QString &attribute) = 0;
    [[nodiscard]] virtual std::optional<qint64> integer(const QString &attribute) = 0;
    [[nodiscard]] virtual FieldElementPtr element(const QString &attribute) = 0;
    [[nodiscard]] virtual std::vector<FieldElementPtr> elements(const QString &attribute) = 0;
    /// Whether the attribute can be written; absent when the question itself fails.
    [[nodiscard]] virtual std::optional<bool> isSettable(const QString &attribute) = 0;
    /// Writes a Bool attribute; false when the write failed.
    virtual bool setBoolean(const QString &attribute, bool value) = 0;
    /// Performs an action ("AXPress"); false when it failed.
    virtual bool perform(const QString &action) = 0;
    /// Whether both name the same element of the same application.
    [[nodiscard]] virtual bool sameElement(FieldElement &other) = 0;
};

class InsertPlatform {
public:
    virtual ~InsertPlatform();

    [[nodiscard]] virtual qint32 ownPid() const = 0;
    /// Whether the accessibility bus is enabled and reachable. Asks nothing of the user.
    [[nodiscard]] virtual bool accessibilityTrusted() = 0;
    /// The running application of a process; absent when it is gone.
    [[nodiscard]] virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    /// The application element of a process with a per-call time-out; null when unreachable.
    /// Callable from a worker thread.
    [[nodiscard]] virtual FieldElementPtr applicationElement(qint32 pid, int timeoutMs) = 0;
    /// Asks the window manager to bring the process's frontmost window to the front. Main thread.
    virtual void activate(qint32 pid) = 0;
    /// Sends the paste shortcut to the process, only when the keyboard focus lies in one of its
    /// windows at that moment; false when it was not sent. Callable from a worker thread.
    virtual bool postPasteKeystroke(qint32 pid) = 0;
};

/// One item that was on the clipboard: its (type, data) pairs in order.
using PasteboardItem = QList<QPair<QString, QByteArray>>;

/// The general clipboard. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard();
    /// Every item with each type whose data could be read.
    [[nodiscard]] virtual QList<PasteboardItem> snapshot() = 0;
    /// Clears the clipboard and puts `text` on it as plain text; `transient` adds the marker that
    /// tells clipboard managers to leave the entry out of their history.
    virtual void writeText(const QString &text, bool transient) = 0;
    /// Clears the clipboard and puts the items back; an empty list leaves it empty.
    virtual void restore(const QList<PasteboardItem> &items) = 0;
    /// Grows with every change of the clipboard, ours or another application's.
    [[nodiscard]] virtual qint64 changeCount() = 0;
};

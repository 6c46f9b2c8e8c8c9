// System-wide key grabs: the layer under the hot-key manager.
#pragma once

#include <QObject>
#include <QString>


/// @brief Grabs key combinations for the whole desktop and reports their presses.
///
/// Keys and modifiers use the stored numbering (see KeyCodeTable). One id holds at most one
/// combination; a combination can be held by one id only.
class GlobalKeyGrabber : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether the grabber reached its display; when false every grab fails.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    /// Grabs the combination for `id`. On failure `error` (when given) gets a short reason.
    virtual bool grab(quint32 id, quint32 keyCode, quint32 modifiers, QString *error = nullptr) = 0;
    /// Releases what `id` holds; nothing when it holds nothing.
    virtual void ungrab(quint32 id) = 0;
    /// Keeps the keys typed from now on waiting, in order, until releaseKeyboard() or a short
    /// bound; they then go to whichever window has the keyboard. Called at each grabbed press,
    /// before it is reported. None by default.
    virtual void holdKeyboard() {}
    /// Lets the waiting keys go; nothing without a hold.
    virtual void releaseKeyboard() {}
    [[nodiscard]] virtual bool holdsKeyboard() const { return false; }

Q_SIGNALS:
    /// A grabbed combination went down (key releases are not reported). `modifiers` are the
    /// stored bits the key event itself carried, as they were at the press: a modifier released
    /// before the press is handled still counts.
    void pressed(quint32 id, quint32 modifiers);
};

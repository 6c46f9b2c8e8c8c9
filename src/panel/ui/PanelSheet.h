// A sheet another feature shows inside the panel (the repository browser): what the panel needs of it
// to open, close and resize its section, without knowing the feature.
#pragma once

#include <QMetaObject>

#include <functional>

class QObject;

class PanelSheet {
public:
    virtual ~PanelSheet() = default;
    /// The object the panel's QML draws the sheet from.
    [[nodiscard]] virtual QObject *sheetObject() = 0;
    /// The sheet is open (the panel shows its section).
    [[nodiscard]] virtual bool isOpen() const = 0;
    /// The sheet draws its own progress strip (while it loads) instead of its screen.
    [[nodiscard]] virtual bool showsProgress() const = 0;
    /// Closes the sheet.
    virtual void dismiss() = 0;
    /// Calls `onChange` (in `context`'s thread, while `context` lives) whenever the sheet changes.
    virtual QMetaObject::Connection onChange(QObject *context, std::function<void()> onChange) = 0;

protected:
    PanelSheet() = default;
    PanelSheet(const PanelSheet &) = default;
    PanelSheet &operator=(const PanelSheet &) = default;
};

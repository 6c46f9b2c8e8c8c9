// Writes a streamed answer over the user's selection in another application's field.
#pragma once

#include "platform/accessibility/AtspiTextSelection.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;

/// @brief Takes over exactly the selection the bubble was shown for and replaces it with the
/// growing answer, at most once per 80 ms, leaving the caret after it.
///
/// Before every write the owned range must still hold what was last written there (and the field
/// its expected length): when the user typed into it, writing stops and `onDiverted` runs, so the
/// answer goes to the card instead. Main thread; each call bounded by the field's time-out.
class QuorvelInPlaceWriter {
public:
    static constexpr std::chrono::milliseconds throttle { 80 };

    /// `field` may be null (begin() then refuses); `selection` is the text the action is about.
    QuorvelInPlaceWriter(std::shared_ptr<SelectedTextField> field, QString selection, Clock &clock);

    /// Takes over the field's selection; false when there is no field, it takes no writes, it has
    /// no selection, or the selection is no longer the text asked about.
    bool begin();
    /// Writes the whole answer so far over the owned range (throttled).
    void write(const QString &text);
    /// Writes what is held back and puts the caret after the written text.
    void finish();
    /// Puts the original selection back (the answer failed) and selects it.
    void restore();

    /// Runs once when writing had to stop because the field changed under it.
    std::function<void()> onDiverted;

    [[nodiscard]] bool isWriting() const { return m_field != nullptr; }
    [[nodiscard]] bool wasDiverted() const { return m_diverted; }

private:
    void apply(const QString &text);
    [[nodiscard]] bool rangeIntact();
    void divert();

    std::shared_ptr<SelectedTextField> m_field;
    QString m_selection;
    Clock &m_clock;
    int m_startOffset = 0;
    int m_writtenLength = 0;
    QString m_written;
    std::optional<int> m_expectedCount;
    std::optional<QString> m_pending;
    std::optional<std::chrono::nanoseconds> m_lastWrite;
    bool m_diverted = false;
};

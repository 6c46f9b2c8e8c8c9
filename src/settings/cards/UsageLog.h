// What the usage measurement card needs of the local usage log; the application gives the real
// one, and a window without it shows measuring switched off.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

/// The survey's three answers, in the card's order.
enum class UsagePayAnswer { yes, maybe, no };

/// @brief The opt-in local usage log as the settings window sees it. Main thread.
class UsageLog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isEnabled() const = 0;
    /// Switching off empties the log.
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isEmpty() const = 0;
    /// The counts of the records with the number of measured days, one per line.
    [[nodiscard]] virtual QString summaryText() const = 0;
    /// The answer of the latest survey event, if any.
    [[nodiscard]] virtual std::optional<UsagePayAnswer> lastPayAnswer() const = 0;
    virtual void recordPayAnswer(UsagePayAnswer answer) = 0;
    /// Writes the log with its summary to a new private file; its path, or none when that failed.
    virtual std::optional<QString> exportRecords() = 0;

Q_SIGNALS:
    /// The flag or the records changed.
    void changed();
};

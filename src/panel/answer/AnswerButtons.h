// The state behind the answer's Copy and Insert buttons.
#pragma once

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>

class Clock;
class FieldInserter;
class Pasteboard;

/// @brief A Copy button: copies its text and says "Copied" until 1.3 s after the last click.
class CopyButtonModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY copiedChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY copiedChanged)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)

public:
    static constexpr std::chrono::milliseconds confirmation { 1300 };

    CopyButtonModel(QString label, Pasteboard &pasteboard, Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] bool copied() const { return m_copied; }
    [[nodiscard]] QString labelText() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString tooltip() const;

    /// Puts `text` on the clipboard as plain text and (re)starts the confirmation.
    Q_INVOKABLE void copy(const QString &text);

Q_SIGNALS:
    void copiedChanged();

private:
    void setCopied(bool copied);

    QString m_label;
    Pasteboard &m_pasteboard;
    Clock &m_clock;
    bool m_copied = false;
    TaskHandle m_reset;
};

/// @brief An Insert button: shown while the inserter remembers a field.
class InsertButtonModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    explicit InsertButtonModel(FieldInserter &inserter, QObject *parent = nullptr);

    [[nodiscard]] bool visible() const;
    [[nodiscard]] QString tooltip() const;

    /// Inserts the answer (as plain text when it is Markdown); the outcome is the inserter's notice.
    Q_INVOKABLE void insert(const QString &text, bool isMarkdown);

Q_SIGNALS:
    void changed();

private:
    FieldInserter &m_inserter;
};

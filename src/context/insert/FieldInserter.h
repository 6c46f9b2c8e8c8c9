// Field insertion: remembers the field the user was typing in when the panel opened, and pastes an
// answer or a clipboard entry into it, checking that it arrived and restoring the clipboard.
#pragma once

#include "base/async/RunningTasks.h"
#include "context/insert/FieldInserterAX.h"
#include "context/insert/InsertTarget.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>

#include <QCoroTask>

#include <optional>

class Clock;

/// "tamsorvell.pravel.Insert".
Q_DECLARE_LOGGING_CATEGORY(lcInsert)

/// @brief Owns the remembered field and runs insertions. Main thread.
class FieldInserter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY targetChanged)
    Q_PROPERTY(QString targetAppName READ targetAppName NOTIFY targetChanged)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY targetChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)

public:
    /// An inserter over the given desktop, clipboard and clock (all outlive it).
    FieldInserter(InsertPlatform &platform, Pasteboard &pasteboard, Clock &clock, QObject *parent = nullptr);
    ~FieldInserter() override;

    /// The process's inserter over this desktop, made on first use.
    static FieldInserter &shared();

    /// The field remembered at the last panel opening, if it takes text.
    [[nodiscard]] const std::optional<InsertTarget> &target() const { return m_target; }
    /// The last insertion failure message; set here, cleared only by the panel.
    [[nodiscard]] const std::optional<QString> &notice() const { return m_notice; }
    void clearNotice();
    [[nodiscard]] int captureGeneration() const { return m_captureGeneration; }

    [[nodiscard]] bool hasTarget() const { return m_target.has_value(); }
    [[nodiscard]] QString targetAppName() const { return m_target ? m_target->appName : QString(); }
    [[nodiscard]] QString targetLabel() const { return m_target ? m_target->label.value_or(QString()) : QString(); }
    [[nodiscard]] QString noticeText() const { return m_notice.value_or(QString()); }

    /// Forgets the target and reads the focused field of `application` in the background (read
    /// before the panel takes the focus). Only the latest capture may set the target.
    void captureTarget(const std::optional<RunningApplication> &application);

    /// Pastes `text` into the target; nothing at all without one. `keepOnClipboard` leaves the
    /// text on the clipboard as an ordinary entry; otherwise the earlier contents come back after
    /// a confirmed paste.
    void insert(const QString &text, bool keepOnClipboard);

    /// A Markdown answer as plain text: fences and heading markers dropped, inline marks removed.
    [[nodiscard]] static QString plainTextFromMarkdown(const QString &markdown);

    /// The messages, one place for them.
    [[nodiscard]] static QString appGoneNotice(const QString &appName);
    [[nodiscard]] static QString unchangedNotice(const QString &appName);
    [[nodiscard]] static QString couldNotFocusNotice(const QString &appName);

    /// Resumes once every capture and insertion started so far has ended.
    QCoro::Task<void> idle();

Q_SIGNALS:
    void targetChanged();
    void noticeChanged();

private:
    static std::optional<InsertTarget> readField(InsertPlatform *platform, qint32 pid, QString appName);
    QCoro::Task<void> runCapture(int generation, qint32 pid, QString appName);
    QCoro::Task<void> runInsert(QString text, InsertTarget target, bool keepOnClipboard);
    void setTarget(std::optional<InsertTarget> target);
    void fail(const QString &message);

    InsertPlatform &m_platform;
    Pasteboard &m_pasteboard;
    Clock &m_clock;
    std::optional<InsertTarget> m_target;
    std::optional<QString> m_notice;
    int m_captureGeneration = 0;
    RunningTasks m_tasks;
};

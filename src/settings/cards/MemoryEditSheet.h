// The sheet that rewrites one stored memory: refuses credentials, then hands the new text to the
// memory lifecycle rules and applies their change through the memory store.
#pragma once

#include "base/async/RunningTasks.h"

#include <QObject>
#include <QString>

#include <memory>

class CloudKitManager;

/// @brief The state of the edit sheet for one memory. Main thread.
///
/// The sheet never closes itself: `finished(saved)` tells the presenter once, true after a change
/// was applied and false on Cancel or an unchanged text.
class MemoryEditSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString original READ original CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    /// The refusal of a text that holds a password or key.
    static QString credentialRefusal();

    MemoryEditSheet(CloudKitManager &store, QString key, QString original, QObject *parent = nullptr);
    ~MemoryEditSheet() override;

    [[nodiscard]] QString key() const { return m_key; }
    [[nodiscard]] QString original() const { return m_original; }
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    /// Not saving, and the text holds more than whitespace.
    [[nodiscard]] bool canSave() const;

    /// Save (Return): starts `save()`.
    Q_INVOKABLE void requestSave();
    Q_INVOKABLE void cancel();
    /// Unchanged text finishes unsaved; a credential or a refused plan sets `error`; otherwise
    /// the change is applied and the sheet finishes saved.
    QCoro::Task<void> save();
    QCoro::Task<void> idle() const { return m_tasks.idle(); }

Q_SIGNALS:
    void changed();
    void finished(bool saved);

private:
    void finish(bool saved);

    CloudKitManager &m_store;
    QString m_key;
    QString m_original;
    QString m_text;
    QString m_error;
    bool m_isSaving = false;
    bool m_finished = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};

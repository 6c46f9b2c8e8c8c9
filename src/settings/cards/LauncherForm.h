// The small add-or-edit form shared by the launcher cards (Zuz Links, floating windows, skills):
// two fields, the record being edited, and the sentence under the fields.
#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

/// @brief One card's form over its store. Main thread.
///
/// Saving trims both fields, asks the store's check, then updates the edited record in place or,
/// when adding or when the edited record has meanwhile been deleted, adds a new one. The error
/// line stays until a save gets past the check, an edit, a cancel or the deletion of the record in
/// the form; typing does not clear it.
class LauncherForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY changed)
    Q_PROPERTY(QString editingId READ editingIdText NOTIFY changed)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    struct Hooks {
        /// Why the trimmed texts cannot be saved, leaving out the record being edited; unset: never.
        std::function<std::optional<QString>(const QString &, const QString &, const std::optional<QUuid> &)> validate;
        std::function<bool(const QUuid &)> exists;
        std::function<bool(const QUuid &, const QString &, const QString &)> update;
        std::function<bool(const QString &, const QString &)> add;
        std::function<void(const QUuid &)> remove;
        /// Shown when the store refuses a change its check let through; empty: the form empties anyway.
        QString refusal;
        /// "Invoke by typing /": the hint before the typed form; empty: no hint.
        QString hintPrefix;
        QString addTitle;
    };

    explicit LauncherForm(Hooks hooks, QObject *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString detail() const { return m_detail; }
    void setDetail(const QString &detail);
    [[nodiscard]] std::optional<QUuid> editingId() const { return m_editingId; }
    [[nodiscard]] QString editingIdText() const;
    [[nodiscard]] bool isEditing() const { return m_editingId.has_value(); }
    [[nodiscard]] QString error() const { return m_error; }
    /// The hint with the typed form of the name while the name holds more than spaces and tabs.
    [[nodiscard]] QString hint() const;
    /// "Save Changes" while editing, else the card's add title.
    [[nodiscard]] QString primaryTitle() const;
    /// Neither field is blank once trimmed.
    [[nodiscard]] bool canSave() const;

    /// Puts a record's values into the form (the pencil of a row); unsaved text is dropped.
    void edit(const QUuid &id, const QString &name, const QString &detail);
    /// Deletes a record; the form empties first when it holds that record.
    void remove(const QUuid &id);
    Q_INVOKABLE void remove(const QString &id) { remove(QUuid::fromString(id)); }
    /// Cancel: back to adding with empty fields.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();

private:
    Hooks m_hooks;
    QString m_name;
    QString m_detail;
    std::optional<QUuid> m_editingId;
    QString m_error;
};

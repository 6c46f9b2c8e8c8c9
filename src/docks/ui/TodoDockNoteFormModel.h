// What the note form shows for its current text and due: validity, the limit label, the
// placeholder and the due area.
#pragma once

#include "docks/todos/TodoDockNoteLogic.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

/// @brief The note form's derived values; the form sets the inputs from its bindings.
class TodoDockNoteFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY changed)
    Q_PROPERTY(bool hasDue READ hasDue WRITE setHasDue NOTIFY changed)
    Q_PROPERTY(QDateTime dueAt READ dueAt WRITE setDueAt NOTIFY changed)
    Q_PROPERTY(bool dueHasTime READ dueHasTime WRITE setDueHasTime NOTIFY changed)
    /// The dock's clock.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(bool isOverLimit READ isOverLimit NOTIFY changed)
    /// Empty: no label.
    Q_PROPERTY(QString lengthHint READ lengthHint NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    /// The accent due line; empty: none.
    Q_PROPERTY(QString dueLine READ dueLine NOTIFY changed)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    /// The due-phrase button's label; empty: no button.
    Q_PROPERTY(QString phraseButton READ phraseButton NOTIFY changed)

public:
    explicit TodoDockNoteFormModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool isNew() const { return m_isNew; }
    void setIsNew(bool isNew);
    [[nodiscard]] bool hasDue() const { return m_hasDue; }
    void setHasDue(bool hasDue);
    [[nodiscard]] const QDateTime &dueAt() const { return m_dueAt; }
    void setDueAt(const QDateTime &at);
    [[nodiscard]] bool dueHasTime() const { return m_dueHasTime; }
    void setDueHasTime(bool hasTime);
    [[nodiscard]] const QDateTime &now() const { return m_now; }
    void setNow(const QDateTime &now);

    [[nodiscard]] bool canConfirm() const { return m_check.canConfirm; }
    [[nodiscard]] bool isOverLimit() const { return m_check.isOverLimit; }
    [[nodiscard]] QString lengthHint() const { return m_check.lengthHint.value_or(QString()); }
    [[nodiscard]] QString placeholder() const { return TodoDockNoteLogic::placeholder(m_isNew); }
    [[nodiscard]] QString dueLine() const { return m_area.dueLine.value_or(QString()); }
    [[nodiscard]] bool showsClear() const { return m_area.showsClear; }
    [[nodiscard]] QString phraseButton() const { return m_area.phraseButton.value_or(QString()); }

    /// The confirm button's tooltip.
    Q_INVOKABLE QString confirmHelp(const QString &confirmTitle) const;

Q_SIGNALS:
    void changed();

private:
    void update();

    QString m_text;
    bool m_isNew = true;
    bool m_hasDue = false;
    QDateTime m_dueAt;
    bool m_dueHasTime = false;
    QDateTime m_now;
    TodoDockNoteLogic::FormCheck m_check;
    TodoDockNoteLogic::DueArea m_area;
};

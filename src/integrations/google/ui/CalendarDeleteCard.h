// The calendar-event deletion card as the panel draws it: the texts of the flow's state, and its
// two decisions handed to the review flows.
#pragma once

#include "conversation/ReviewFlows.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

/// @brief Main thread. Follows `flows`; empty texts while no deletion is asked for.
class CalendarDeleteCard : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ReviewFlows *flows READ flows WRITE setFlows NOTIFY changed)
    /// "confirm", "deleting", "failed", or "" while closed.
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString eventTitle READ eventTitle NOTIFY changed)
    Q_PROPERTY(QString whenText READ whenText NOTIFY changed)
    /// The location as stored; empty hides the field.
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString guestsCaption READ guestsCaption NOTIFY changed)
    Q_PROPERTY(QStringList guests READ guests NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(QString deletingDetail READ deletingDetail NOTIFY changed)
    /// The title as stored, " — " and the time: the line under the deleting state.
    Q_PROPERTY(QString deletingLine READ deletingLine NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    explicit CalendarDeleteCard(QObject *parent = nullptr);

    [[nodiscard]] ReviewFlows *flows() const { return m_flows; }
    void setFlows(ReviewFlows *flows);

    [[nodiscard]] QString stage() const;
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString eventTitle() const;
    [[nodiscard]] QString whenText() const;
    [[nodiscard]] QString location() const;
    [[nodiscard]] QString guestsCaption() const;
    [[nodiscard]] QStringList guests() const;
    [[nodiscard]] QString footnote() const;
    [[nodiscard]] QString deletingDetail() const;
    [[nodiscard]] QString deletingLine() const;
    [[nodiscard]] QString message() const;

    /// "Delete" and "Try Again".
    Q_INVOKABLE void confirm();
    /// "Keep It", the close control and Escape; nothing while deleting.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] const std::optional<CalendarDeleteFlowState> &state() const;

    QPointer<ReviewFlows> m_flows;
};

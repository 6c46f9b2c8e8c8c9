// The action list of the panel: the ledger's records as rows for the screen, their ages kept fresh
// by a minute tick, and the row actions.
#pragma once

#include "conversation/ledger/ActionLedger.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

#include <functional>

class Clock;

/// @brief What ActionLedgerView.qml draws. Main thread.
///
/// A row is a map: id, title, symbol, statusText, stateColor, detail, hasDestination, tooltip,
/// reviewTitle (empty: no review button), alreadyDone (empty: no line).
class ActionLedgerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY rowsChanged)
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY rowsChanged)

public:
    /// Opens a destination; the desktop's handler by default.
    using Opener = std::function<bool(const QUrl &)>;

    ActionLedgerViewModel(ActionLedger &ledger, Clock &clock, std::function<void(QUuid)> reopen,
        std::function<void()> dismiss, Opener opener = {}, QObject *parent = nullptr);
    ~ActionLedgerViewModel() override;

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] int waitingCount() const;
    [[nodiscard]] bool hasRecords() const { return !m_ledger.records().isEmpty(); }
    [[nodiscard]] QDateTime now() const { return m_now; }

    /// Opens the row's destination (an http, https, mailto or vault link only); false without one.
    Q_INVOKABLE bool open(const QString &id);
    Q_INVOKABLE void reopen(const QString &id);
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void rowsChanged();

private:
    ActionLedger &m_ledger;
    Clock &m_clock;
    std::function<void(QUuid)> m_reopen;
    std::function<void()> m_dismiss;
    Opener m_opener;
    QDateTime m_now;
    TaskHandle m_tick;
};

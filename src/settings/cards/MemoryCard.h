// The memory card of the settings window: the stored memories in key order, reload, forget one,
// clear all, and the edit and import sheets it presents.
#pragma once

#include "base/async/RunningTasks.h"
#include "settings/cards/MemoryEditSheet.h"
#include "settings/cards/MemoryImportSheet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>

class CloudKitManager;

/// @brief The card's state over the memory store. Main thread.
///
/// Loads and forgets may overlap: every load sets and clears the loading flag for itself and the
/// one that ends last decides the rows; a forget removes its key from the rows current when the
/// store returns. Forgetting goes through the store's deletion, which keeps the key pending until
/// the cloud copy is gone, so a forgotten memory never comes back with a later load.
class MemoryCard : public QObject {
    Q_OBJECT
    /// One map per row: "key", "value", "deleting".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString showAllText READ showAllText NOTIFY changed)
    Q_PROPERTY(QString clearConfirmMessage READ clearConfirmMessage NOTIFY changed)
    Q_PROPERTY(bool showClearConfirm READ showClearConfirm WRITE setShowClearConfirm NOTIFY changed)
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY changed)
    Q_PROPERTY(bool showImport READ showImport WRITE setShowImport NOTIFY changed)
    Q_PROPERTY(QObject *editSheet READ editSheetObject NOTIFY editSheetChanged)
    /// The import sheet while it is presented (a MemoryImportSheet).
    Q_PROPERTY(QObject *importSheet READ importSheetObject NOTIFY changed)

public:
    using Row = std::pair<QString, QString>;

    /// Over the given store; none: CloudKitManager::shared().
    explicit MemoryCard(CloudKitManager *store = nullptr, QObject *parent = nullptr);
    ~MemoryCard() override;

    [[nodiscard]] QList<Row> memories() const { return m_memories; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] int count() const { return int(m_memories.size()); }
    [[nodiscard]] bool isLoading() const { return m_loads > 0; }
    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    [[nodiscard]] std::optional<QString> deletingKey() const { return m_deletingKey; }
    /// "N things Quorvel remembers about you"; while loading or empty the plain description.
    [[nodiscard]] QString subtitle() const;
    /// "Show all N memories", "Show memory" for one.
    [[nodiscard]] QString showAllText() const;
    /// The message of the "Clear all memories?" confirmation, with the count of rows.
    [[nodiscard]] QString clearConfirmMessage() const;
    [[nodiscard]] bool showClearConfirm() const { return m_showClearConfirm; }
    void setShowClearConfirm(bool show);
    [[nodiscard]] bool isClearing() const { return m_isClearing; }
    [[nodiscard]] bool showImport() const { return m_showImport; }
    /// Presents a fresh import sheet, which loads the stored memories; false takes it away unless
    /// it is saving.
    void setShowImport(bool show);
    [[nodiscard]] MemoryImportSheet *importSheet() const { return m_importSheet; }
    [[nodiscard]] QObject *importSheetObject() const;
    [[nodiscard]] MemoryEditSheet *editSheet() const { return m_editSheet; }
    [[nodiscard]] QObject *editSheetObject() const;

    /// Replaces the rows with the stored memories, sorted by key (Unicode scalar values).
    QCoro::Task<void> loadMemories();
    QCoro::Task<void> forgetMemory(QString key);
    QCoro::Task<void> clearAll();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void forget(const QString &key);
    /// "Clear All" in the confirmation.
    Q_INVOKABLE void confirmClearAll();
    /// Presents the edit sheet for the row with this key; an unknown key does nothing.
    Q_INVOKABLE void edit(const QString &key);
    /// The edit sheet was dismissed without finishing.
    Q_INVOKABLE void dismissEditSheet();
    /// The import sheet ended having saved `count` memories (0: cancelled).
    Q_INVOKABLE void importFinished(int count);
    /// Empties the rows without touching the store (after a wipe).
    void clearShown();
    /// Resumes once every load, forget and clear started so far has ended (tests).
    QCoro::Task<void> idle() const;

Q_SIGNALS:
    void changed();
    void editSheetChanged();

private:
    [[nodiscard]] CloudKitManager &store() const;
    void start(std::function<QCoro::Task<void>()> body);
    void closeEditSheet();

    CloudKitManager *m_store;
    QList<Row> m_memories;
    int m_loads = 0;
    bool m_expanded = false;
    std::optional<QString> m_deletingKey;
    bool m_showClearConfirm = false;
    bool m_isClearing = false;
    bool m_showImport = false;
    QPointer<MemoryEditSheet> m_editSheet;
    QPointer<MemoryImportSheet> m_importSheet;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};

// The sheet that brings in what another assistant remembers: a fixed prompt to copy, the pasted
// answer parsed into new facts, ticks for what to keep, and the saves one after another.
#pragma once

#include "base/async/RunningTasks.h"
#include "knowledge/memory/MemoryImportLogic.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class CloudKitManager;
class Pasteboard;

/// @brief The import sheet's state. Main thread.
///
/// The sheet never closes itself: `finished(count)` tells the presenter once, with the number of
/// facts saved or 0 on Cancel. A fact flagged as a possible credential starts unticked the first
/// time it is listed; a tick the user gives it survives later re-parses, since keys come from the
/// line text.
class MemoryImportSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString importPrompt READ importPrompt CONSTANT)
    Q_PROPERTY(QString pasted READ pasted WRITE setPasted NOTIFY changed)
    /// One map per listed fact: "key", "text", "mayHoldSecret", "selected".
    Q_PROPERTY(QVariantList facts READ factRows NOTIFY changed)
    Q_PROPERTY(bool showsChoices READ showsChoices NOTIFY changed)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(QString toggleAllTitle READ toggleAllTitle NOTIFY changed)
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(bool promptCopied READ promptCopied NOTIFY changed)
    Q_PROPERTY(QString copyPromptTitle READ copyPromptTitle NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(int savedCount READ savedCountValue NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString savingText READ savingText NOTIFY changed)
    Q_PROPERTY(QString importTitle READ importTitle NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)

public:
    static constexpr int factLimit = 200;
    static constexpr qsizetype pastedLimit = 100000;

    struct Services {
        CloudKitManager *store = nullptr; ///< none: CloudKitManager::shared()
        Pasteboard *pasteboard = nullptr; ///< none: the desktop's clipboard
        /// Opens a web page; unset: the desktop's browser.
        std::function<void(const QUrl &)> openURL;
    };

    [[nodiscard]] static QString importPrompt();
    [[nodiscard]] static QUrl chatGPTURL();
    [[nodiscard]] static QUrl claudeURL();

    explicit MemoryImportSheet(Services services, QObject *parent = nullptr);
    ~MemoryImportSheet() override;

    [[nodiscard]] QString pasted() const { return m_pasted; }
    /// Every change parses again; ignored while saving (the field is read-only then).
    void setPasted(const QString &pasted);
    [[nodiscard]] const MemoryImportLogic::Result &parsed() const { return m_parsed; }
    [[nodiscard]] const QSet<QString> &deselected() const { return m_deselected; }
    [[nodiscard]] QMap<QString, QString> existing() const { return m_existing; }
    /// The stored memories the paste is compared with; a different map parses again.
    void setExisting(const QMap<QString, QString> &memories);
    /// The listed facts without the unticked ones, in listed order.
    [[nodiscard]] QList<MemoryImportLogic::Fact> selectedFacts() const;
    [[nodiscard]] QVariantList factRows() const;
    /// The pasted text holds more than white space: the third step shows.
    [[nodiscard]] bool showsChoices() const;
    /// "%1 of %2 selected".
    [[nodiscard]] QString selectionText() const;
    /// "Select All" while something is unticked, else "Select None".
    [[nodiscard]] QString toggleAllTitle() const;
    /// The already-remembered and past-the-limit lines, each when its count is above 0.
    [[nodiscard]] QStringList notes() const;
    [[nodiscard]] bool promptCopied() const { return m_promptCopied; }
    [[nodiscard]] QString copyPromptTitle() const;
    [[nodiscard]] bool isSaving() const { return m_savedCount.has_value(); }
    [[nodiscard]] std::optional<int> savedCount() const { return m_savedCount; }
    [[nodiscard]] int savedCountValue() const { return m_savedCount.value_or(0); }
    [[nodiscard]] int selectedCount() const;
    /// "Saving %1 of %2…" while saving.
    [[nodiscard]] QString savingText() const;
    /// "Import N" with something ticked, else "Import".
    [[nodiscard]] QString importTitle() const;
    [[nodiscard]] bool canImport() const;

    /// Parses the first 100,000 characters of the paste against the stored memories.
    void reparse();
    /// The sheet came on screen: loads the stored memories, parsing again when they differ.
    Q_INVOKABLE void appear();
    QCoro::Task<void> loadExisting();
    Q_INVOKABLE void setSelected(const QString &key, bool selected);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void copyPrompt();
    Q_INVOKABLE void openChatGPT();
    Q_INVOKABLE void openClaude();
    Q_INVOKABLE void cancel();
    /// Import: starts `importSelected()`.
    Q_INVOKABLE void requestImport();
    /// Saves the ticked facts one after another with the source "imported", then finishes.
    QCoro::Task<void> importSelected();
    QCoro::Task<void> idle() const { return m_tasks.idle(); }

Q_SIGNALS:
    void changed();
    void finished(int count);

private:
    [[nodiscard]] CloudKitManager &store() const;
    void open(const QUrl &url) const;
    void finish(int count);

    Services m_services;
    QString m_pasted;
    MemoryImportLogic::Result m_parsed;
    QSet<QString> m_deselected;
    QSet<QString> m_seen;
    QMap<QString, QString> m_existing;
    bool m_promptCopied = false;
    std::optional<int> m_savedCount;
    bool m_finished = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};

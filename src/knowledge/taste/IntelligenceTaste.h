// The learned answer style while the app runs: one state on the main thread, read once from its
// sealed file, changed by the user's pins and by forgetting, written back after every change.
#pragma once

#include "knowledge/taste/IntelligenceTasteLogic.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>

#include <QCoroTask>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcTaste)

class SealedFile;

/// @brief The taste store. Main thread.
class IntelligenceTaste : public QObject {
    Q_OBJECT

public:
    /// A store over the sealed file at `path` (empty: nothing is read or written).
    explicit IntelligenceTaste(const QString &path, QObject *parent = nullptr);
    ~IntelligenceTaste() override;
    [[nodiscard]] static IntelligenceTaste &shared();
    [[nodiscard]] static QString fileName();
    /// "intelligenceTasteEnabled"; on unless stored as false.
    [[nodiscard]] static bool isEnabled();

    [[nodiscard]] const IntelligenceTasteLogic::State &state() const { return m_state; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    [[nodiscard]] int pendingSaves() const { return m_pendingSaves; }

    /// Reads the file once; a file that is neither this version nor the legacy form is set aside.
    QCoro::Task<void> load();
    /// The style text of a turn: the style block of the learned profile under the pins, then the
    /// in-chat sentence; none while off or when both are absent. Waits for the load.
    QCoro::Task<std::optional<QString>> turnText(IntelligenceTasteLogic::SessionOverride override_);
    /// Pins a dimension (none: removes the pin).
    void setPin(IntelligenceTasteLogic::Dimension dimension, std::optional<IntelligenceTasteLogic::Pin> pin);
    /// Drops what was learned from one conversation; raises the epoch when anything went.
    void forgetConversation(const QString &conversationID);
    /// Everything learned goes; pins and the notice flag go too, the epoch rises.
    void deleteAll();

Q_SIGNALS:
    void stateChanged();
    void loadedChanged();

private:
    void change(std::function<void(IntelligenceTasteLogic::State &)> change);
    void save();

    std::shared_ptr<SealedFile> m_file;
    IntelligenceTasteLogic::State m_state;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    QList<std::function<void(IntelligenceTasteLogic::State &)>> m_changesBeforeLoad;
    qint64 m_saveGeneration = 0;
    int m_pendingSaves = 0;
};

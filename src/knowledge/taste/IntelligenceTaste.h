// The learned answer style while the app runs: one state on the main thread, read once from its
// sealed file, changed by the user's pins and by forgetting, written back after every change.
#pragma once

#include "knowledge/taste/IntelligenceTasteLogic.h"

#include "models/ChatEntry.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>

#include <QCoroTask>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcTaste)

class KeyringWait;
class SealedFile;
class OnDeviceLanguageModel;

/// The blocked applications and domains of one workspace's privacy settings.
struct TasteSourceBlocklist {
    QStringList blockedApps;
    QStringList blockedDomains;
};

/// What a turn gives the model: the taste text and whether the one-time notice may show.
struct TasteTurn {
    std::optional<QString> text;
    bool announce = false;
};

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
    /// The turn's taste text: records the refine pick or the reaction the message makes, a taught
    /// term and the taught terms the message adopts (one save), then renders the style block and
    /// the in-chat sentence. Nothing while off or signed out.
    TasteTurn turnText(const QString &typed, const std::optional<QString> &previousAnswer,
        const std::optional<QString> &topicText, const QString &conversationID,
        std::optional<TasteFeedbackLogic::Kind> refineKind, IntelligenceTasteLogic::SessionOverride &override_);
    /// A reaction of a conversation that has not ended yet (not saved here).
    void recordReaction(const TasteFeedbackLogic::Event &event);
    /// Samples an ended conversation when it may be learned from, then runs the extraction when due.
    QCoro::Task<void> conversationEnded(QList<IntelligenceTasteLogic::EndedMessage> messages, QString conversationID,
        bool resumed, bool mailboxRead, std::optional<QString> sourceApp, std::optional<QString> sourceDomain);
    /// Reads the pending samples with a model, at most four batches; one run at a time.
    QCoro::Task<void> runExtraction(MemoryTime now);
    /// One batch through the runner: the reply's evidence, with one retry for an unreadable reply.
    QCoro::Task<std::optional<QList<IntelligenceTasteLogic::RawEvidence>>> extractBatch(
        QList<IntelligenceTasteLogic::Sample> batch, IntelligenceTasteLogic::Runner runner);
    /// Binds the state to the signed-in account; false when nobody is signed in. In a build without
    /// an account backend nobody can sign in, and the state belongs to this computer.
    bool ensureOwner();
    /// The owner of the state in a build without an account backend.
    static constexpr QStringView localOwnerID = u"local";
    /// Whether this build has an account backend (unset: it has, and only a signed-in user owns it).
    using AccountBackend = std::function<bool()>;
    void setAccountBackend(AccountBackend configured) { m_accountBackend = std::move(configured); }
    [[nodiscard]] static bool isSourceBlocked(const std::optional<QString> &app, const std::optional<QString> &domain,
        const QList<TasteSourceBlocklist> &workspaces);
    /// Withdraws every held sample whose source the lists now block (not saved here).
    void withdrawBlockedSamples(const QList<TasteSourceBlocklist> &workspaces, MemoryTime now);
    [[nodiscard]] bool shouldAnnounce() const;
    void markAnnounced();
    /// Everything learned goes; the owner, pins and notice flag stay.
    void resetLearned();
    void revertChange(const IntelligenceTasteLogic::Change &change);
    [[nodiscard]] QMap<IntelligenceTasteLogic::Dimension, IntelligenceTasteLogic::Value> effectiveDefaults() const;
    [[nodiscard]] bool isExtracting() const { return m_isExtracting; }

    /// The workspaces' blocked sources (default: none).
    using SourceBlocklists = std::function<QCoro::Task<QList<TasteSourceBlocklist>>()>;
    void setSourceBlocklists(SourceBlocklists lists) { m_blocklists = std::move(lists); }
    /// The on-device model, read at each run (null: none installed).
    using OnDeviceModel = std::function<OnDeviceLanguageModel *()>;
    void setOnDeviceModel(OnDeviceModel model) { m_onDevice = std::move(model); }
    void setClients(ChatClients clients) { m_clients = std::move(clients); }
    /// Pins a dimension (none: removes the pin).
    void setPin(IntelligenceTasteLogic::Dimension dimension, std::optional<IntelligenceTasteLogic::Pin> pin);
    /// Drops what was learned from one conversation; raises the epoch when a sample or reaction went.
    void forgetConversation(const QString &conversationID);
    /// Everything learned goes; owner, pins and the notice flag go too, the epoch rises; the file is removed.
    void deleteAll();
    /// Writes the published state.
    void save();

Q_SIGNALS:
    void stateChanged();
    void loadedChanged();

private:
    /// Applies a change now and again to the loaded state when the load has not ended; saves when asked.
    bool change(std::function<void(IntelligenceTasteLogic::State &)> change, bool andSave = true);
    void write(bool remove);
    QCoro::Task<QList<TasteSourceBlocklist>> blocklists();

    std::shared_ptr<SealedFile> m_file;
    KeyringWait *m_keyWait;
    IntelligenceTasteLogic::State m_state;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    /// Set while the keyring's change starts a new read.
    bool m_keyringChanged = false;
    QList<std::function<void(IntelligenceTasteLogic::State &)>> m_changesBeforeLoad;
    qint64 m_saveGeneration = 0;
    int m_pendingSaves = 0;
    bool m_isExtracting = false;
    SourceBlocklists m_blocklists;
    OnDeviceModel m_onDevice;
    AccountBackend m_accountBackend;
    std::optional<ChatClients> m_clients;
};

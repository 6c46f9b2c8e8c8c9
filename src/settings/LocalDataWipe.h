// Deleting everything the application keeps of the user's content, store by store, in one order.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

/// @brief The registered steps of "Delete all local data".
///
/// Each store of user content registers one step in its stage; run() awaits every step of every
/// stage in stage order (steps of one stage in registration order), whatever an earlier step
/// answered, and reports whether all of them reached everything (a step answers false when copies
/// remain somewhere it could not reach, such as conversations in an unreachable synced folder).
/// A step that throws counts as false and the run goes on. Main thread.
class LocalDataWipe {
public:
    /// The order in which stores are erased.
    enum class Stage {
        conversations,
        projects,
        documents,
        clipboard,
        todos,
        summaries,
        brain,
        memories,
        /// Every connected service is disconnected (its names, tools and token go).
        connections,
        /// What the stores leave on disk: every file of the data folders, and the settings.
        files,
        secrets,
    };

    using Step = std::function<QCoro::Task<bool>()>;

    LocalDataWipe() = default;
    LocalDataWipe(const LocalDataWipe &) = delete;
    LocalDataWipe &operator=(const LocalDataWipe &) = delete;

    /// The application's wipe with the steps of the stores this build has: the conversations (the
    /// local database and the synced copies), the action history, the learned answer style, the
    /// workspaces and the review inbox, the clipboard history, the attached documents, every
    /// account's to-do list, the conversation summaries, the second brain, the memories, every
    /// service connection, what is left in the data folders, the settings, and the keyring items
    /// (the device identifier stays). Other stores and the shell (the conversation on screen) add
    /// theirs. Afterwards the app starts as on a first run.
    [[nodiscard]] static LocalDataWipe &shared();

    void registerStep(Stage stage, QString name, Step step);
    /// A step that cannot miss anything (it answers true once it ran).
    void registerStep(Stage stage, QString name, std::function<void()> step);

    /// Every step's name in run order.
    [[nodiscard]] QStringList stepNames() const;

    /// Runs every step; true when every step reached everything.
    QCoro::Task<bool> run() const;

    /// Removes every file and folder inside each folder (the folders stay) but the names in
    /// `keep`; false when some entry could not be removed.
    static bool emptyFolders(const QStringList &folders, const QStringList &keep = {});
    /// The files the wipe leaves: the conversation database, open for the rest of the session
    /// (its conversations were deleted by their own step), with its side files, and the list of
    /// memories whose synced copies are still to delete (no content: their keys).
    [[nodiscard]] static QStringList keptFiles();

private:
    struct Entry {
        Stage stage;
        QString name;
        Step step;
    };
    std::vector<Entry> m_entries;
};

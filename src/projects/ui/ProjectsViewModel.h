// The projects screen's state and actions: the list, one project's detail with its drafts, its
// files and its conversations.
#pragma once

#include "base/async/RunningTasks.h"
#include "conversation/ChatSession.h"
#include "projects/Project.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ProjectStore;

/// @brief Backs ProjectsView. Changes go through the project store; only the name and instructions
/// drafts are the screen's own, and they are committed when the screen goes away (except after a
/// delete), so nothing typed is lost.
class ProjectsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Rows: { id, name, isActive, filesText, updatedAt }.
    Q_PROPERTY(QVariantList projects READ projects NOTIFY projectsChanged)
    /// The detail screen's project id; empty: the list (also for a project that left the store).
    Q_PROPERTY(QString selectedProjectID READ selectedProjectID NOTIFY selectionChanged)
    Q_PROPERTY(bool showsDetail READ showsDetail NOTIFY projectsChanged)
    Q_PROPERTY(bool selectedIsActive READ selectedIsActive NOTIFY projectsChanged)
    /// The selected project's files: { id, filename }.
    Q_PROPERTY(QVariantList files READ files NOTIFY projectsChanged)
    Q_PROPERTY(QString nameDraft READ nameDraft WRITE setNameDraft NOTIFY draftsChanged)
    Q_PROPERTY(QString instructionsDraft READ instructionsDraft WRITE setInstructionsDraft NOTIFY draftsChanged)
    Q_PROPERTY(bool isAddingFile READ isAddingFile NOTIFY importChanged)
    /// The last failed import's message; empty: no alert.
    Q_PROPERTY(QString fileError READ fileError NOTIFY importChanged)
    Q_PROPERTY(bool isFileDropTargeted READ isFileDropTargeted WRITE setDropTargeted NOTIFY importChanged)
    /// The selected project's chats: { id, title, startedAt, messagesText }.
    Q_PROPERTY(QVariantList conversations READ conversations NOTIFY chatsChanged)
    Q_PROPERTY(bool isLoadingChats READ isLoadingChats NOTIFY chatsChanged)
    Q_PROPERTY(QString deletingChatID READ deletingChatID NOTIFY chatsChanged)
    /// The panel's view model (hides the screen, opens conversations) and its view state (the file picker).
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY hostChanged)
    Q_PROPERTY(QObject *viewState READ viewState WRITE setViewState NOTIFY hostChanged)

public:
    /// What the screen needs outside the store.
    struct Services {
        std::function<QCoro::Task<QList<ChatSession>>(QString projectID, int limit)> projectSessions;
        std::function<QCoro::Task<void>(QString id)> deleteConversation;
        /// Reads, masks and cuts one document; throws with the sentence the alert shows.
        /// Stops (throwing CancelledError) once `stop` is stopped.
        std::function<ProjectFile(const QUrl &url, std::stop_token stop)> importDocument;
        /// Shows the file picker and calls back once per chosen file.
        std::function<void(std::function<void(const QUrl &)>)> pickFiles;
        std::function<void()> dismiss;
        /// Opens a stored conversation in the panel (its project is made active first).
        std::function<void(const ChatSession &)> openConversation;
        /// Runs after a project was made active by "Open Project" or "Done".
        std::function<void()> projectOpened;
    };

    explicit ProjectsViewModel(QObject *parent = nullptr);
    ProjectsViewModel(ProjectStore &store, Services services, QObject *parent = nullptr);
    ~ProjectsViewModel() override;

    static constexpr int chatLimit = 40;

    [[nodiscard]] QVariantList projects() const;
    [[nodiscard]] QString selectedProjectID() const;
    [[nodiscard]] bool showsDetail() const;
    [[nodiscard]] bool selectedIsActive() const;
    [[nodiscard]] QVariantList files() const;
    [[nodiscard]] QString nameDraft() const { return m_nameDraft; }
    void setNameDraft(const QString &text);
    [[nodiscard]] QString instructionsDraft() const { return m_instructionsDraft; }
    void setInstructionsDraft(const QString &text);
    [[nodiscard]] bool isAddingFile() const { return m_importsRunning > 0; }
    [[nodiscard]] QString fileError() const { return m_fileError; }
    [[nodiscard]] bool isFileDropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);
    [[nodiscard]] QVariantList conversations() const;
    [[nodiscard]] bool isLoadingChats() const { return m_loadingChats; }
    [[nodiscard]] QString deletingChatID() const { return m_deletingChatID; }
    [[nodiscard]] QObject *viewModel() const { return m_viewModel; }
    void setViewModel(QObject *model);
    [[nodiscard]] QObject *viewState() const { return m_viewState; }
    void setViewState(QObject *state);

    Q_INVOKABLE void createProject();
    Q_INVOKABLE void select(const QString &projectID);
    Q_INVOKABLE void commitName();
    Q_INVOKABLE void commitDrafts();
    Q_INVOKABLE void backToList();
    Q_INVOKABLE void deleteProject();
    Q_INVOKABLE void closeProject();
    Q_INVOKABLE void openProject();
    /// A turn is sent while the screen shows: the drafts are saved and the selected project is
    /// made active at once, as "Done" does, so the turn carries its instructions.
    Q_INVOKABLE void finishBeforeTurn();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void addFiles();
    /// Starts one import per file URL; false (the drop is refused) when there is none.
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void removeFile(const QString &fileID);
    /// Stops the files still being read (a PDF's reader is ended at once); none of them is added.
    Q_INVOKABLE void cancelImports();
    Q_INVOKABLE void clearFileError();
    Q_INVOKABLE void loadChats();
    Q_INVOKABLE void deleteChat(const QString &conversationID);
    Q_INVOKABLE void openConversation(const QString &conversationID);
    /// "5 min ago" and the like, against the current time.
    Q_INVOKABLE QString relativeTime(const QDateTime &date) const;

    /// Resumes once every import, chat load and deletion started so far has ended.
    [[nodiscard]] QCoro::Task<void> idle() const;
    /// A project file from a document: the extractor's text (five pages, 15,000 characters), masked.
    /// Throws with the sentence the alert shows.
    [[nodiscard]] static ProjectFile readDocument(const QUrl &url, std::stop_token stop = {});
    /// "1 file", else the count and " files".
    [[nodiscard]] static QString filesText(qsizetype count);

Q_SIGNALS:
    void projectsChanged();
    void selectionChanged();
    void draftsChanged();
    void importChanged();
    void chatsChanged();
    void hostChanged();

private:
    void useHostServices();
    void startImport(const QUrl &url, const QUuid &projectID);
    QCoro::Task<void> importFile(QUrl url, QUuid projectID, std::stop_token stop);
    QCoro::Task<void> fetchChats(QUuid projectID, quint64 generation);
    QCoro::Task<void> removeChat(QString conversationID);
    [[nodiscard]] std::optional<QUuid> selectedID() const;

    ProjectStore &m_store;
    /// Whether m_store still lives when the screen goes (an owner may destroy it first).
    QPointer<ProjectStore> m_storeAlive;
    Services m_services;
    bool m_usesHost = false;
    QPointer<QObject> m_viewModel;
    QPointer<QObject> m_viewState;
    std::optional<QUuid> m_selected;
    QString m_nameDraft;
    QString m_instructionsDraft;
    bool m_discardDrafts = false;
    int m_importsRunning = 0;
    RunningTasks m_imports;
    QString m_fileError;
    bool m_dropTargeted = false;
    QList<ChatSession> m_conversations;
    bool m_loadingChats = false;
    quint64 m_chatGeneration = 0;
    QString m_deletingChatID;
    RunningTasks m_tasks;
};

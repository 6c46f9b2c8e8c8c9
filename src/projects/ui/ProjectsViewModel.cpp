/*
 * Backs the projects screen: it turns the store's projects into rows, keeps the drafts of the
 * selected project, and runs file imports and chat loads. Typed text stays in the drafts until
 * commitDrafts writes the differences to the store; going back, opening, closing or dismissing
 * commits first, while a delete discards. Actions on the host and on conversations go through the
 * m_services functions, which a caller can supply instead of the app's own. Work that ends later
 * checks that the view model still exists, and chat loads also compare a generation number.
 */
#include "projects/ui/ProjectsViewModel.h"

#include "account/PrivacyRedactor.h"
#include "context/documents/DocumentExtractor.h"
#include "conversation/ConversationStore.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "conversation/SpotlightViewModel.h"
#include "base/json/JsonCoding.h"
#include "projects/ui/ProjectsScreenHost.h"
#include "projects/ProjectStore.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QTimer>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace {

using ProjectDocumentRead = std::pair<std::optional<ProjectFile>, QString>;

/// Reads on a pooled thread; the failure's sentence comes back as text. Not a coroutine, so the
/// worker's copies of the function and the address are its own.
QFuture<ProjectDocumentRead> startReadingProjectDocument(
    std::function<ProjectFile(const QUrl &, std::stop_token)> read, QUrl url, std::stop_token stop)
{
    // A std::exception becomes text here, so the awaiting import receives a pair: either a file
    // and an empty sentence, or no file and the sentence.
    return QtConcurrent::run([read = std::move(read), url = std::move(url), stop]() -> ProjectDocumentRead {
        try {
            return { read(url, stop), QString() };
        } catch (const std::exception &error) {
            return { std::nullopt, QString::fromUtf8(error.what()) };
        }
    });
}

} // namespace

ProjectFile ProjectsViewModel::readDocument(const QUrl &url, std::stop_token stop)
{
    // Called on a pooled thread through importDocument, so it touches no member. The text is
    // redacted before it enters a ProjectFile, and each read makes a new id, so importing one
    // document twice gives two files.
    const AttachedDocument document = DocumentExtractor::projectAttachment(url, std::move(stop));
    return ProjectFile { QUuid::createUuid(), document.filename, PrivacyRedactor::redact(document.text),
        QDateTime::currentDateTimeUtc() };
}

ProjectsViewModel::ProjectsViewModel(QObject *parent)
    : ProjectsViewModel(ProjectStore::shared(), Services {}, parent)
{
    // The delegated constructor runs first with empty services; they are filled in here because
    // their functions need this object.
    m_usesHost = true;
    useHostServices();
}

ProjectsViewModel::ProjectsViewModel(ProjectStore &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_storeAlive(&store)
    , m_services(std::move(services))
{
    // Both signals lead to projectsChanged, because the rows hold the project data and also mark
    // the active one.
    connect(&m_store, &ProjectStore::projectsChanged, this, &ProjectsViewModel::projectsChanged);
    connect(&m_store, &ProjectStore::activeProjectIDChanged, this, &ProjectsViewModel::projectsChanged);
}

// Committing goes through the m_store reference, so it is done only while m_storeAlive shows that
// the store still exists.
ProjectsViewModel::~ProjectsViewModel()
{
    // The screen going away by any road keeps what was typed; a delete has discarded it.
    if (!m_discardDrafts && m_storeAlive)
        commitDrafts();
}

void ProjectsViewModel::useHostServices()
{
    m_services.projectSessions = [](QString projectID, int limit) {
        return SQLiteConversationDatabase::shared().projectSessions(std::move(projectID), limit);
    };
    m_services.deleteConversation = [](QString id) { return ConversationStore::shared().remove(std::move(id)); };
    m_services.importDocument = &ProjectsViewModel::readDocument;
    // The functions may be called after this object is gone, hence the QPointer. They look up the
    // view model and view state when called, so the setters may come later than this.
    QPointer<ProjectsViewModel> self(this);
    m_services.pickFiles = [self](std::function<void(const QUrl &)> onFile) {
        // ProjectsScreenHost is not a QObject, so qobject_cast cannot find it. An unset state, or
        // one of another class, gives null and the request is ignored.
        if (auto *host = self ? dynamic_cast<ProjectsScreenHost *>(self->m_viewState.data()) : nullptr)
            host->pickProjectFiles(std::move(onFile));
    };
    m_services.dismiss = [self] {
        // Set by name, so this needs no particular class for the view model.
        if (self && self->m_viewModel)
            self->m_viewModel->setProperty("showingProjects", false);
    };
    m_services.openConversation = [self](const ChatSession &session) {
        if (auto *model = self ? qobject_cast<SpotlightViewModel *>(self->m_viewModel) : nullptr)
            model->loadSession(session);
    };
    m_services.projectOpened = [self] {
        if (!self)
            return;
        if (self->m_viewModel)
            self->m_viewModel->setProperty("showingProjects", false);
        if (auto *host = dynamic_cast<ProjectsScreenHost *>(self->m_viewState.data()))
            host->refocusAfterProjectOpened();
    };
}

void ProjectsViewModel::setViewModel(QObject *model)
{
    if (m_viewModel == model)
        return;
    m_viewModel = model;
    Q_EMIT hostChanged();
}

void ProjectsViewModel::setViewState(QObject *state)
{
    if (m_viewState == state)
        return;
    m_viewState = state;
    Q_EMIT hostChanged();
}

// --- What the screen shows -------------------------------------------------------------------

QString ProjectsViewModel::filesText(qsizetype count)
{
    // Zero takes the plural: "0 files", "1 file", "2 files".
    return count == 1 ? u"1 file"_s : QString::number(count) + u" files"_s;
}

QVariantList ProjectsViewModel::projects() const
{
    QVariantList rows;
    // When no project is active, this empty optional equals no id, so every row gets isActive
    // false.
    const std::optional<QUuid> active = m_store.activeProjectID();
    for (const Project &project : m_store.projects()) {
        rows.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(project.id) }, { u"name"_s, project.name },
            { u"isActive"_s, active == project.id }, { u"filesText"_s, filesText(project.files.size()) },
            { u"updatedAt"_s, project.updatedAt } });
    }
    return rows;
}

std::optional<QUuid> ProjectsViewModel::selectedID() const
{
    // A selection whose project has left the store counts as none. Callers rely on this when they
    // dereference m_store.project(*id) without a test.
    return m_selected && m_store.project(*m_selected) ? m_selected : std::nullopt;
}

QString ProjectsViewModel::selectedProjectID() const
{
    const std::optional<QUuid> id = selectedID();
    return id ? JsonCoding::uuidText(*id) : QString();
}

bool ProjectsViewModel::showsDetail() const
{
    return selectedID().has_value();
}

bool ProjectsViewModel::selectedIsActive() const
{
    const std::optional<QUuid> id = selectedID();
    return id && m_store.activeProjectID() == id;
}

QVariantList ProjectsViewModel::files() const
{
    QVariantList rows;
    const std::optional<QUuid> id = selectedID();
    if (!id)
        return rows;
    const std::optional<Project> project = m_store.project(*id);
    for (const ProjectFile &file : project->files)
        rows.append(QVariantMap { { u"id"_s, JsonCoding::uuidText(file.id) }, { u"filename"_s, file.filename } });
    return rows;
}

QVariantList ProjectsViewModel::conversations() const
{
    QVariantList rows;
    for (const ChatSession &session : m_conversations) {
        rows.append(QVariantMap { { u"id"_s, session.id }, { u"title"_s, session.title },
            { u"startedAt"_s, session.startedAt },
            { u"messagesText"_s, u"%1 messages"_s.arg(session.messageCount) } });
    }
    return rows;
}

QString ProjectsViewModel::relativeTime(const QDateTime &date) const
{
    // A date in the future, as from another device's clock, counts as zero seconds ago.
    const qint64 seconds = std::max<qint64>(0, date.secsTo(QDateTime::currentDateTimeUtc()));
    if (seconds < 60)
        return u"just now"_s;
    // Divisions round down: 125 seconds give "2 min ago" and 7300 seconds give "2 hr ago".
    if (seconds < 3600)
        return u"%1 min ago"_s.arg(seconds / 60);
    if (seconds < 86400)
        return u"%1 hr ago"_s.arg(seconds / 3600);
    // Days are spans of 24 hours, not calendar days: 30 hours ago reads "yesterday", and 50 hours
    // ago "2 days ago".
    const qint64 days = seconds / 86400;
    return days == 1 ? u"yesterday"_s : u"%1 days ago"_s.arg(days);
}

void ProjectsViewModel::setNameDraft(const QString &text)
{
    if (m_nameDraft == text)
        return;
    m_nameDraft = text;
    Q_EMIT draftsChanged();
}

void ProjectsViewModel::setInstructionsDraft(const QString &text)
{
    if (m_instructionsDraft == text)
        return;
    m_instructionsDraft = text;
    Q_EMIT draftsChanged();
}

void ProjectsViewModel::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    Q_EMIT importChanged();
}

// --- The list and the detail -----------------------------------------------------------------

void ProjectsViewModel::createProject()
{
    const Project project = m_store.create(u"Untitled Project"_s);
    m_nameDraft = project.name;
    m_instructionsDraft = project.instructions;
    // The store's own signals went out during create, before this was set, so projectsChanged is
    // sent again below.
    m_selected = project.id;
    // An earlier delete may have set this; left true, the destructor would drop what is typed into
    // the new project.
    m_discardDrafts = false;
    Q_EMIT draftsChanged();
    Q_EMIT selectionChanged();
    Q_EMIT projectsChanged();
    loadChats();
}

void ProjectsViewModel::select(const QString &projectID)
{
    const std::optional<QUuid> id = JsonCoding::uuidFromText(projectID);
    const std::optional<Project> project = id ? m_store.project(*id) : std::nullopt;
    // An unreadable or unknown id leaves the selection and the drafts untouched.
    if (!project)
        return;
    // Drafts and selection are all set before the first signal, so no slot sees one project's id
    // with another's text.
    m_nameDraft = project->name;
    m_instructionsDraft = project->instructions;
    m_selected = project->id;
    m_discardDrafts = false;
    Q_EMIT draftsChanged();
    Q_EMIT selectionChanged();
    Q_EMIT projectsChanged();
    loadChats();
}

void ProjectsViewModel::commitName()
{
    const std::optional<QUuid> id = selectedID();
    if (!id)
        return;
    const QString name = m_nameDraft.trimmed();
    // A blank draft keeps the stored name. An unchanged one is skipped because rename would move
    // the updated time and start an upload.
    if (!name.isEmpty() && name != m_store.project(*id)->name)
        m_store.rename(*id, name);
}

void ProjectsViewModel::commitDrafts()
{
    const std::optional<QUuid> id = selectedID();
    if (!id)
        return;
    commitName();
    // Compared exactly as typed, without trimming, and read afresh from the store. When both
    // drafts differ, the store gets two separate changes.
    if (m_instructionsDraft != m_store.project(*id)->instructions)
        m_store.updateInstructions(*id, m_instructionsDraft);
}

void ProjectsViewModel::backToList()
{
    // Must come before the reset, since commitDrafts finds its project through the selection.
    commitDrafts();
    m_selected.reset();
    m_conversations.clear();
    Q_EMIT selectionChanged();
    Q_EMIT projectsChanged();
    Q_EMIT chatsChanged();
}

void ProjectsViewModel::deleteProject()
{
    // Taken before the reset, which would otherwise lose the id to remove.
    const std::optional<QUuid> id = selectedID();
    m_selected.reset();
    // Set before the signals, so that the drafts of the deleted project are not written when the
    // screen goes away.
    m_discardDrafts = true;
    Q_EMIT selectionChanged();
    if (id)
        m_store.remove(*id);
    Q_EMIT projectsChanged();
}

void ProjectsViewModel::closeProject()
{
    commitDrafts();
    // Only the active project is cleared; the detail stays on the selected one.
    m_store.setActiveProjectID(std::nullopt);
}

void ProjectsViewModel::openProject()
{
    const std::optional<QUuid> id = selectedID();
    if (!id)
        return;
    commitDrafts();
    // The host acts on the next turn of the event loop, after the drafts are saved.
    QTimer::singleShot(0, this, [this, id] {
        // The id was captured at the call, so a selection changed since does not matter. With
        // `this` as the timer's context, the call is dropped if the view model goes first.
        m_store.setActiveProjectID(id);
        if (m_services.projectOpened)
            m_services.projectOpened();
    });
}

void ProjectsViewModel::finishBeforeTurn()
{
    const std::optional<QUuid> id = selectedID();
    if (!id)
        return;
    // Saved and activated at once, not on a later turn of the event loop as in openProject, so the
    // store is up to date when this returns.
    commitDrafts();
    m_store.setActiveProjectID(id);
}

void ProjectsViewModel::dismiss()
{
    commitDrafts();
    if (m_services.dismiss)
        m_services.dismiss();
}

// --- Files -----------------------------------------------------------------------------------

void ProjectsViewModel::addFiles()
{
    const std::optional<QUuid> id = selectedID();
    // No picker opens while an import is still running.
    if (!id || isAddingFile() || !m_services.pickFiles)
        return;
    QPointer<ProjectsViewModel> self(this);
    // The project is fixed when the picker opens, so files chosen later go to it even if another
    // is selected by then.
    m_services.pickFiles([self, projectID = *id](const QUrl &url) {
        if (self)
            self->startImport(url, projectID);
    });
}

bool ProjectsViewModel::handleDrop(const QList<QUrl> &urls)
{
    const std::optional<QUuid> id = selectedID();
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        // Other addresses are skipped: a drop of one web link and two local files imports the two.
        if (url.isLocalFile())
            files.append(url);
    }
    // False tells the caller that nothing was taken. Unlike addFiles, a drop is accepted while
    // other imports run.
    if (!id || files.isEmpty())
        return false;
    for (const QUrl &url : std::as_const(files))
        startImport(url, *id);
    return true;
}

void ProjectsViewModel::startImport(const QUrl &url, const QUuid &projectID)
{
    // Counted before the task starts, because importFile counts down when it ends. A new import
    // also clears the last error.
    ++m_importsRunning;
    m_fileError.clear();
    Q_EMIT importChanged();
    m_imports.track(TaskHandle::start(
        [this, url, projectID](std::stop_token stop) { return importFile(url, projectID, std::move(stop)); }));
}

QCoro::Task<void> ProjectsViewModel::idle() const
{
    auto tasks = m_tasks.idle();
    co_await tasks;
    auto imports = m_imports.idle();
    co_await imports;
}

void ProjectsViewModel::cancelImports()
{
    if (m_importsRunning == 0)
        return;
    m_imports.cancelAll();
    // Set to zero here because a cancelled import returns before its own decrement. With three
    // running, the count goes from 3 to 0 and stays there as each of them ends.
    m_importsRunning = 0;
    Q_EMIT importChanged();
}

QCoro::Task<void> ProjectsViewModel::importFile(QUrl url, QUuid projectID, std::stop_token stop)
{
    QPointer<ProjectsViewModel> self(this);
    const ProjectDocumentRead outcome = co_await startReadingProjectDocument(m_services.importDocument, url, stop);
    const std::optional<ProjectFile> &file = outcome.first;
    const QString &failure = outcome.second;
    // After a stop the count has already been reset, so leaving here without the decrement keeps
    // it right.
    if (!self || stop.stop_requested())
        co_return;
    // The project may have been deleted during the read; the file is then dropped without an
    // error.
    if (file && m_store.project(projectID))
        m_store.addFile(*file, projectID);
    // With several imports, the failure that ends last is the one shown; a success does not clear
    // it.
    if (!failure.isEmpty())
        m_fileError = failure;
    --m_importsRunning;
    Q_EMIT importChanged();
}

void ProjectsViewModel::removeFile(const QString &fileID)
{
    const std::optional<QUuid> id = selectedID();
    // The id arrives as text from a row of files(); text that is no id changes nothing.
    const std::optional<QUuid> file = JsonCoding::uuidFromText(fileID);
    if (id && file)
        m_store.removeFile(*file, *id);
}

void ProjectsViewModel::clearFileError()
{
    if (m_fileError.isEmpty())
        return;
    m_fileError.clear();
    Q_EMIT importChanged();
}

// --- Chats -----------------------------------------------------------------------------------

void ProjectsViewModel::loadChats()
{
    const std::optional<QUuid> id = selectedID();
    // Raised even when there is nothing to load, so that an answer still on its way for an earlier
    // project is ignored.
    const quint64 generation = ++m_chatGeneration;
    if (!id || !m_services.projectSessions) {
        m_conversations.clear();
        m_loadingChats = false;
        Q_EMIT chatsChanged();
        return;
    }
    m_loadingChats = true;
    Q_EMIT chatsChanged();
    m_tasks.track(
        TaskHandle::start([this, id = *id, generation](std::stop_token) { return fetchChats(id, generation); }));
}

QCoro::Task<void> ProjectsViewModel::fetchChats(QUuid projectID, quint64 generation)
{
    QPointer<ProjectsViewModel> self(this);
    QList<ChatSession> sessions = co_await m_services.projectSessions(JsonCoding::uuidText(projectID), chatLimit);
    // If load 4 for one project is overtaken by load 5 for another, the answer to 4 is dropped
    // whenever it arrives. The loading flag is left alone, since it belongs to load 5.
    if (!self || generation != m_chatGeneration)
        co_return;
    m_conversations = std::move(sessions);
    m_loadingChats = false;
    Q_EMIT chatsChanged();
}

void ProjectsViewModel::deleteChat(const QString &conversationID)
{
    if (!m_services.deleteConversation)
        return;
    // Names the row being deleted until removeChat clears it.
    m_deletingChatID = conversationID;
    Q_EMIT chatsChanged();
    m_tasks.track(TaskHandle::start([this, conversationID](std::stop_token) { return removeChat(conversationID); }));
}

QCoro::Task<void> ProjectsViewModel::removeChat(QString conversationID)
{
    QPointer<ProjectsViewModel> self(this);
    // Failure is kept in a flag so that both outcomes share the cleanup below.
    bool removed = true;
    try {
        co_await m_services.deleteConversation(conversationID);
    } catch (const std::exception &) {
        // The row stays; the store has logged what went wrong.
        removed = false;
    }
    if (!self)
        co_return;
    // Only the row is taken out, with no new query. If the list was reloaded meanwhile and lacks
    // the id, nothing happens.
    if (removed)
        m_conversations.removeIf([&conversationID](const ChatSession &s) { return s.id == conversationID; });
    // Cleared after a failure too, or the row would stay marked as being deleted.
    m_deletingChatID.clear();
    Q_EMIT chatsChanged();
}

void ProjectsViewModel::openConversation(const QString &conversationID)
{
    const auto found = std::find_if(m_conversations.cbegin(), m_conversations.cend(),
        [&conversationID](const ChatSession &s) { return s.id == conversationID; });
    if (found == m_conversations.cend())
        return;
    // Copied because the list may be replaced before the timer fires, which would leave `found`
    // dangling.
    const ChatSession session = *found;
    commitDrafts();
    QTimer::singleShot(0, this, [this, session] {
        const std::optional<QUuid> project
            = session.projectID ? JsonCoding::uuidFromText(*session.projectID) : std::nullopt;
        // Activated before the conversation opens, so the host finds the right project. A session
        // without a project, or with a deleted one, leaves the active project as it is.
        if (project && m_store.project(*project))
            m_store.setActiveProjectID(project);
        if (m_services.openConversation)
            m_services.openConversation(session);
    });
}

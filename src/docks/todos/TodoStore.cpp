/*
 * Keeps one account's to-do list in memory and mirrors it to a sealed file. Edits to single notes
 * change the list in place and then go through commit, which sorts, signals and saves. The bound
 * account decides which stored list is loaded; without one the list is empty and nothing is saved.
 * Sign-in changes rebind it. While the file waits for its key, edits stay in memory, and
 * reloadWithKey later merges them with the stored list.
 */
#include "docks/todos/TodoStore.h"

#include "docks/todos/TodoFile.h"
#include "docks/todos/TodoLogic.h"

#include "account/KeyringWait.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTodos, "tamsorvell.pravel.Todos")

namespace {

// Becomes null by itself when the store is destroyed, so shared() cannot hand out a dangling
// reference.
QPointer<TodoStore> g_shared;

} // namespace

const QString TodoStore::signedOutText
    = u"Sign in to Quorvel to keep to-dos \u2014 your list is saved with your account."_s;
const QString TodoStore::missingNoteText = u"That note no longer exists."_s;

TodoStore::TodoStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_file(m_services.file ? m_services.file : TodoFile::application())
    , m_keyWait(new KeyringWait({ [this] { reloadWithKey(); }, [this] { save(); }, u"to-dos"_s }, this))
{
    // Every write answers for the values as they stand, the list among them.
    connect(
        m_file.get(), &TodoFile::written, this, [this](SealedFile::SaveResult result) { m_keyWait->noteSave(result); });
    // While the key is missing the lists in the settings stay where they are; reloadWithKey moves
    // them once the file can be read.
    const bool waits = m_file->load() == TodoFile::Read::waitingForKey;
    m_keyWait->noteLoad(waits ? SealedFile::LoadResult::waitingForKey : SealedFile::LoadResult::loaded);
    if (!waits)
        moveFromSettings();
    // Binds the stored session's account at once, so its list is there before sign-in is
    // confirmed. The queued step below takes it back if the account is not authenticated by then.
    bind(readAccount());
    if (AuthManager *auth = m_services.auth) {
        connect(auth, &AuthManager::isAuthenticatedChanged, this, [this, auth] { followSignIn(auth->isAuthenticated()); });
        // The flag as it stands arrives first, on the next pass of the event loop; a stored session
        // the account has not accepted (yet) leaves the list empty until it does.
        QTimer::singleShot(0, this, [this, auth = QPointer<AuthManager>(auth)] {
            // Records the state without rebinding, as the list is bound already. If the flag
            // stayed false, a later sign-out would look like no change to followSignIn and the
            // list would remain bound.
            if (auth && !m_signedIn)
                m_signedIn = auth->isAuthenticated();
            if (auth && !auth->isAuthenticated() && auth->isBackendConfigured())
                bind(std::nullopt);
        });
    }
}

TodoStore::~TodoStore() = default;

TodoStore &TodoStore::shared()
{
    if (!g_shared) {
        Services services;
        services.auth = &AuthManager::shared();
        // The application object is the parent and deletes the store.
        g_shared = new TodoStore(std::move(services), QCoreApplication::instance());
    }
    return *g_shared;
}

void TodoStore::setShared(TodoStore *store)
{
    // Swaps the pointer only: the store it replaces is not deleted, and the new one keeps its
    // owner.
    g_shared = store;
}

void TodoStore::setNotes(QList<TodoItem> notes)
{
    // Neither sorts nor saves; the notes reach the file with the next commit.
    m_notes = std::move(notes);
    Q_EMIT notesChanged();
}

int TodoStore::openNotes() const
{
    return int(std::count_if(m_notes.cbegin(), m_notes.cend(), [](const TodoItem &note) { return !note.isDone; }));
}

QDateTime TodoStore::now() const
{
    return (m_services.clock ? *m_services.clock : systemClock()).wallNow();
}

TodoStore::Write TodoStore::add(const QString &text, int colorIndex, const std::optional<QDateTime> &due,
    bool dueHasTime, const std::optional<QString> &source)
{
    // Checked before the text, so a signed-out user is told to sign in even when the note itself
    // would be refused.
    if (!m_accountID)
        return { std::nullopt, signedOutText };
    if (std::optional<QString> refusal = TodoLogic::validate(text, m_notes.size(), true))
        return { std::nullopt, *std::move(refusal) };
    TodoItem note;
    note.id = QUuid::createUuid();
    note.text = TodoLogic::normalizedText(text);
    note.colorIndex = colorIndex;
    note.createdAt = now().toUTC();
    note.updatedAt = note.createdAt;
    note.dueAt = due;
    // Keeps the flag false whenever there is no due date.
    note.dueHasTime = due && dueHasTime;
    // A link that is refused is dropped without failing the note.
    note.sourceURL = TodoLogic::sourceURL(source);
    m_notes.append(note);
    commit();
    // Returns the local copy, since commit has sorted the list and the new note may no longer be
    // the last entry.
    return { note, QString() };
}

std::optional<QString> TodoStore::updateText(const QUuid &id, const QString &text)
{
    TodoItem *note = find(id);
    if (!note)
        return missingNoteText;
    // Passing false lifts the list limit, so a note in a full list can still be edited.
    if (std::optional<QString> refusal = TodoLogic::validate(text, m_notes.size(), false))
        return refusal;
    note->text = TodoLogic::normalizedText(text);
    note->updatedAt = now().toUTC();
    commit();
    return std::nullopt;
}

void TodoStore::setColor(const QUuid &id, int colorIndex)
{
    TodoItem *note = find(id);
    if (!note)
        return;
    note->colorIndex = colorIndex;
    note->updatedAt = now().toUTC();
    commit();
}

void TodoStore::setDue(const QUuid &id, const std::optional<QDateTime> &due, bool hasTime)
{
    TodoItem *note = find(id);
    if (!note)
        return;
    note->dueAt = due;
    note->dueHasTime = due && hasTime;
    note->updatedAt = now().toUTC();
    commit();
}

void TodoStore::toggle(const QUuid &id)
{
    TodoItem *note = find(id);
    if (!note)
        return;
    // One reading of the clock serves both fields, so completedAt equals updatedAt on a note just
    // finished. Reopening a note clears completedAt.
    const QDateTime stamp = now().toUTC();
    note->isDone = !note->isDone;
    note->completedAt = note->isDone ? std::optional<QDateTime>(stamp) : std::nullopt;
    note->updatedAt = stamp;
    commit();
}

void TodoStore::remove(const QUuid &id)
{
    m_notes.removeIf([&id](const TodoItem &note) { return note.id == id; });
    commit();
}

void TodoStore::clearFinished()
{
    m_notes.removeIf([](const TodoItem &note) { return note.isDone; });
    commit();
}

void TodoStore::wipe()
{
    m_notes.clear();
    // Signals directly instead of calling commit, which would save an empty list for the account.
    // The account stays bound, so a note added later starts a new list.
    Q_EMIT notesChanged();
    const QString listPrefix = SettingsKeys::quorvelTodoNotes + u':';
    QStringList lists;
    // Goes by name rather than by the bound account: the bare key and every name that begins with
    // it and a colon are removed.
    for (const QString &name : m_file->names()) {
        if (name == SettingsKeys::quorvelTodoNotes || name.startsWith(listPrefix))
            lists.append(name);
    }
    (void)m_file->remove(lists);
    // Lists an older version left in the settings file.
    Settings &stored = settings();
    stored.remove(SettingsKeys::quorvelTodoNotes);
    const QString prefix = SettingsKeys::quorvelTodoNotes + u':';
    for (const QString &name : stored.names()) {
        if (name.startsWith(prefix))
            stored.remove(name);
    }
}

// Open notes come first, those with a due date ahead of those without, the earliest due leading;
// ties fall to the newest created. Finished notes follow, latest completion first. It must stay a
// strict ordering, false for equal notes, because std::stable_sort relies on that.
bool TodoStore::comesBefore(const TodoItem &a, const TodoItem &b)
{
    if (a.isDone != b.isDone)
        return !a.isDone;
    if (a.isDone) {
        // A finished note without a completion time is ranked by its last change.
        const QDateTime first = a.completedAt.value_or(a.updatedAt);
        const QDateTime second = b.completedAt.value_or(b.updatedAt);
        return first > second;
    }
    if (a.dueAt.has_value() != b.dueAt.has_value())
        return a.dueAt.has_value();
    if (a.dueAt && *a.dueAt != *b.dueAt)
        return *a.dueAt < *b.dueAt;
    // Of two notes due at the same instant, the one with a set time goes first.
    if (a.dueAt && a.dueHasTime != b.dueHasTime)
        return a.dueHasTime;
    return a.createdAt > b.createdAt;
}

QString TodoStore::key(const QString &accountID)
{
    return Settings::perAccountKey(SettingsKeys::quorvelTodoNotes, accountID);
}

void TodoStore::bind(const std::optional<QString> &accountID)
{
    // Binding the same account again must not reload, as that would replace the notes in memory
    // with the stored copy.
    if (accountID == m_accountID)
        return;
    m_accountID = accountID;
    load();
}

void TodoStore::followSignIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    // Signing out unbinds and thereby empties the list, except without an account backend, where
    // readAccount still supplies an account.
    bind(signedIn || (m_services.auth && !m_services.auth->isBackendConfigured()) ? readAccount() : std::nullopt);
}

void TodoStore::load()
{
    if (!m_accountID) {
        // Clears memory only; the stored list stays in the file for the next sign-in.
        m_notes.clear();
        Q_EMIT notesChanged();
        return;
    }
    const QString name = key(*m_accountID);
    std::optional<QByteArray> value;
    // The account's own list wins. The shared one is adopted only when there is none, and its old
    // name is removed in the same call so that a second account does not adopt it too.
    if (m_file->contains(name)) {
        value = m_file->value(name);
    } else if (m_file->contains(SettingsKeys::quorvelTodoNotes)) {
        // The list from before lists were kept per account becomes this account's.
        value = m_file->value(SettingsKeys::quorvelTodoNotes);
        (void)m_file->setValues({ { name, *value } }, { SettingsKeys::quorvelTodoNotes });
    }
    QList<TodoItem> notes;
    if (value) {
        TodoItemCoding::Decoded decoded = TodoItemCoding::decode(*value, now());
        if (decoded.damaged) {
            qCWarning(lcTodos, "A stored to-do list did not read wholly: %lld notes kept, the value set aside.",
                static_cast<long long>(decoded.items.size()));
            // Must happen before the next save, which writes just the notes that could be read
            // under this name.
            setAside(name, *value);
        }
        notes = std::move(decoded.items);
    }
    for (TodoItem &note : notes)
        note.text = TodoLogic::normalizedText(note.text);
    std::stable_sort(notes.begin(), notes.end(), &TodoStore::comesBefore);
    // Loading does not write back: the normalised texts and the new order reach the file with the
    // next commit.
    m_notes = std::move(notes);
    Q_EMIT notesChanged();
}

void TodoStore::setAside(const QString &key, const QByteArray &value)
{
    // An earlier unreadable value keeps its place: a later one takes the next free number.
    QString aside = key + u":unreadable"_s;
    // Also stops at a slot that already holds the same bytes, so loading one damaged value
    // repeatedly does not pile up copies. A different second value goes to ":unreadable-2", a
    // third to ":unreadable-3".
    for (int n = 2; m_file->contains(aside) && m_file->value(aside) != value; ++n)
        aside = key + u":unreadable-"_s + QString::number(n);
    (void)m_file->setValue(aside, value);
}

// The closure handed to the file owns a copy of the notes, so later edits cannot change what the
// worker encodes. The account's key is likewise fixed at the time of the call.
void TodoStore::save()
{
    if (!m_accountID)
        return;
    if (m_file->waitsForKey()) {
        // Kept in memory until the file the key will open has been read.
        m_keyWait->noteHeldBack();
        return;
    }
    // Encoded, sealed and written on the file's worker; what it answers comes back as
    // TodoFile::written.
    (void)m_file->setValueMade(key(*m_accountID), [notes = m_notes] { return TodoItemCoding::encode(notes); });
}

void TodoStore::moveFromSettings()
{
    Settings &stored = settings();
    const QString listPrefix = SettingsKeys::quorvelTodoNotes + u':';
    QMap<QString, QByteArray> moved;
    QStringList names;
    for (const QString &name : stored.names()) {
        if (name != SettingsKeys::quorvelTodoNotes && !name.startsWith(listPrefix))
            continue;
        // Collects every matching name, while `moved` takes just the values the file lacks. With
        // lists A and B in the settings and A already in the file, B alone is written and both
        // names are then removed.
        names.append(name);
        const std::optional<QByteArray> value = Settings::convert<QByteArray>(stored.storedValue(name));
        // What the file holds already is newer than what an older version left behind.
        if (value && !m_file->contains(name))
            moved.insert(name, *value);
    }
    if (names.isEmpty())
        return;
    // Written before the settings let go of them.
    if (!moved.isEmpty() && m_file->writeNow(moved) != SealedFile::SaveResult::saved)
        return; // moved at a later start, once the file takes them
    for (const QString &name : std::as_const(names))
        stored.remove(name);
    stored.sync();
    qCInfo(lcTodos, "Moved %lld stored to-do lists into their sealed file.", static_cast<long long>(names.size()));
}

void TodoStore::reloadWithKey()
{
    // The file is read again only while it still waits, and a read that finds the key still
    // missing changes nothing.
    if (!m_file->waitsForKey() || m_file->load() == TodoFile::Read::waitingForKey)
        return;
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    // Comes before load() so that a list just moved out of the settings is found there.
    moveFromSettings();
    // What was changed meanwhile wins over the stored copy of the same note.
    const QList<TodoItem> meanwhile = m_notes;
    load();
    if (meanwhile.isEmpty())
        return;
    // With an edited A and a new C in memory and A and B in the file, the result is the edited A,
    // B and C.
    for (const TodoItem &note : meanwhile) {
        if (TodoItem *stored = find(note.id))
            *stored = note;
        else
            m_notes.append(note);
    }
    commit();
}

void TodoStore::commit()
{
    // Sorting moves entries, so a pointer from find() must not be used after this call.
    std::stable_sort(m_notes.begin(), m_notes.end(), &TodoStore::comesBefore);
    Q_EMIT notesChanged();
    save();
}

std::optional<QString> TodoStore::readAccount() const
{
    std::optional<QString> id;
    if (m_services.accountID) {
        // An account service, when given, is the sole source; the stored session is not consulted
        // even if the service returns nothing.
        id = m_services.accountID();
    } else if (const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession()) {
        id = session->userId;
    }
    // An empty id counts as none, so no list is kept under a blank account.
    if (id && id->isEmpty())
        id.reset();
    // A build without an account backend has no sign-in: the list is this computer's own.
    if (!id && m_services.auth && !m_services.auth->isBackendConfigured())
        id = localAccountID.toString();
    return id;
}

Settings &TodoStore::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

TodoItem *TodoStore::find(const QUuid &id)
{
    // Iterating the non-const list detaches it from copies such as the one save() hands to the
    // worker, so writing through the returned pointer leaves those untouched.
    for (TodoItem &note : m_notes) {
        if (note.id == id)
            return &note;
    }
    return nullptr;
}

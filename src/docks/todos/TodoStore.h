// The user's to-do notes: one list per signed-in account, kept in a sealed file of their own.
#pragma once

#include "docks/todos/TodoItem.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTodos)

class AuthManager;
class Clock;
class KeyringWait;
class Settings;
class TodoFile;

/// @brief The to-do list of the signed-in account, always in list order. Main thread.
///
/// The list lives in the sealed file "todos.dat" under "quorvelTodoNotes:" + the account id as one
/// JSON value, written whole after every change (off the main thread, see TodoFile); lists an older
/// version kept in the settings file are moved into it once. The account is the stored session's
/// user id, read when the store is made and each time the signed-in flag changes (never per
/// operation: each read asks the keyring).
/// Signed out, the list is empty and nothing can be added. A stored value that does not read wholly
/// is kept aside under its key + ":unreadable" before anything overwrites it; the notes that do
/// read are kept. While the keyring gives no key the file waits: changes are held back
/// (KeyringWait) and merged with what the file holds once it opens.
class TodoStore : public QObject {
    Q_OBJECT
    /// The number of notes not ticked off.
    Q_PROPERTY(int openNotes READ openNotes NOTIFY notesChanged)

public:
    /// The account the list is kept under where the build has no account backend.
    static constexpr QStringView localAccountID = u"local";
    /// The sentence of an addition while nobody is signed in.
    static const QString signedOutText;
    /// The answer to an edit of a note that is gone.
    static const QString missingNoteText;

    struct Services {
        Settings *settings = nullptr; ///< none: Settings::shared()
        Clock *clock = nullptr; ///< none: the system clock
        /// Whose signed-in flag the list follows; none: the account read at creation stays.
        AuthManager *auth = nullptr;
        /// The signed-in account's id; unset reads the stored session's user id from the keyring.
        std::function<std::optional<QString>()> accountID;
        /// Where the lists are kept; none: "todos.dat" in the data folder.
        std::shared_ptr<TodoFile> file;
    };

    /// The result of an addition: the note as stored, or the sentence that says why not.
    struct Write {
        std::optional<TodoItem> added;
        QString refusal;
        [[nodiscard]] bool isAdded() const { return added.has_value(); }
        /// None when added, else the sentence.
        [[nodiscard]] std::optional<QString> refused() const
        {
            return added ? std::nullopt : std::optional<QString>(refusal);
        }
    };

    explicit TodoStore(Services services, QObject *parent = nullptr);
    ~TodoStore() override;

    /// The application's store (installed by the composition root; made over the shared settings
    /// and account on first use otherwise).
    [[nodiscard]] static TodoStore &shared();
    static void setShared(TodoStore *store);

    [[nodiscard]] const QList<TodoItem> &notes() const { return m_notes; }
    /// Replaces the list as a view editing it does: published, neither sorted nor saved.
    void setNotes(QList<TodoItem> notes);
    [[nodiscard]] const std::optional<QString> &accountID() const { return m_accountID; }
    [[nodiscard]] int openNotes() const;
    /// The store's current time.
    [[nodiscard]] QDateTime now() const;

    /// Validates and appends a new note (`due` without a value clears `dueHasTime`).
    Write add(const QString &text, int colorIndex, const std::optional<QDateTime> &due, bool dueHasTime,
        const std::optional<QString> &source);
    /// Replaces a note's text; the refusal, or none when it changed.
    std::optional<QString> updateText(const QUuid &id, const QString &text);
    void setColor(const QUuid &id, int colorIndex);
    void setDue(const QUuid &id, const std::optional<QDateTime> &due, bool hasTime);
    /// Ticks a note off, or opens it again.
    void toggle(const QUuid &id);
    void remove(const QUuid &id);
    void clearFinished();
    /// Forgets every account's stored list (and the old unsuffixed one); the account stays bound.
    void wipe();

    /// Whether `a` comes before `b` in the list.
    [[nodiscard]] static bool comesBefore(const TodoItem &a, const TodoItem &b);
    /// The settings key of an account's list.
    [[nodiscard]] static QString key(const QString &accountID);

    // What the models read of the list, and the readers of their tool input (dates as the tools
    // exchange them: "yyyy-MM-dd" and "yyyy-MM-dd'T'HH:mm" in the user's zone).

    /// add_todo, list_todos and complete_todo.
    [[nodiscard]] static QList<QJsonObject> toolSpecs();
    /// The system prompt's paragraph while the tools are offered.
    [[nodiscard]] static QString toolGuidance(int openCount, const QDateTime &now, const QTimeZone &zone);
    /// The "<todos>" block that carries the open list into a turn without the tools.
    [[nodiscard]] static QString contextBlock(const QString &listText, int openCount);
    /// One line per note (at most 40) with its short id, or the empty-list sentence.
    [[nodiscard]] static QString listText(const QList<TodoItem> &notes, bool includeDone, const QTimeZone &zone);
    /// The first 8 hex digits of the id, lower case.
    [[nodiscard]] static QString shortID(const QUuid &id);
    /// The one note whose id begins with the text (4 or more hex digits, hyphens and case ignored).
    [[nodiscard]] static std::optional<TodoItem> noteMatchingID(const QString &id, const QList<TodoItem> &notes);
    [[nodiscard]] static std::optional<QString> inputText(const QJsonObject &input);
    [[nodiscard]] static std::optional<QString> inputID(const QJsonObject &input);
    [[nodiscard]] static std::optional<QString> inputSource(const QJsonObject &input);
    [[nodiscard]] static bool inputIncludeDone(const QJsonObject &input);
    /// The "due" member: a day, or a time in the user's zone (or one that carries its own offset).
    [[nodiscard]] static std::optional<std::pair<QDateTime, bool>> inputDue(const QJsonObject &input, const QTimeZone &zone);
    [[nodiscard]] static QString dueText(const QDateTime &date, bool hasTime, const QTimeZone &zone);

Q_SIGNALS:
    void notesChanged();

private:
    void bind(const std::optional<QString> &accountID);
    void followSignIn(bool signedIn);
    void load();
    void save();
    /// Moves the lists an older version kept in the settings file into the sealed file.
    void moveFromSettings();
    void reloadWithKey();
    void commit();
    void setAside(const QString &key, const QByteArray &value);
    [[nodiscard]] std::optional<QString> readAccount() const;
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] TodoItem *find(const QUuid &id);

    Services m_services;
    QList<TodoItem> m_notes;
    std::optional<QString> m_accountID;
    /// The last signed-in flag followed (repeats are ignored).
    std::optional<bool> m_signedIn;
    std::shared_ptr<TodoFile> m_file;
    KeyringWait *m_keyWait;
};

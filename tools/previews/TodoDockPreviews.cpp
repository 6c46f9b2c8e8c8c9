/*
 * Builds sample states for the to-do dock and its note form. The dock samples fill a store with
 * notes and make it the shared one, because the properties handed to the screen do not carry the
 * notes. That happens inside the sample's function, so the store is in place just before its
 * screen is built. The form samples need no store: their text, times and flags go in as plain
 * properties.
 */
#include "TodoDockPreviews.h"

#include "docks/todos/TodoStore.h"
#include "platform/ui/QmlEngineSetup.h"

#include "base/settings/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

/// A store of its own on a temporary file with `texts` (a leading "x " marks a finished note), made the shared one.
void useTodoStore(QObject *owner, const QStringList &texts)
{
    // A settings file of the preview's own: the user's notes are never touched.
    static QTemporaryDir dir;
    static int files = 0;
    TodoStore::Services services;
    services.settings = new Settings(dir.filePath(u"todos-%1.json"_s.arg(++files)), owner);
    services.accountID = [] { return std::optional<QString>(u"preview"_s); };
    auto *store = new TodoStore(std::move(services), owner);
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        const bool done = text.startsWith(u"x "_s);
        // The second note came due yesterday, the third keeps a source link.
        const std::optional<QDateTime> due = i == 1 ? std::optional(now.addDays(-1)) : std::nullopt;
        const std::optional<QString> source
            = i == 2 ? std::optional(u"https://www.example.com/thread/12"_s) : std::nullopt;
        // The add comes first because a finished note is an open one toggled by its id: "x Book
        // flights" is stored as "Book flights", then toggled. The second argument runs from 0 to 6
        // and starts again at 0 with the eighth note.
        const TodoStore::Write write = store->add(done ? text.mid(2) : text, int(i % 7), due, false, source);
        if (done && write.added)
            store->toggle(write.added->id);
    }
    TodoStore::setShared(store);
}

SamplePreview todoDock(const QString &name, const QStringList &texts)
{
    return { name, QmlEngineSetup::screenUrl(u"TodoDock.qml"_s), QSize(414, 760), [texts](QObject *owner) {
                useTodoStore(owner, texts);
                return QVariantMap { { u"kind"_s, u"todos"_s }, { u"edge"_s, u"right"_s } };
            } };
}

} // namespace

QList<SamplePreview> todoDockPreviews()
{
    // One reading of the time serves both forms, so the editor's due time is exactly one day after
    // its `now`.
    const QDateTime now = QDateTime::currentDateTime();
    return {
        todoDock(u"todo-dock-empty"_s, {}),
        todoDock(u"todo-dock-notes"_s,
            { u"Renew the domain\nThe registrar mails a reminder a week before."_s, u"Pay rent"_s,
                u"Read the design review"_s, u"x Book flights"_s, u"x Send the invoice"_s }),
        { u"todo-dock-composer"_s, QmlEngineSetup::screenUrl(u"TodoDockNoteForm.qml"_s), QSize(316, 200),
            [now](QObject *) {
                return QVariantMap { { u"text"_s, u"Call the dentist tomorrow at 3"_s }, { u"isNew"_s, true },
                    { u"now"_s, now }, { u"color"_s, 2 } };
            } },
        { u"todo-dock-editor"_s, QmlEngineSetup::screenUrl(u"TodoDockNoteForm.qml"_s), QSize(316, 240),
            [now](QObject *) {
                return QVariantMap { { u"text"_s, u"Renew the domain on friday"_s }, { u"isNew"_s, false },
                    { u"hasDue"_s, true }, { u"dueAt"_s, now.addDays(1) }, { u"now"_s, now }, { u"hasDelete"_s, true },
                    { u"problem"_s, u"That note no longer exists."_s } };
            } },
    };
}

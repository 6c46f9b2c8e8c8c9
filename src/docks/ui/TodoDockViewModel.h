// The to-do dock's state for QML: the lens and its tabs, the counts, the 60-second clock, the
// composer and the note editor with every transition between them, the finished pile's fold and
// clear confirmation, and the expanded work rows the sections share.
#pragma once

#include "docks/todos/TodoDockNoteLogic.h"
#include "docks/todos/WorkDockLens.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;
class GitHubWorkFeed;
class LinearIssueFeed;
class LinearWorkspace;
class Settings;
class TodoDockNoteList;
class TodoStore;

/// @brief The dock's model (main thread). Built once for the run with the dock's root, so a
/// half-written note or an open editor is still there at the next reveal. Lens and expanded rows
/// live in memory only; the pile's fold is kept in "edgeDockFinishedCollapsed".
class TodoDockViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "all", "notes", "linear" or "github": the chosen lens while it is available, else "all".
    Q_PROPERTY(QString activeLens READ activeLensID NOTIFY lensChanged)
    /// The dock's clock: set at creation and on every 60-second tick.
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    /// The tabs: { id, title, mark, selected, help }; empty while only All and Notes exist.
    Q_PROPERTY(QVariantList lensTabs READ lensTabs NOTIFY lensChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countsChanged)
    Q_PROPERTY(bool showsCountLine READ showsCountLine NOTIFY sectionsChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY countsChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY countsChanged)
    Q_PROPERTY(bool showsNotesGroup READ showsNotesGroup NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsLinear READ showsLinear NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsGitHub READ showsGitHub NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsFinished READ showsFinished NOTIFY sectionsChanged)
    /// The pile's destructive pill: "Clear " and the number of finished notes.
    Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY countsChanged)
    /// The store holds no note and the composer is closed.
    Q_PROPERTY(bool showsEmptyPanel READ showsEmptyPanel NOTIFY sectionsChanged)
    /// The store holds notes, none open is shown and the composer is closed.
    Q_PROPERTY(bool showsNothingOpen READ showsNothingOpen NOTIFY sectionsChanged)
    /// The open notes, the pile's heading and the finished notes, as one list.
    Q_PROPERTY(TodoDockNoteList *notes READ notes CONSTANT)

    Q_PROPERTY(bool isComposing READ isComposing NOTIFY formChanged)
    Q_PROPERTY(QString composeText READ composeText WRITE setComposeText NOTIFY formChanged)
    Q_PROPERTY(int composeColor READ composeColor WRITE setComposeColor NOTIFY formChanged)
    /// The note whose editor is open; empty: none.
    Q_PROPERTY(QString editingID READ editingID NOTIFY formChanged)
    Q_PROPERTY(QString editingText READ editingText WRITE setEditingText NOTIFY formChanged)
    Q_PROPERTY(int editingColor READ editingColor WRITE setEditingColor NOTIFY formChanged)
    Q_PROPERTY(bool editingHasDue READ editingHasDue NOTIFY formChanged)
    Q_PROPERTY(QDateTime editingDueAt READ editingDueAt NOTIFY formChanged)
    Q_PROPERTY(bool editingDueHasTime READ editingDueHasTime NOTIFY formChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY formChanged)
    /// The last refusal; empty: none.
    Q_PROPERTY(QString problem READ problemText NOTIFY formChanged)
    /// The refusal shows above the list only while no form is open (a form shows it itself).
    Q_PROPERTY(bool showsProblemNotice READ showsProblemNotice NOTIFY formChanged)
    Q_PROPERTY(bool confirmingClear READ confirmingClear NOTIFY formChanged)
    Q_PROPERTY(bool finishedCollapsed READ finishedCollapsed NOTIFY formChanged)

public:
    struct Services {
        TodoStore *store = nullptr; ///< none: TodoStore::shared()
        GitHubWorkFeed *github = nullptr; ///< none: GitHubWorkFeed::shared()
        LinearIssueFeed *linear = nullptr; ///< none: LinearIssueFeed::shared()
        LinearWorkspace *workspace = nullptr; ///< none: LinearWorkspace::shared()
        Settings *settings = nullptr; ///< none: Settings::shared()
        Clock *clock = nullptr; ///< none: the system clock
        std::optional<QTimeZone> zone; ///< none: the system zone
    };

    static constexpr std::chrono::seconds clockInterval { 60 };

    explicit TodoDockViewModel(QObject *parent = nullptr);
    TodoDockViewModel(Services services, QObject *parent = nullptr);
    ~TodoDockViewModel() override;

    [[nodiscard]] WorkDockLens chosenLens() const { return m_lens; }
    [[nodiscard]] WorkDockLens activeLens() const;
    [[nodiscard]] QString activeLensID() const;
    [[nodiscard]] const QDateTime &now() const { return m_now; }
    [[nodiscard]] QList<WorkDockLens> availableLenses() const;
    [[nodiscard]] QVariantList lensTabs() const;
    [[nodiscard]] WorkDockLenses::Counts counts() const;
    [[nodiscard]] QString countLine() const;
    [[nodiscard]] bool showsCountLine() const { return counts().showsLine; }
    [[nodiscard]] int openCount() const { return int(counts().open); }
    [[nodiscard]] int finishedCount() const { return int(counts().finished); }
    [[nodiscard]] bool showsNotesGroup() const;
    [[nodiscard]] bool showsLinear() const;
    [[nodiscard]] bool showsGitHub() const;
    [[nodiscard]] bool showsFinished() const { return finishedCount() > 0; }
    [[nodiscard]] QString clearTitle() const;
    [[nodiscard]] bool showsEmptyPanel() const;
    [[nodiscard]] bool showsNothingOpen() const;
    [[nodiscard]] TodoDockNoteList *notes() const { return m_notes; }

    [[nodiscard]] bool isComposing() const { return m_isComposing; }
    [[nodiscard]] const QString &composeText() const { return m_composeText; }
    void setComposeText(const QString &text);
    [[nodiscard]] int composeColor() const { return m_composeColor; }
    void setComposeColor(int color);
    [[nodiscard]] QString editingID() const;
    [[nodiscard]] const std::optional<QUuid> &editingUuid() const { return m_editingID; }
    [[nodiscard]] const QString &editingText() const { return m_editingText; }
    void setEditingText(const QString &text);
    [[nodiscard]] int editingColor() const { return m_editingColor; }
    void setEditingColor(int color);
    [[nodiscard]] const std::optional<TodoDockDue> &editingDue() const { return m_editingDue; }
    [[nodiscard]] bool editingHasDue() const { return m_editingDue.has_value(); }
    [[nodiscard]] QDateTime editingDueAt() const { return m_editingDue ? m_editingDue->at : QDateTime(); }
    [[nodiscard]] bool editingDueHasTime() const { return m_editingDue && m_editingDue->hasTime; }
    [[nodiscard]] bool isEditing() const { return m_isComposing || m_editingID.has_value(); }
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    [[nodiscard]] QString problemText() const { return m_problem.value_or(QString()); }
    [[nodiscard]] bool showsProblemNotice() const { return m_problem.has_value() && !isEditing(); }
    [[nodiscard]] bool confirmingClear() const { return m_confirmingClear; }
    [[nodiscard]] bool finishedCollapsed() const;

    /// A lens tab's action ("all", "notes", "linear", "github").
    Q_INVOKABLE void selectLens(const QString &id);
    void selectLens(WorkDockLens lens);
    /// The "plus" button and the empty panel's "Add a note".
    Q_INVOKABLE void startComposing();
    /// The composer's confirm.
    Q_INVOKABLE void submitNew();
    /// The forms' cancel, and Escape while a form is open.
    Q_INVOKABLE void cancelEditing();
    /// A row's click on its text.
    Q_INVOKABLE void beginEditing(const QString &id);
    /// The editor's confirm.
    Q_INVOKABLE void saveEditing();
    /// The editor's "Delete": at once, without confirmation.
    Q_INVOKABLE void deleteEditing();
    /// The editor's "Clear" of the due date.
    Q_INVOKABLE void clearEditingDue();
    /// The editor's due-phrase button: the phrase becomes the due and leaves the text.
    Q_INVOKABLE void applyEditingPhrase();
    /// A row's check button.
    Q_INVOKABLE void toggle(const QString &id);
    /// The pile's "Clear" (asks), "Keep" (withdraws) and the destructive "Clear N".
    Q_INVOKABLE void askClear();
    Q_INVOKABLE void keepFinished();
    Q_INVOKABLE void clearFinished();
    /// The pile's fold button (written at once; withdraws the clear confirmation).
    Q_INVOKABLE void toggleFinishedCollapsed();
    /// Escape with the dock's keyboard: closes the open form (true), or false when none was
    /// open and the dock is to hide.
    Q_INVOKABLE bool exitCommand();
    /// Opens a note's source link when it is one a note may keep.
    Q_INVOKABLE void openSource(const QString &url) const;

    /// The expanded Linear and GitHub rows, one set for both sections.
    Q_INVOKABLE bool isExpanded(const QString &id) const { return m_expanded.contains(id); }
    Q_INVOKABLE void toggleExpanded(const QString &id);
    [[nodiscard]] const QSet<QString> &expanded() const { return m_expanded; }

    /// Linear counts as connected while the workspace's organisation is known.
    [[nodiscard]] bool linearConnected() const;

Q_SIGNALS:
    // Each is emitted only when one of its properties took another value: a tick-off re-evaluates
    // the counts' bindings, not every binding on the model.
    /// activeLens, lensTabs.
    void lensChanged();
    /// Which groups and panels show: showsNotesGroup, showsLinear, showsGitHub, showsFinished,
    /// showsEmptyPanel, showsNothingOpen, showsCountLine.
    void sectionsChanged();
    /// countLine, openCount, finishedCount, clearTitle.
    void countsChanged();
    void formChanged();
    void nowChanged();
    void expandedChanged();

private:
    void startClock();
    void storeChanged();
    void syncLists();
    /// Emits the signals of the properties whose values differ from the last ones told.
    void refresh();
    [[nodiscard]] std::optional<TodoItem> note(const QUuid &id) const;
    [[nodiscard]] QTimeZone zone() const;
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] Clock &clock() const;

    Services m_services;
    TodoStore &m_store;
    GitHubWorkFeed &m_github;
    LinearIssueFeed &m_linear;
    LinearWorkspace &m_workspace;
    TodoDockNoteList *m_notes = nullptr;
    WorkDockLens m_lens = WorkDockLens::all;
    QSet<QString> m_expanded;
    bool m_isComposing = false;
    QString m_composeText;
    int m_composeColor = 0;
    std::optional<QUuid> m_editingID;
    QString m_editingText;
    int m_editingColor = 0;
    std::optional<TodoDockDue> m_editingDue;
    std::optional<QString> m_problem;
    bool m_confirmingClear = false;
    QDateTime m_now;
    TaskHandle m_tick;

    // The values last told to QML, by the signal that tells them.
    struct Told {
        QString activeLens;
        QVariantList lensTabs;
        QList<bool> sections;
        QString countLine;
        int openCount = 0;
        int finishedCount = 0;
        QString clearTitle;
    };
    [[nodiscard]] Told toldNow() const;
    Told m_told;
};

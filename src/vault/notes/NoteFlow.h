// The note review's actions on the panel's cards: drafting with the background model, saving the
// reviewed draft, changing its destination and closing it. The state lives in the review flows'
// note card; at most one drafting or saving task runs, and a cancelled one changes nothing.
#pragma once

#include "conversation/ReviewFlows.h"
#include "vault/notes/NoteDrafter.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class SpotlightViewModel;

class NoteFlow : public QObject {
    Q_OBJECT

public:
    struct Ports {
        /// The panel's running screen read; none when nothing was read.
        std::function<QCoro::Task<std::optional<CapturedContext>>()> screenRead;
        /// Closes the review as discarded and reads the screen again.
        std::function<void()> close;
        /// Writes a note as a Notion page, giving its address. Least form: none, so a stored
        /// Notion destination fails with the vault writer's Notion sentence.
        std::function<QCoro::Task<QString>(NoteDraft)> writeNotionPage;
        ObsidianWriter::Services services;
        NoteDrafter::Completion complete;
    };

    NoteFlow(ReviewFlows &cards, Ports ports, QObject *parent = nullptr);

    /// The flow of the view model, made on first use with the application's services.
    [[nodiscard]] static NoteFlow &of(SpotlightViewModel &viewModel);
    /// The Notion page writer of the flows `of` makes from now on (the Notion integration's
    /// registration sets it); unset: the least form above.
    static void setNotionPageWriter(std::function<QCoro::Task<QString>(NoteDraft)> writer);
    [[nodiscard]] static bool hasNotionPageWriter();

    static const QString nothingToNoteText;

    /// Drafts from the previous draft's body, else the pending note request; the screen may stand
    /// in when allowed.
    void draftNote(bool includeScreen, std::optional<NoteDraft> previous, std::optional<NoteDestination> destination);
    /// Writes the reviewed draft; ignored while a save runs.
    void saveNote(NoteDraft draft);
    void chooseNoteDestination(NoteDraft draft, NoteDestination destination);
    void dismissNote();

    /// The card's actions from QML: the edited title, body and tag line over the shown draft.
    Q_INVOKABLE void save(const QString &title, const QString &body, const QString &tagText);
    Q_INVOKABLE void regenerate(const QString &title, const QString &body, const QString &tagText, bool flipScreen);
    /// `storage` is a destination's stored text.
    Q_INVOKABLE void retarget(const QString &title, const QString &body, const QString &tagText, const QString &storage);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismiss() { dismissNote(); }

private:
    [[nodiscard]] std::optional<NoteDraft> editedDraft(const QString &title, const QString &body, const QString &tagText) const;

    ReviewFlows &m_cards;
    Ports m_ports;
};

// The panel's root view state for QML: it reads the conversation view model, keeps the view's own
// state (highlight, measured heights, manual resize, scroll follow state), answers every choice the
// screens draw (section, notice, bar content, buttons, suggestion rows) and acts on the composer's
// keys. The rules live in the composer and panel logic; this class only gathers their inputs.
#pragma once

#include "conversation/ui/HistoryViewModel.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "composer/clipboard/ClipboardPaste.h"
#include "panel/ConversationScrollBox.h"
#include "dictation/DictationState.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "composer/ComposerVocabulary.h"
#include "panel/composer/HeightBroadcaster.h"
#include "panel/composer/SpotlightViewLifecycle.h"
#include "panel/composer/SpotlightViewLogic.h"
#include "panel/rows/ContextHUD.h"
#include "panel/rows/FlowProgress.h"
#include "panel/rows/PanelRowPorts.h"
#include "panel/ui/PanelAlerts.h"
#include "projects/ui/ProjectsScreenHost.h"
#include "readiness/ReleaseReadinessModel.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class Clock;
class EventBus;
class FieldInserter;
class PanelSheet;
class Settings;
class SpotlightViewModel;

/// @brief The root view's state and choices; QML name SpotlightViewState (SpotlightView is the
/// screen that uses it).
///
/// Every derived property is recomputed when read and announced through stateChanged, which fires
/// on any change of the view model or of the view's own state.
class SpotlightView : public QObject, public ProjectsScreenHost {
    Q_OBJECT
    QML_NAMED_ELEMENT(SpotlightViewState)
    /// The conversation engine; null shows an empty bar.
    Q_PROPERTY(QObject *viewModel READ viewModelObject WRITE setViewModelObject NOTIFY viewModelChanged)

    /// A conversation is on screen (content, a running request or streamed text).
    Q_PROPERTY(bool isConversationVisible READ isConversationVisible NOTIFY stateChanged)
    /// What shows under the compact bar: a section's case name ("skills", "response", …), or "" for none.
    Q_PROPERTY(QString bodySection READ bodySection NOTIFY stateChanged)
    /// That section is a review card drawn over the panel's card (note, memory change, Slack post, …).
    Q_PROPERTY(bool bodyCoversCard READ bodyCoversCard NOTIFY stateChanged)
    /// What row 2 of the chat-mode column shows instead of the transcript; "" is the transcript.
    Q_PROPERTY(QString chatModeSection READ chatModeSection NOTIFY stateChanged)
    /// The notice under the bar ("secretWarning", "recapture", …), or "" for none.
    Q_PROPERTY(QString belowBarAffordance READ belowBarAffordance NOTIFY stateChanged)
    /// The hairline above the notice slot shows.
    Q_PROPERTY(bool showsNoticeHairline READ showsNoticeHairline NOTIFY stateChanged)
    /// The row the notice slot draws: "secretWarning", "recapture", "freshnessWarning", or "" for
    /// none (the intent suggestion has its own card).
    Q_PROPERTY(QString noticeSlot READ noticeSlot NOTIFY stateChanged)
    /// The secret warning's text; empty when none.
    Q_PROPERTY(QString secretWarningText READ secretWarningText NOTIFY stateChanged)
    /// The recapture prompt: { text, buttonTitle, buttonTooltip, buttonSymbol ("" while the
    /// spinner shows), showsSpinner, buttonEnabled }.
    Q_PROPERTY(QVariantMap recaptureNotice READ recaptureNotice NOTIFY stateChanged)
    /// The freshness warning: { canEnableWebSearch, modelLabel, text, buttonTitle, buttonTooltip }.
    Q_PROPERTY(QVariantMap freshnessNotice READ freshnessNotice NOTIFY stateChanged)
    /// The intent suggestion: { sourceLine, label, actionTitle, systemImage, reviewFirst,
    /// actionTooltip }; empty without a detected intent.
    Q_PROPERTY(QVariantMap intentSuggestion READ intentSuggestion NOTIFY stateChanged)
    /// The floating intent card under the panel card shows.
    Q_PROPERTY(bool showsIntentSuggestionCard READ showsIntentSuggestionCard NOTIFY stateChanged)
    /// The tooltip of the notices' dismiss buttons.
    Q_PROPERTY(QString dismissTooltip READ dismissTooltip CONSTANT)
    /// The dictation state the bar and the follow-up composer show; the application's unless set.
    Q_PROPERTY(QObject *dictation READ dictationObject NOTIFY dictationChanged)
    /// The height of the open compact section (0 without one).
    Q_PROPERTY(double sectionHeight READ sectionHeight NOTIFY stateChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY stateChanged)
    Q_PROPERTY(bool showsDragHandle READ showsDragHandle NOTIFY stateChanged)
    /// "input", "generating" or "dictation": what the main bar shows.
    Q_PROPERTY(QString barContent READ barContent NOTIFY stateChanged)
    /// The bar's row is faded out and takes no input.
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    /// The assistant's activity as a case name, with the tool's label for "usingTool".
    Q_PROPERTY(QString activityKind READ activityKind NOTIFY stateChanged)
    Q_PROPERTY(QString activityToolStatus READ activityToolStatus NOTIFY stateChanged)
    /// "magnifyingglass" or "QuorvelLogo".
    Q_PROPERTY(QString leadingGlyph READ leadingGlyph NOTIFY stateChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY stateChanged)
    Q_PROPERTY(QString clearButtonIcon READ clearButtonIcon NOTIFY stateChanged)
    /// The trimmed query is not empty or a document is attached.
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    /// The follow-up composer's button: { stops, symbol, opacity, enabled }.
    Q_PROPERTY(QVariantMap sendButton READ sendButton NOTIFY stateChanged)
    /// The part of the query the fields edit; writing it rewrites the query.
    Q_PROPERTY(QString messageBody READ messageBody WRITE setMessageBody NOTIFY stateChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY stateChanged)
    Q_PROPERTY(QString followUpPlaceholder READ followUpPlaceholder NOTIFY stateChanged)
    /// The suggestion rows: { id, title, subtitle, kind, enabled }; empty when no panel is open.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY stateChanged)
    /// The rows are the source chooser rather than the command palette.
    Q_PROPERTY(bool isMentionQuery READ isMentionQuery NOTIFY stateChanged)
    Q_PROPERTY(double suggestionPanelHeight READ suggestionPanelHeight NOTIFY stateChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY stateChanged)
    /// The card's border beam runs.
    Q_PROPERTY(bool borderBeamActive READ borderBeamActive NOTIFY stateChanged)
    /// The bar width of the stored size and the root column's width (96 more).
    Q_PROPERTY(double barWidth READ barWidth NOTIFY stateChanged)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY stateChanged)
    /// The stored turns for the transcript: { id, role ("user" or "assistant"), text }.
    Q_PROPERTY(QVariantList transcript READ transcript NOTIFY transcriptChanged)
    /// The streamed answer has a row in the transcript.
    Q_PROPERTY(bool showsStreamingTurn READ showsStreamingTurn NOTIFY stateChanged)

    Q_PROPERTY(bool isPanelVisible READ isPanelVisible NOTIFY isPanelVisibleChanged)
    /// How the last visibility change is drawn: 0 at once, 1 ease-out 0.18 s, 2 ease-in 0.14 s.
    Q_PROPERTY(int visibilityTransition READ visibilityTransition NOTIFY isPanelVisibleChanged)
    Q_PROPERTY(double measuredSearchBarHeight READ measuredSearchBarHeight NOTIFY stateChanged)
    /// The answer area's last measured height; writing a new value schedules a height report.
    Q_PROPERTY(double measuredResponseHeight READ measuredResponseHeight WRITE setMeasuredResponseHeight NOTIFY
            stateChanged)
    /// Set by the corner handle while it is dragged: no height is reported meanwhile.
    Q_PROPERTY(bool isManuallyResizing READ isManuallyResizing WRITE setManuallyResizing NOTIFY stateChanged)

    /// The panel's alerts: the view model's document error and the field inserter's notice.
    Q_PROPERTY(PanelAlerts *alerts READ alerts CONSTANT)
    /// The inserter whose failure notice shows as the "Insert" alert; the desktop's when the
    /// screen makes the state, none when C++ does (until set).
    Q_PROPERTY(QObject *fieldInserter READ fieldInserterObject WRITE setFieldInserterObject NOTIFY fieldInserterChanged)
    /// The alert card's measured height; the compact panel grows to hold it.
    Q_PROPERTY(double measuredAlertHeight READ measuredAlertHeight WRITE setMeasuredAlertHeight NOTIFY stateChanged)
    /// The clipboard history the clipboard section lists; the process's unless set.
    Q_PROPERTY(QObject *clipboardHistory READ clipboardHistoryObject NOTIFY clipboardHistoryChanged)

    /// The attachment strip shows in the compact column (documents attached or loading, and no
    /// section open that takes the whole body).
    Q_PROPERTY(bool showsAttachmentStrip READ showsAttachmentStrip NOTIFY stateChanged)
    /// One chip per attached document, in order: { id, symbol, name, badge ("" for none),
    /// badgeTooltip }.
    Q_PROPERTY(QVariantList attachmentChips READ attachmentChips NOTIFY attachmentsChanged)
    /// Files are still being read: the row ends with one "Reading…" chip.
    Q_PROPERTY(bool showsReadingChip READ showsReadingChip NOTIFY attachmentsChanged)

    /// The captured-context indicator: the chips ({ kind, label, detail, symbol }) and which form
    /// shows (the strip with two chips or more unless hidden, else the single line).
    Q_PROPERTY(QVariantList contextChips READ contextChips NOTIFY stateChanged)
    Q_PROPERTY(bool showsContextChipStrip READ showsContextChipStrip NOTIFY stateChanged)
    Q_PROPERTY(QString capturedContextLine READ capturedContextLine NOTIFY stateChanged)
    Q_PROPERTY(QString capturedContextTooltip READ capturedContextTooltip NOTIFY stateChanged)
    Q_PROPERTY(QString capturedContextSymbol READ capturedContextSymbol NOTIFY stateChanged)
    /// The progress strip of the open section's working flow: { title, canCancel }; empty for none.
    Q_PROPERTY(QVariantMap sectionProgress READ sectionProgress NOTIFY stateChanged)
    /// The repository browser's screen model (the sheet's object); null until the app sets it.
    Q_PROPERTY(QObject *repoBrowser READ repoBrowser NOTIFY repoBrowserChanged)
    /// The view model's release readiness check (lives as long as the view model); null without one.
    Q_PROPERTY(ReleaseReadinessModel *releaseReadiness READ releaseReadiness NOTIFY viewModelChanged)
    /// A drag of files hovers over the card.
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged)

public:
    /// The application's bus, settings and clock.
    explicit SpotlightView(QObject *parent = nullptr);
    SpotlightView(EventBus &bus, Settings &settings, Clock &clock, QObject *parent = nullptr);
    ~SpotlightView() override;

    [[nodiscard]] SpotlightViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(SpotlightViewModel *model);
    [[nodiscard]] QObject *viewModelObject() const;
    void setViewModelObject(QObject *model);
    /// The vocabularies of the suggestion lists (skills, links, windows, connections).
    void setVocabulary(ComposerVocabulary vocabulary);
    /// The vocabulary with what is connected at this moment.
    [[nodiscard]] ComposerVocabulary currentVocabulary() const { return m_vocabulary.now(); }

    /// @brief The open-application rows under the bar: how many the inputs offer, and opening
    /// the one at an index; empty fields offer none.
    struct ApplicationRows {
        std::function<int(const SpotlightViewInputs &)> count;
        std::function<void(int)> open;
    };
    void setApplicationRows(ApplicationRows rows) { m_applicationRows = std::move(rows); }

    [[nodiscard]] SpotlightViewInputs inputs() const;

    [[nodiscard]] bool isConversationVisible() const;
    [[nodiscard]] QString bodySection() const;
    [[nodiscard]] bool bodyCoversCard() const;
    [[nodiscard]] QString chatModeSection() const;
    [[nodiscard]] QString belowBarAffordance() const;
    [[nodiscard]] double sectionHeight() const;
    [[nodiscard]] bool showsNoticeHairline() const;
    [[nodiscard]] QString noticeSlot() const;
    [[nodiscard]] QString secretWarningText() const;
    [[nodiscard]] QVariantMap recaptureNotice() const;
    [[nodiscard]] QVariantMap freshnessNotice() const;
    [[nodiscard]] QVariantMap intentSuggestion() const;
    [[nodiscard]] bool showsIntentSuggestionCard() const;
    [[nodiscard]] QString dismissTooltip() const;
    [[nodiscard]] DictationState *dictation() const { return m_dictation; }
    /// Null shows dictation as idle.
    void setDictation(DictationState *dictation);
    [[nodiscard]] QObject *dictationObject() const;
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] bool showsDragHandle() const;
    [[nodiscard]] QString barContent() const;
    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] QString activityKind() const;
    [[nodiscard]] QString activityToolStatus() const;
    [[nodiscard]] QString leadingGlyph() const;
    [[nodiscard]] bool showsClearButton() const;
    [[nodiscard]] QString clearButtonIcon() const;
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QVariantMap sendButton() const;
    [[nodiscard]] QString messageBody() const;
    void setMessageBody(const QString &body);
    [[nodiscard]] QString placeholder() const;
    [[nodiscard]] QString followUpPlaceholder() const;
    [[nodiscard]] QVariantList suggestions() const;
    [[nodiscard]] bool isMentionQuery() const;
    [[nodiscard]] double suggestionPanelHeight() const;
    [[nodiscard]] int highlightedIndex() const { return m_highlight.index; }
    [[nodiscard]] bool borderBeamActive() const;
    [[nodiscard]] double barWidth() const;
    [[nodiscard]] double columnWidth() const;
    [[nodiscard]] QVariantList transcript() const;
    [[nodiscard]] bool showsStreamingTurn() const;
    [[nodiscard]] bool isPanelVisible() const { return m_lifecycle->isPanelVisible(); }
    [[nodiscard]] int visibilityTransition() const { return int(m_lifecycle->visibilityTransition()); }
    [[nodiscard]] double measuredSearchBarHeight() const { return m_measuredSearchBarHeight; }
    [[nodiscard]] double measuredResponseHeight() const { return m_lifecycle->measuredResponseHeight(); }
    void setMeasuredResponseHeight(double height);
    [[nodiscard]] bool isManuallyResizing() const { return m_heights->isManuallyResizing(); }
    void setManuallyResizing(bool resizing);
    [[nodiscard]] const ConversationScrollState &scrollState() const { return m_scrollBox.state; }
    /// The panel's one scroll-state box, shared by the transcript and the compact answer area.
    [[nodiscard]] ConversationScrollBox &scrollBox() { return m_scrollBox; }

    [[nodiscard]] PanelAlerts *alerts() const { return m_alerts.get(); }
    [[nodiscard]] FieldInserter *fieldInserter() const;
    /// Null leaves the "Insert" alert without a source.
    void setFieldInserter(FieldInserter *inserter);
    [[nodiscard]] QObject *fieldInserterObject() const;
    void setFieldInserterObject(QObject *inserter);
    [[nodiscard]] double measuredAlertHeight() const { return m_measuredAlertHeight; }
    void setMeasuredAlertHeight(double height);
    [[nodiscard]] ClipboardHistory *clipboardHistory() const;
    [[nodiscard]] QObject *clipboardHistoryObject() const;
    /// Replaces the process's history (tests, previews); null lists nothing.
    void setClipboardHistory(ClipboardHistory *history);
    /// What the clipboard paste writes to and activates; empty fields use the desktop's.
    void setClipboardPasteServices(const ClipboardPaste::Services &services) { m_clipboardPaste = services; }

    /// Return in the main field: the highlighted suggestion, else a send on the next turn.
    Q_INVOKABLE void submitMainQuery();
    /// Return in the follow-up field (it offers no intent).
    Q_INVOKABLE void submitFollowUp();
    /// The follow-up button: stops a running answer, else sends when something can be sent.
    Q_INVOKABLE void pressSendButton();
    /// Tab, the arrows, Backspace, the Control shortcuts and Escape; true when the key is consumed.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    /// A click on the suggestion row at `index`.
    Q_INVOKABLE void applySuggestion(int index);
    /// The focused composer's cursor moved to `position` in the message body.
    Q_INVOKABLE void moveComposerCursor(int position);
    /// Where the composer's cursor stands in the message body.
    [[nodiscard]] Q_INVOKABLE int composerCursor() const;
    /// The pointer over the row at `index`, in global coordinates.
    Q_INVOKABLE void hoverSuggestion(int index, double x, double y);
    /// Whether the list scrolls to the row now highlighted (keyboard moves only).
    Q_INVOKABLE bool scrollsToHighlight(int rowCount) const;
    /// The bar's measured height changed.
    Q_INVOKABLE void updateSearchBarHeight(double measured);
    /// The clear button: ends the conversation (stopping a running answer) and starts over.
    Q_INVOKABLE void startNewConversation();
    /// The generating overlay's stop button.
    Q_INVOKABLE void stopResponse();
    /// A notice's dismiss button ("intentSuggestion", "recapture", "freshnessWarning",
    /// "secretWarning"): the view-model change after which the notice is no longer chosen.
    Q_INVOKABLE void dismissNotice(const QString &notice);
    /// The clipboard section's paste, at once: closes the section, hides the panel, then pastes
    /// the entry (by id) into the remembered field or onto the clipboard for the previous app.
    Q_INVOKABLE void pasteClipboardEntry(const QString &entryID);
    /// The clipboard section's close, on the next turn of the event loop.
    Q_INVOKABLE void dismissClipboard();

    /// The transcript's scroll phase: 0 idle, 1 tracking, 2 interacting, 3 decelerating, 4 animating.
    Q_INVOKABLE void scrollPhaseChanged(int phase);
    /// The transcript's geometry changed; true when it is to scroll to the bottom now.
    Q_INVOKABLE bool scrollGeometryChanged(double contentHeight, double viewportHeight, double offset, double bottomInset);
    /// Whether a scroll to the bottom would run now (the queued scroll checks again).
    Q_INVOKABLE bool isFollowing() const { return m_scrollBox.state.isFollowing; }

    /// Computes the compact content height and posts it to the shell (nothing in chat mode or
    /// during a manual resize).
    void reportContentHeight();

    [[nodiscard]] bool showsAttachmentStrip() const;
    [[nodiscard]] QVariantList attachmentChips() const;
    [[nodiscard]] bool showsReadingChip() const;
    /// A chip's ✕ button: takes the document with this id off the message.
    Q_INVOKABLE void removeDocument(const QString &id);
    /// Stops the files still being read (the Reading chip's button); none of them is attached.
    Q_INVOKABLE void cancelDocumentReads();
    /// Shows the open panel for files over the floating panel and returns at once; each chosen
    /// file reaches `onFile` later, in the order chosen. The panel stays up while it is open.
    void presentFilePicker(bool includeImages, std::function<void(const QUrl &)> onFile);
    void pickProjectFiles(std::function<void(const QUrl &)> onFile) override
    {
        presentFilePicker(false, std::move(onFile));
    }
    void refocusAfterProjectOpened() override { Q_EMIT focusRequested(); }
    /// The open panel's completion: when accepted and `picker` (the dialog, whose selectedFiles
    /// are read) still exists, `onFile` once per chosen file in order; in every case the panel
    /// may dismiss itself again and takes the keyboard back.
    void finishFilePicker(bool accepted, QPointer<QObject> picker, const std::function<void(const QUrl &)> &onFile);

    // Rows and sections.
    /// The features the rows reach; empty members keep their least forms.
    void setRowPorts(PanelRowPorts ports);
    [[nodiscard]] const PanelRowPorts &rowPorts() const { return m_rowPorts; }
    /// What a port answers changed (the repository browser moved on, the accounts or the listed
    /// applications changed), or a review flow took a step: the rows, sections and height follow.
    void rowPortsChanged();
    [[nodiscard]] ContextHUD::Inputs contextInputs() const;
    [[nodiscard]] QList<ContextHUD::Chip> contextChipList() const;
    [[nodiscard]] QVariantList contextChips() const;
    [[nodiscard]] bool showsContextChipStrip() const;
    [[nodiscard]] QString capturedContextLine() const;
    [[nodiscard]] QString capturedContextTooltip() const;
    [[nodiscard]] QString capturedContextSymbol() const;
    /// A chip's click: records the correction, then opens the screen picker (window), the projects
    /// section on the next turn (project) or the settings at their integrations (the accounts).
    Q_INVOKABLE void openContextChip(const QString &kind);
    /// "Hide this for this conversation".
    Q_INVOKABLE void dismissContextStrip();
    /// The flow states the progress rows read.
    [[nodiscard]] FlowProgress::Flows flowStates() const;
    /// Whether `section` shows a progress strip in place of its card.
    [[nodiscard]] bool sectionHasProgress(SpotlightBodySection section) const;
    [[nodiscard]] QVariantMap sectionProgress() const;
    /// The progress row's cancel for `section`: ends the note drafting, closes the repository
    /// browser, nothing for the others.
    Q_INVOKABLE void cancelFlowProgress(const QString &section);
    [[nodiscard]] bool isDropTargeted() const { return m_isDropTargeted; }
    void setDropTargeted(bool targeted);
    /// A drop on the card: each file address is attached in order; false (nothing changes) when
    /// none of `urls` is a file.
    Q_INVOKABLE bool handleFileDrop(const QList<QUrl> &urls);

    // The review cards' and screens' callbacks. The cancels and dismisses run on the next turn
    // of the event loop, after the card's own click; the others at once.
    Q_INVOKABLE void confirmMemoryChange();
    Q_INVOKABLE void cancelMemoryChange();
    /// An edit of the Slack draft under review reaches its ledger record (under Slack's account).
    Q_INVOKABLE void slackDraftChanged(const QString &channelID, const QString &channelName, const QString &text,
        const QString &threadTimestamp);
    Q_INVOKABLE void postSlackDraft(const QString &channelID, const QString &channelName, const QString &text,
        const QString &threadTimestamp);
    Q_INVOKABLE void cancelSlackDraft();
    /// The repository browser's close, and its settings button: the browser closes, the settings
    /// window opens, and on the next turn it is asked for its integrations section.
    Q_INVOKABLE void dismissRepoBrowser();
    Q_INVOKABLE void openRepoSettings();
    /// Shows a checkout selected in the file manager (its folder when none answers).
    Q_INVOKABLE bool revealInFileManager(const QString &path);
    Q_INVOKABLE void dismissActions();
    /// The release check's close: its checks stop, then the screen closes.
    Q_INVOKABLE void dismissRelease();
    /// The release check's "review" of a Slack draft it wrote.
    Q_INVOKABLE void reviewReleaseDraft(const QString &channelID, const QString &channelName, const QString &text,
        const QString &threadTimestamp);

    /// Opens a repository's page or folder in its default application.
    Q_INVOKABLE bool openRepoAddress(const QUrl &url);

    /// The projects screen: on the next turn, the project becomes active, the screen closes and
    /// the composer takes the keyboard.
    Q_INVOKABLE void openProject(const QString &projectID);
    /// A conversation of a project: on the next turn its project becomes active when it still
    /// exists, the conversation is restored and the measured answer height forgotten.
    Q_INVOKABLE void openProjectConversation(QObject *historyModel, const QString &sessionID);
    /// The projects screen's "add files": the open panel for documents (never images); `onFile`
    /// (a function of one file address) is called once per chosen file, in order.
    Q_INVOKABLE void pickProjectFiles(const QJSValue &onFile);

    // Section callbacks.
    /// Where the history screens read and delete; the shared store unless set (tests set their own).
    void setHistorySources(HistoryViewModel::Sources sources) { m_historySources = std::move(sources); }
    [[nodiscard]] QObject *repoBrowser() const;
    [[nodiscard]] ReleaseReadinessModel *releaseReadiness() const;
    /// The browser's changes open and close the "repo" section.
    void setRepoBrowser(PanelSheet *browser);
    /// The browser's sheet while its object lives; null otherwise.
    [[nodiscard]] PanelSheet *liveRepoBrowser() const;
    /// A fresh history list for one showing of the history screen, owned by `owner` (the screen).
    Q_INVOKABLE HistoryViewModel *makeHistoryModel(QObject *owner) const;
    /// A pick on the history screen: on the next turn of the event loop, the conversation is
    /// restored and the measured answer height forgotten. An id the list no longer holds does nothing.
    Q_INVOKABLE void openHistorySession(QObject *historyModel, const QString &sessionID);
    /// The history screen's close button: the screen closes on the next turn of the event loop.
    Q_INVOKABLE void dismissHistory();

Q_SIGNALS:
    void viewModelChanged();
    void dictationChanged();
    void fieldInserterChanged();
    void clipboardHistoryChanged();
    void repoBrowserChanged();
    void stateChanged();
    /// A pick rewrote the text: the composer puts its cursor at `position` in the message body.
    void composerCursorPlaced(int position);
    void transcriptChanged();
    /// The attached documents or the number still loading changed (not on every state change, so
    /// the chips are not rebuilt while the user types).
    void attachmentsChanged();
    void isPanelVisibleChanged();
    void dropTargetedChanged();
    /// The composer field takes the keyboard focus.
    void focusRequested();
    /// The transcript scrolls to its bottom marker if it is still following.
    void scrollToBottomRequested();
    /// A turn is about to be sent: a sheet open over the panel (the projects) finishes what it
    /// holds first, as its own "Done" would; the sheet closes right after.
    void turnWillSend();

private:
    void connectModel();
    void connectDocumentErrorAlert();
    void observe();
    void queryChanged();
    void sendAndFollow();
    void sendLater();
    void applyRow(const SlashSuggestion &row);
    void acceptRow(const ComposerKeyLogic::AcceptTarget &target);
    [[nodiscard]] QList<SlashSuggestion> slashRows() const;
    /// The projects, history and clipboard flags of the view model, read and written together.
    [[nodiscard]] ComposerKeyLogic::Screens openScreens() const;
    void setOpenScreens(const ComposerKeyLogic::Screens &screens);

    EventBus &m_bus;
    Settings &m_settings;
    Clock &m_clock;
    SpotlightViewModel *m_viewModel = nullptr; ///< cleared when the model is destroyed
    QList<QMetaObject::Connection> m_modelConnections;
    QPointer<DictationState> m_dictation;
    QList<QMetaObject::Connection> m_dictationConnections;
    ComposerVocabulary m_vocabulary;
    ApplicationRows m_applicationRows;
    ConversationScrollBox m_scrollBox;
    std::unique_ptr<HeightBroadcaster> m_heights;
    std::unique_ptr<SpotlightViewLifecycle> m_lifecycle;
    SuggestionHighlight m_highlight;
    qsizetype m_queryCursor = ComposerQueryLogic::maxCursor; ///< in the query; past the end means the end
    double m_measuredSearchBarHeight = SpotlightViewLogic::defaultSearchBarHeight;
    ConversationScrollState::Geometry m_scrollGeometry;
    std::unique_ptr<PanelAlerts> m_alerts; ///< after m_heights: gone first, its changes schedule reports
    QPointer<FieldInserter> m_fieldInserter;
    std::optional<HistoryViewModel::Sources> m_historySources;
    double m_measuredAlertHeight = 0;
    QPointer<ClipboardHistory> m_clipboardHistory;
    /// The browser's sheet, and its object to tell when it is gone.
    PanelSheet *m_repoBrowser = nullptr;
    QPointer<QObject> m_repoBrowserObject;
    QMetaObject::Connection m_repoBrowserConnection;
    bool m_usesSharedClipboardHistory = true;
    ClipboardPaste::Services m_clipboardPaste;
    PanelRowPorts m_rowPorts;
    bool m_isDropTargeted = false;

    // Last seen values of the observed state, so a reaction fires only on a real change.
    struct Observed {
        bool hasConversationContent = false;
        bool isStreaming = false;
        bool isInChatMode = false;
        bool showingHistory = false;
        bool showingClipboard = false;
        bool showingActions = false;
        bool showingProjects = false;
        bool showingRelease = false;
        int flows = 0; ///< one bit per open review flow
        bool sectionHasProgress = false; ///< the section shows its progress strip, not its card
        bool hasDetectedIntent = false;
        int applicationCount = 0;
        int slashCount = 0;
        int turnCount = 0;
        QString query;
        std::optional<BelowBarAffordance> affordance;
        bool showsAttachmentStrip = false;
    } m_seen;
};

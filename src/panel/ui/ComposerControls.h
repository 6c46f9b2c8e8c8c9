// The composer's controls for QML: the tool buttons, the model menu, the header and toolbar
// buttons, the chips, the floating editors (expanded composer and edit-and-resend) and the
// open-application rows. What each control shows and allows comes from ComposerControlsLogic; this
// class reads the view state and view model and runs the actions.
#pragma once

#include "panel/composer/ApplicationLauncher.h"
#include "panel/composer/InstalledApplicationIndex.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class EventBus;
class SpotlightToolLabelModel;
class SpotlightView;
class SpotlightViewModel;

/// @brief The composer controls' state and actions; QML name ComposerControlsState.
class ComposerControls : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ComposerControlsState)
    Q_PROPERTY(QObject *viewState READ viewStateObject WRITE setViewStateObject NOTIFY viewStateChanged)
    /// The hover labels of the tool buttons.
    Q_PROPERTY(QObject *toolLabels READ toolLabelsObject CONSTANT)

    // Tool buttons: { enabled, busy, active, opacity }.
    Q_PROPERTY(QVariantMap attachButton READ attachButton NOTIFY changed)
    Q_PROPERTY(QVariantMap captureButton READ captureButton NOTIFY changed)
    Q_PROPERTY(QVariantMap webButton READ webButton NOTIFY changed)
    Q_PROPERTY(QVariantMap expandButton READ expandButton NOTIFY changed)

    /// The closed model menu: { label, tooltip, enabled, showsWand, autoChecked }.
    Q_PROPERTY(QVariantMap modelMenu READ modelMenu NOTIFY changed)
    /// The model rows: { id, label, checked, enabled, tooltip }.
    Q_PROPERTY(QVariantList modelRows READ modelRows NOTIFY changed)

    /// The conversation header: { title, titleEnabled, showsPencil, historyTooltip, showingHistory,
    /// pinTooltip, pinSymbol }.
    Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
    /// The main bar's toolbar: { settingsTitle, updateAvailable, projectsActive, historyActive, pinTitle,
    /// pinSymbol }.
    Q_PROPERTY(QVariantMap toolbar READ toolbar NOTIFY changed)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY changed)

    /// The chips in front of the field: { visible, ... }.
    Q_PROPERTY(QVariantMap sourcesChip READ sourcesChip NOTIFY changed)
    Q_PROPERTY(QVariantMap commandChip READ commandChip NOTIFY changed)
    Q_PROPERTY(QVariantMap skillChip READ skillChip NOTIFY changed)
    /// The open project's chip: { visible, name, tooltip }.
    Q_PROPERTY(QVariantMap projectChip READ projectChip NOTIFY changed)

    /// The suggestion panel's header: { title, subtitle } and the palette's headings
    /// { title, count, firstIndex }.
    Q_PROPERTY(QVariantMap suggestionHeader READ suggestionHeader NOTIFY changed)
    Q_PROPERTY(QVariantList paletteGroups READ paletteGroups NOTIFY changed)

    // The floating editors.
    Q_PROPERTY(bool isEditingPromptTitle READ isEditingPromptTitle NOTIFY changed)
    Q_PROPERTY(QString promptTitleDraft READ promptTitleDraft WRITE setPromptTitleDraft NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)
    Q_PROPERTY(bool isExpandedComposing READ isExpandedComposing NOTIFY changed)
    Q_PROPERTY(bool canSendFromComposer READ canSendFromComposer NOTIFY changed)
    Q_PROPERTY(bool showsScrim READ showsScrim NOTIFY changed)
    /// Raised each time the prompt editor's or the expanded composer's field is to take the focus.
    Q_PROPERTY(int editorFocusToken READ editorFocusToken NOTIFY changed)
    Q_PROPERTY(int composerFocusToken READ composerFocusToken NOTIFY changed)

    /// Applications to open: { id (the entry's path), name, icon (an image URL or "") }.
    Q_PROPERTY(QVariantList applications READ applications NOTIFY changed)

public:
    /// @brief What the controls ask of the rest of the application; empty fields do nothing.
    struct Ports {
        /// An update is available or ready to install.
        std::function<bool()> updateAvailable;
        /// Opens the window for choosing screens and windows; empty posts the request on the bus.
        std::function<void()> presentScreenPicker;
        /// Opening applications; the desktop's unless set.
        std::optional<ApplicationLauncher::Platform> launcher;
        /// The open project's name; empty (or unset) while none is open.
        std::function<QString()> activeProjectName;
        /// Closes the open project, also for the next launch.
        std::function<void()> leaveProject;
    };

    explicit ComposerControls(QObject *parent = nullptr);
    ComposerControls(EventBus &bus, SpotlightToolLabelModel &labels, QObject *parent = nullptr);
    ~ComposerControls() override;

    [[nodiscard]] SpotlightView *viewState() const { return m_view; }
    void setViewState(SpotlightView *view);
    [[nodiscard]] QObject *viewStateObject() const;
    void setViewStateObject(QObject *view);
    [[nodiscard]] QObject *toolLabelsObject() const;
    void setPorts(Ports ports) { m_ports = std::move(ports); }
    /// The ports left on their least forms ("ComposerControls::Ports::<member>"); those with a
    /// default of their own (the update availability, the screen picker's request, the launcher)
    /// are never named.
    [[nodiscard]] QStringList unsetPortNames() const;
    /// Whether an update waits, for every instance made afterwards (the composition root sets it;
    /// until then none does).
    static void setDefaultUpdateAvailability(std::function<bool()> available);
    /// The project ports every instance made afterwards starts with (the composition root's).
    static void setDefaultProjectPorts(std::function<QString()> activeProjectName, std::function<void()> leaveProject);
    /// Tells every instance that the open project changed.
    static void projectChanged();
    /// Tells every instance that the answer of the update availability may have changed.
    static void updateAvailabilityChanged();
    /// The index applications are matched in; one scanning the desktop's folders unless set.
    void setApplicationIndex(InstalledApplicationIndex *index);
    [[nodiscard]] InstalledApplicationIndex *applicationIndex() const;

    [[nodiscard]] QVariantMap attachButton() const;
    [[nodiscard]] QVariantMap captureButton() const;
    [[nodiscard]] QVariantMap webButton() const;
    [[nodiscard]] QVariantMap expandButton() const;
    [[nodiscard]] QVariantMap modelMenu() const;
    [[nodiscard]] QVariantList modelRows() const;
    [[nodiscard]] QVariantMap header() const;
    [[nodiscard]] QVariantMap toolbar() const;
    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    [[nodiscard]] QVariantMap sourcesChip() const;
    [[nodiscard]] QVariantMap commandChip() const;
    [[nodiscard]] QVariantMap skillChip() const;
    [[nodiscard]] QVariantMap projectChip() const;
    [[nodiscard]] QVariantMap suggestionHeader() const;
    [[nodiscard]] QVariantList paletteGroups() const;
    [[nodiscard]] bool isEditingPromptTitle() const { return m_isEditingPromptTitle; }
    [[nodiscard]] QString promptTitleDraft() const { return m_promptTitleDraft; }
    void setPromptTitleDraft(const QString &draft);
    [[nodiscard]] bool canResend() const { return !m_promptTitleDraft.trimmed().isEmpty(); }
    [[nodiscard]] bool isExpandedComposing() const { return m_isExpandedComposing; }
    [[nodiscard]] bool canSendFromComposer() const;
    [[nodiscard]] bool showsScrim() const { return m_isEditingPromptTitle || m_isExpandedComposing; }
    [[nodiscard]] int editorFocusToken() const { return m_editorFocusToken; }
    [[nodiscard]] int composerFocusToken() const { return m_composerFocusToken; }
    [[nodiscard]] QVariantList applications() const;
    /// The applications offered for the current query: none unless the composer is idle; at most 6.
    [[nodiscard]] QList<InstalledApplicationIndex::Application> applicationSuggestions() const;

    // Tool buttons.
    Q_INVOKABLE void toggleWebSearch();
    Q_INVOKABLE void openAttachPanel();
    Q_INVOKABLE void captureTapped();
    Q_INVOKABLE void expand();

    // Model menu.
    Q_INVOKABLE void pickAuto();
    Q_INVOKABLE void pickModel(const QString &modelID);
    /// The composer's field takes the keyboard again (after a menu of the bar closed).
    Q_INVOKABLE void focusComposer();

    // Header and toolbar.
    Q_INVOKABLE void startPromptTitleEdit();
    Q_INVOKABLE void toggleHistory();
    /// The toolbar's Projects ("projects") and History ("history") buttons.
    Q_INVOKABLE void toggleSheet(const QString &sheet);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openSettingsFromToolbar();
    Q_INVOKABLE void togglePin();
    /// The header's New conversation, on the next turn of the event loop.
    Q_INVOKABLE void startNewConversationLater();
    /// The ✕ of the skill and command chips.
    Q_INVOKABLE void clearQuery();
    /// The project chip's name: the projects screen, in place of the history.
    Q_INVOKABLE void openProjects();
    /// The project chip's ✕.
    Q_INVOKABLE void leaveProject();
    /// A logo's address ("qrc:/…svg") drawn in grey, for a source that cannot be used now; the
    /// address itself when it cannot be drawn.
    Q_INVOKABLE QString greyLogo(const QString &logoUrl) const;
    /// The brand colour of a logo asset; undefined in QML when it has none.
    Q_INVOKABLE QVariant brandColor(const QString &logoAsset) const;

    // Floating editors.
    Q_INVOKABLE void cancelPromptTitleEdit();
    Q_INVOKABLE void resendEditedPrompt();
    Q_INVOKABLE void collapseExpandedComposer();
    Q_INVOKABLE void submitExpandedComposer();
    Q_INVOKABLE void dismissFloatingCard();
    /// A key in the prompt editor ("prompt") or the expanded composer ("composer"): Return
    /// (without Shift) submits, Escape closes; true when the key is consumed.
    Q_INVOKABLE bool handleEditorKey(const QString &editor, int key, int modifiers);

    /// Opens the application at `index` of `applications`, clamped to the list.
    Q_INVOKABLE void openApplication(int index);

Q_SIGNALS:
    void viewStateChanged();
    void changed();

private:
    void connectView();
    [[nodiscard]] SpotlightViewModel *model() const;
    void raise(int &token);

    EventBus &m_bus;
    SpotlightToolLabelModel &m_labels;
    QPointer<SpotlightView> m_view;
    QList<QMetaObject::Connection> m_connections;
    Ports m_ports;
    QPointer<InstalledApplicationIndex> m_index;
    std::unique_ptr<InstalledApplicationIndex> m_ownIndex;
    mutable QHash<QString, QString> m_iconUrls;
    mutable QHash<QString, QString> m_greyLogos;
    bool m_isPinned = false;
    bool m_isEditingPromptTitle = false;
    QString m_promptTitleDraft;
    bool m_isExpandedComposing = false;
    int m_editorFocusToken = 0;
    int m_composerFocusToken = 0;
};

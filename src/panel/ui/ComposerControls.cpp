/*
 * Gives QML the state of the composer's buttons, menus, chips, header and floating editors, and
 * carries out their clicks. The readers build their maps from the view model behind the current
 * view state, and one changed() signal announces that they may differ. Setting the view state
 * connects that signal and lends the view two callbacks for application rows, which are taken back
 * when the view changes or this object goes. Moves of focus and the sending of a message wait for
 * the next event-loop turn, after the change of state has been announced.
 */
#include "panel/ui/ComposerControls.h"

#include "base/EventBus.h"
#include "panel/ui/MentionTokenImage.h"
#include "platform/ui/QmlEngineSetup.h"
#include "conversation/SpotlightViewModel.h"
#include "models/ModelRouting.h"
#include "panel/ActivityDisplay.h"
#include "panel/composer/ComposerControlsLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "panel/composer/SpotlightToolLabelModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "panel/ui/SpotlightView.h"
#include "platform/x11/PanelWindowHints.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCaptureButton, "tamsorvell.pravel.ScreenContext")

constexpr int applicationLimit = 6;

// A function-local static exists from its first use, whatever the order of static initialisation.
// It stays empty until the setter is called, and the readers take that as no update.
std::function<bool()> &defaultUpdateAvailability()
{
    static std::function<bool()> available;
    return available;
}

/// The project chip's ports given by the composition root.
ComposerControls::Ports &defaultProjectPorts()
{
    static ComposerControls::Ports ports;
    return ports;
}

/// The live instances, told when an update comes or goes.
QList<ComposerControls *> &liveControls()
{
    static QList<ComposerControls *> controls;
    return controls;
}

QVariantMap toolState(const ToolButtonLogic::State &state)
{
    // The opacity follows the active flag alone; a disabled or busy button is told only by its own
    // key.
    return { { u"enabled"_s, state.enabled }, { u"busy"_s, state.busy }, { u"active"_s, state.active },
        { u"opacity"_s, ToolButtonLogic::glyphOpacity(state.active) } };
}

/// Whether nothing else occupies the composer, so typed text may name an application.
bool composerIsIdle(const SpotlightViewInputs &in)
{
    // Everything here must hold at once: a single attached document, one still loading or a
    // running recording is enough to stop the application matches. The query text itself is not
    // looked at.
    return in.slashSuggestionCount == 0 && !in.hasConversationContent && !in.isStreaming && !in.showingRelease
        && !in.showingProjects && !in.showingHistory && !in.showingClipboard && !in.showingActions && !in.noteFlow
        && !in.folderDeleteFlow && !in.vaultCreateFlow && !in.calendarDeleteFlow && !in.memoryChangeFlow
        && !in.repoFlow && !in.slackPostFlow && in.attachedDocumentCount == 0 && in.loadingDocumentCount == 0
        && !in.isRecording && !in.isTranscribing;
}

/// The logo at `file` (":/…svg") in grey, its transparency kept; null when it cannot be drawn.
QImage greyLogoImage(const QString &file)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    constexpr int side = 64;
    // Format_ARGB32 keeps colours unmultiplied by alpha, so the grey computed below is right for
    // half-transparent edge pixels too.
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this fill the pixels the logo leaves
    // bare would be random.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the loop below writes to the pixels directly.
        QPainter painter(&image);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // qGray weighs (11r + 16g + 5b) / 32, so pure red (255, 0, 0) at alpha 128 becomes
            // (87, 87, 87) and keeps alpha 128.
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

ComposerControls::ComposerControls(QObject *parent)
    : ComposerControls(EventBus::shared(), SpotlightToolLabelModel::shared(), parent)
{
}

ComposerControls::ComposerControls(EventBus &bus, SpotlightToolLabelModel &labels, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_labels(labels)
{
    // The defaults are copied now, so a later call to one of the default setters reaches only
    // instances made after it.
    m_ports.updateAvailable = defaultUpdateAvailability();
    m_ports.activeProjectName = defaultProjectPorts().activeProjectName;
    m_ports.leaveProject = defaultProjectPorts().leaveProject;
    liveControls() << this;
}

void ComposerControls::setDefaultProjectPorts(
    std::function<QString()> activeProjectName, std::function<void()> leaveProject)
{
    defaultProjectPorts().activeProjectName = std::move(activeProjectName);
    defaultProjectPorts().leaveProject = std::move(leaveProject);
}

void ComposerControls::projectChanged()
{
    // A port is a plain function and cannot announce a new value. Whoever changes the project
    // calls this, so that projectChip() is read again on each live instance.
    for (ComposerControls *controls : std::as_const(liveControls()))
        Q_EMIT controls->changed();
}

void ComposerControls::setDefaultUpdateAvailability(std::function<bool()> available)
{
    defaultUpdateAvailability() = std::move(available);
}

void ComposerControls::updateAvailabilityChanged()
{
    // Does for the update port and toolbar() what projectChanged() does for the project chip.
    for (ComposerControls *controls : std::as_const(liveControls()))
        Q_EMIT controls->changed();
}

ComposerControls::~ComposerControls()
{
    // Must leave the list, or a later broadcast would signal through a destroyed object.
    liveControls().removeOne(this);
    if (m_view)
        m_view->setApplicationRows({});
}

QObject *ComposerControls::viewStateObject() const { return m_view; }

void ComposerControls::setViewStateObject(QObject *view) { setViewState(qobject_cast<SpotlightView *>(view)); }

QObject *ComposerControls::toolLabelsObject() const { return &m_labels; }

void ComposerControls::setViewState(SpotlightView *view)
{
    if (view == m_view)
        return;
    // The panel's pin connection is in this list too. If it were kept, connectView() would add a
    // second one and each pin change would be handled twice.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The old view has to give up its callbacks before m_view is overwritten, as no pointer to it
    // is left afterwards.
    if (m_view)
        m_view->setApplicationRows({});
    m_view = view;
    connectView();
    Q_EMIT viewStateChanged();
    Q_EMIT changed();
}

void ComposerControls::connectView()
{
    if (!m_view)
        return;
    m_connections << connect(m_view, &SpotlightView::stateChanged, this, &ComposerControls::changed)
                  << connect(m_view, &SpotlightView::attachmentsChanged, this, &ComposerControls::changed);
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        // Read at once, since the signal reports only later changes. The lambda may use the bare
        // panel pointer because it runs only from that panel's own signal.
        m_isPinned = panel->isPinned();
        m_connections << connect(panel, &SpotlightPanel::isPinnedChanged, this, [this, panel] {
            m_isPinned = panel->isPinned();
            Q_EMIT changed();
        });
    }
    // The view may outlive this object, so its callbacks hold a guarded pointer: once this object
    // is gone, the count is 0 and opening a row does nothing.
    QPointer<ComposerControls> self(this);
    m_view->setApplicationRows({
        [self](const SpotlightViewInputs &in) {
            if (!self || !composerIsIdle(in) || !self->applicationIndex())
                return 0;
            // Uses the same idle test and limit as applicationSuggestions(), because
            // openApplication() takes the row number as an index into that list.
            return int(self->applicationIndex()->matches(in.query, applicationLimit).size());
        },
        [self](int index) {
            if (self)
                self->openApplication(index);
        },
    });
}

// A result other than null means that m_view is set. openAttachPanel(), toggleSheet() and
// sourcesChip() rely on this when they use m_view after looking only at the view model.
SpotlightViewModel *ComposerControls::model() const { return m_view ? m_view->viewModel() : nullptr; }

void ComposerControls::setApplicationIndex(InstalledApplicationIndex *index)
{
    // An index passed in is not owned. One made here earlier is destroyed first, and after a null
    // the next use makes a new one.
    m_ownIndex.reset();
    m_index = index;
    if (index)
        connect(index, &InstalledApplicationIndex::applicationsChanged, this, &ComposerControls::changed);
    Q_EMIT changed();
}

// A const reader such as applications() can be the first to need the index, which is why the
// members are set through a non-const pointer.
InstalledApplicationIndex *ComposerControls::applicationIndex() const
{
    if (!m_index) {
        // Made on first use, so tests and previews that set their own never scan the desktop.
        auto *self = const_cast<ComposerControls *>(this);
        self->m_ownIndex = std::make_unique<InstalledApplicationIndex>();
        self->m_index = self->m_ownIndex.get();
        connect(self->m_index, &InstalledApplicationIndex::applicationsChanged, self, &ComposerControls::changed);
        // Started after the connection above, so that no change signal of the scan is missed.
        self->m_index->startScan(InstalledApplicationIndex::defaultRoots());
    }
    return m_index;
}

// Tool buttons.

QVariantMap ComposerControls::attachButton() const
{
    const SpotlightViewModel *vm = model();
    if (!vm)
        return toolState({ false, false, false });
    return toolState(ToolButtonLogic::attach(vm->isStreaming(), vm->canAttachMoreDocuments(),
        !vm->attachedDocuments().isEmpty(), vm->loadingDocumentCount()));
}

QVariantMap ComposerControls::captureButton() const
{
    const SpotlightViewModel *vm = model();
    if (!vm)
        return toolState({ false, false, false });
    // One attached screen capture is enough to set this; documents of other kinds do not count.
    bool screen = false;
    for (const AttachedDocument &document : vm->attachedDocuments())
        screen = screen || document.kind == AttachedDocument::Kind::screen;
    return toolState(ToolButtonLogic::capture(
        vm->isStreaming(), vm->canAttachMoreDocuments(), vm->isCapturingContext(), screen));
}

QVariantMap ComposerControls::webButton() const
{
    const SpotlightViewModel *vm = model();
    if (!vm)
        return toolState({ false, false, false });
    return toolState(
        ToolButtonLogic::web(vm->isStreaming(), vm->autoModelEnabled(), vm->selectedModel(), vm->webSearchEnabled()));
}

QVariantMap ComposerControls::expandButton() const
{
    const SpotlightViewModel *vm = model();
    // Having no view model counts as streaming, so both cases give the same button.
    return toolState(ToolButtonLogic::expand(!vm || vm->isStreaming()));
}

void ComposerControls::toggleWebSearch()
{
    if (SpotlightViewModel *vm = model())
        vm->setWebSearchEnabled(!vm->webSearchEnabled());
}

void ComposerControls::openAttachPanel()
{
    SpotlightViewModel *vm = model();
    // Asks attachButton() itself, so the click and the button's look follow one rule and a click
    // that comes too late does nothing.
    if (!vm || !attachButton().value(u"enabled"_s).toBool())
        return;
    // The user may choose a file much later, when the view model could be gone.
    QPointer<SpotlightViewModel> target(vm);
    m_view->presentFilePicker(true, [target](const QUrl &url) {
        if (target)
            target->attachFiles(url);
    });
}

void ComposerControls::captureTapped()
{
    qCDebug(lcCaptureButton) << "Capture button tapped.";
    // The port replaces the event, so a tap leads to one of the two and not to both.
    if (m_ports.presentScreenPicker)
        m_ports.presentScreenPicker();
    else
        m_bus.post(EventNames::screenPickerRequested);
}

void ComposerControls::expand()
{
    const SpotlightViewModel *vm = model();
    // A second call while the editor is open stops here and does not ask for focus again.
    if (!vm || vm->isStreaming() || m_isExpandedComposing)
        return;
    m_isExpandedComposing = true;
    // The focus request runs after changed() below has announced the open editor, not before it.
    QTimer::singleShot(0, this, [this] { raise(m_composerFocusToken); });
    Q_EMIT changed();
}

// Model menu.

namespace {

// modelRows() and pickModel() both work from these inputs, so a row drawn as disabled is also
// refused when picked.
ModelMenuLogic::Inputs menuInputs(const SpotlightViewModel &vm)
{
    return { vm.autoModelEnabled(), vm.selectedModel(), vm.conversationHoldsGoogleData(),
        [](AIModel m) { return routeForModel(m) != ChatRoute::unavailable; },
        [](AIModel m) { return supportsImageInput(m); } };
}

} // namespace

QVariantMap ComposerControls::modelMenu() const
{
    const SpotlightViewModel *vm = model();
    if (!vm)
        return { { u"label"_s, u"Auto"_s }, { u"enabled"_s, false } };
    const ModelMenuLogic::Inputs in = menuInputs(*vm);
    return { { u"label"_s, ModelMenuLogic::menuLabel(in) },
        { u"tooltip"_s, ModelMenuLogic::menuTooltip(in.autoModelEnabled) }, { u"enabled"_s, !vm->isStreaming() },
        { u"showsWand"_s, in.autoModelEnabled }, { u"autoChecked"_s, in.autoModelEnabled } };
}

QVariantList ComposerControls::modelRows() const
{
    QVariantList rows;
    const SpotlightViewModel *vm = model();
    if (!vm)
        return rows;
    for (const ModelMenuLogic::Row &row : ModelMenuLogic::rows(menuInputs(*vm))) {
        rows << QVariantMap { { u"id"_s, row.model.rawValue() }, { u"label"_s, row.label },
            { u"checked"_s, row.checked }, { u"enabled"_s, row.enabled }, { u"tooltip"_s, row.tooltip } };
    }
    return rows;
}

void ComposerControls::pickAuto()
{
    if (SpotlightViewModel *vm = model(); vm && !vm->isStreaming())
        vm->setAutoModelEnabled(true);
}

void ComposerControls::pickModel(const QString &modelID)
{
    SpotlightViewModel *vm = model();
    const std::optional<AIModel> picked = AIModel::fromRawValue(modelID);
    // The state may have changed since the menu was drawn, so the row is judged again from current
    // inputs. An id that matches no model ends here as well.
    if (!vm || !picked || vm->isStreaming() || !ModelMenuLogic::row(*picked, menuInputs(*vm)).enabled)
        return;
    // A pick by hand also ends the automatic choice, which would otherwise stay on beside it.
    vm->setAutoModelEnabled(false);
    vm->setSelectedModel(*picked);
}

void ComposerControls::focusComposer()
{
    // The view is fixed now, so if the view state is replaced before the timer fires, the request
    // does not go to the new one.
    QPointer<SpotlightView> view(m_view);
    QTimer::singleShot(0, this, [view] {
        if (view)
            Q_EMIT view->focusRequested();
    });
}

// Header and toolbar.

QVariantMap ComposerControls::header() const
{
    const SpotlightViewModel *vm = model();
    const QString recent = vm ? vm->recentPromptTitle() : QString();
    const bool history = vm && vm->showingHistory();
    // Without a view the title falls back to a fixed text. It dims from 0.58 to 0.3 while the
    // prompt editor is open.
    return { { u"title"_s, m_view ? m_view->headerTitle() : u"New conversation"_s },
        { u"titleEnabled"_s, HeaderLogic::titleEnabled(recent, vm && vm->isStreaming()) },
        { u"titleOpacity"_s, m_isEditingPromptTitle ? 0.3 : 0.58 }, { u"showsPencil"_s, !recent.isEmpty() },
        { u"historyTooltip"_s, HeaderLogic::historyTooltip(history) }, { u"showingHistory"_s, history },
        { u"pinTooltip"_s, HeaderLogic::pinTooltip(m_isPinned) },
        { u"pinSymbol"_s, m_isPinned ? u"pin.fill"_s : u"pin"_s } };
}

QVariantMap ComposerControls::toolbar() const
{
    const SpotlightViewModel *vm = model();
    const bool update = m_ports.updateAvailable && m_ports.updateAvailable();
    // showingProjects is read by name through property(). A name the object does not have gives an
    // invalid QVariant, which toBool() turns into false.
    return { { u"settingsTitle"_s, HeaderLogic::settingsTitle(update) }, { u"updateAvailable"_s, update },
        { u"projectsActive"_s, vm && vm->property("showingProjects").toBool() },
        { u"historyActive"_s, vm && vm->showingHistory() }, { u"pinTitle"_s, HeaderLogic::pinTitle(m_isPinned) },
        { u"pinSymbol"_s, m_isPinned ? u"pin.fill"_s : u"pin"_s } };
}

void ComposerControls::startPromptTitleEdit()
{
    const SpotlightViewModel *vm = model();
    // The same rule as titleEnabled in header(), applied again for a click that arrives after the
    // state changed.
    if (!vm || !HeaderLogic::titleEnabled(vm->recentPromptTitle(), vm->isStreaming()))
        return;
    // Filled before changed() goes out, so the editor opens with the prompt already in it.
    m_promptTitleDraft = vm->recentPromptTitle();
    m_isEditingPromptTitle = true;
    QTimer::singleShot(0, this, [this] { raise(m_editorFocusToken); });
    Q_EMIT changed();
}

void ComposerControls::toggleHistory()
{
    SpotlightViewModel *vm = model();
    if (!vm)
        return;
    // Both other sheets are switched off even when this click closes the history, so at most one
    // of the three is left showing.
    vm->setProperty("showingProjects", false);
    vm->setProperty("showingClipboard", false);
    vm->setShowingHistory(!vm->showingHistory());
}

void ComposerControls::toggleSheet(const QString &sheet)
{
    SpotlightViewModel *vm = model();
    if (!vm || (sheet != u"projects"_s && sheet != u"history"_s))
        return;
    // Comes before the toggle below, which therefore works from the flags as the new conversation
    // leaves them.
    if (vm->hasConversationContent() || vm->isStreaming())
        m_view->startNewConversation();
    const bool projects = sheet == u"projects"_s;
    // Only the other sheet is closed here. The requested one is toggled at the end, so asking for
    // "history" twice opens it and closes it again.
    if (projects)
        vm->setShowingHistory(false);
    else
        vm->setProperty("showingProjects", false);
    vm->setProperty("showingClipboard", false);
    if (projects)
        vm->setProperty("showingProjects", !vm->property("showingProjects").toBool());
    else
        vm->setShowingHistory(!vm->showingHistory());
}

void ComposerControls::openSettings() { m_bus.post(EventNames::openSettingsRequested); }

void ComposerControls::openSettingsFromToolbar()
{
    // Read before the settings open, so the choice of section belongs to the button as it was
    // clicked. The section event is posted after the open event.
    const bool update = m_ports.updateAvailable && m_ports.updateAvailable();
    openSettings();
    if (update)
        m_bus.post(EventNames::settingsSectionRequested, u"general"_s);
}

void ComposerControls::togglePin()
{
    // Kept here as well as in the panel, so the pin symbols change even when there is no current
    // panel.
    m_isPinned = !m_isPinned;
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        panel->setPinned(m_isPinned);
        if (m_isPinned)
            PanelWindowHints::apply(panel);
    }
    Q_EMIT changed();
}

void ComposerControls::startNewConversationLater()
{
    QPointer<SpotlightView> view(m_view);
    QTimer::singleShot(0, this, [view] {
        if (view)
            view->startNewConversation();
    });
}

void ComposerControls::clearQuery()
{
    if (SpotlightViewModel *vm = model())
        vm->setQuery(QString());
}

// Chips.

QVariantMap ComposerControls::sourcesChip() const
{
    const SpotlightViewModel *vm = model();
    const QList<MentionSource> mentioned
        = vm ? ComposerQueryLogic::mentionedSources(vm->query()) : QList<MentionSource>();
    // Having no view model also ends here, so m_view is set in the lines below.
    if (mentioned.isEmpty())
        return { { u"visible"_s, false } };
    const ComposerAvailability availability = m_view->currentVocabulary().availability;
    const ChipLogic::SourcesChip chip = ChipLogic::sourcesChip(mentioned);
    QVariantList icons;
    for (qsizetype i = 0; i < chip.shown.size(); ++i) {
        const MentionSource source = chip.shown.at(i);
        // The z value falls along the row so that an earlier icon ranks above the next: with three
        // icons shown the values are 3, 2 and 1.
        icons << QVariantMap { { u"source"_s, MentionSources::rawValue(source) },
            { u"logo"_s, MentionTokenImage::logoUrl(MentionSources::logoAsset(source)) },
            { u"symbol"_s, MentionSources::symbolName(source) },
            { u"available"_s, MentionSources::isAvailable(source, availability) },
            { u"z"_s, int(chip.shown.size() - i) } };
    }
    return { { u"visible"_s, true }, { u"icons"_s, icons }, { u"count"_s, chip.count },
        { u"tooltip"_s, chip.tooltip }, { u"accessibilityLabel"_s, chip.accessibilityLabel },
        { u"trailingPadding"_s, chip.trailingPadding } };
}

QVariantMap ComposerControls::commandChip() const
{
    const SpotlightViewModel *vm = model();
    const ComposerVocabulary vocabulary = m_view ? m_view->currentVocabulary() : ComposerVocabulary {};
    const auto command = vm ? ComposerQueryLogic::typedCommand(vm->query(), vocabulary) : std::nullopt;
    if (!command)
        return { { u"visible"_s, false } };
    const std::optional<QString> logo = SlashCommands::logoAsset(*command, vocabulary.availability);
    // The tint is looked up by logo, so a command without a logo has none. hasTint then tells QML
    // that the white in the map is only a filler.
    const std::optional<QColor> tint = logo ? LogoTints::logoTint(*logo) : std::nullopt;
    return { { u"visible"_s, true }, { u"title"_s, SlashCommands::title(*command) },
        { u"symbol"_s, SlashCommands::symbolName(*command) }, { u"logo"_s, MentionTokenImage::logoUrl(logo) },
        { u"hasTint"_s, tint.has_value() }, { u"tint"_s, tint.value_or(QColor(Qt::white)) },
        { u"tooltip"_s, ChipLogic::commandTooltip(*command) } };
}

QVariantMap ComposerControls::skillChip() const
{
    const SpotlightViewModel *vm = model();
    const auto skill = vm && m_view ? ComposerQueryLogic::typedSkill(vm->query(), m_view->currentVocabulary())
                                    : std::nullopt;
    if (!skill)
        return { { u"visible"_s, false } };
    return { { u"visible"_s, true }, { u"title"_s, skill->name }, { u"symbol"_s, u"wand.and.stars"_s },
        { u"tooltip"_s, u"Skill applied to this message"_s } };
}

QVariantMap ComposerControls::projectChip() const
{
    const QString name = m_ports.activeProjectName ? m_ports.activeProjectName() : QString();
    // An unset port and a project without a name both hide the chip.
    if (name.isEmpty())
        return { { u"visible"_s, false } };
    return { { u"visible"_s, true }, { u"name"_s, name },
        { u"tooltip"_s, u"Open project \u2014 click \u2715 to leave"_s } };
}

void ComposerControls::openProjects()
{
    SpotlightViewModel *vm = model();
    if (!vm)
        return;
    // Unlike toggleSheet(), this does not start a new conversation, and a second call leaves the
    // projects showing.
    vm->setShowingHistory(false);
    vm->setProperty("showingProjects", true);
}

QStringList ComposerControls::unsetPortNames() const
{
    // Only the two project ports are reported. The others have a substitute when unset: an event
    // for the screen picker, the desktop for the launcher and "no update" for the availability.
    QStringList unset;
    if (!m_ports.activeProjectName)
        unset << u"ComposerControls::Ports::activeProjectName"_s;
    if (!m_ports.leaveProject)
        unset << u"ComposerControls::Ports::leaveProject"_s;
    return unset;
}

void ComposerControls::leaveProject()
{
    if (m_ports.leaveProject)
        m_ports.leaveProject();
    // Sent after the port has run, so the chip is built from the name that holds then.
    Q_EMIT changed();
}

QString ComposerControls::greyLogo(const QString &logoUrl) const
{
    // Only resource addresses can be redrawn; anything else, the empty string included, comes back
    // unchanged.
    if (!logoUrl.startsWith(u"qrc:"_s))
        return logoUrl;
    auto found = m_greyLogos.constFind(logoUrl);
    if (found == m_greyLogos.constEnd()) {
        // Cutting off "qrc" leaves the colon that begins a resource path: "qrc:/logos/a.svg"
        // becomes ":/logos/a.svg".
        const QImage image = greyLogoImage(logoUrl.mid(3));
        // A logo that cannot be drawn is stored as its own address, so it appears in colour and is
        // not tried again.
        found = m_greyLogos.insert(logoUrl, image.isNull() ? logoUrl : QmlEngineSetup::imageDataUrl(image));
    }
    return *found;
}

QVariant ComposerControls::brandColor(const QString &logoAsset) const
{
    const std::optional<QColor> tint = logoAsset.isEmpty() ? std::nullopt : LogoTints::logoTint(logoAsset);
    // An invalid QVariant arrives in QML as undefined, which cannot be mistaken for a colour.
    return tint ? QVariant(*tint) : QVariant();
}

// Suggestion panel.

QVariantMap ComposerControls::suggestionHeader() const
{
    const SpotlightViewModel *vm = model();
    if (!vm || !m_view)
        return {};
    const int rows = int(m_view->suggestions().size());
    if (m_view->isMentionQuery())
        return { { u"title"_s, u"Bring in context"_s },
            { u"subtitle"_s, SuggestionTextLogic::chooserSubtitle(vm->query(), rows) } };
    return { { u"title"_s, u"Command palette"_s },
        { u"subtitle"_s, SuggestionTextLogic::paletteSubtitle(vm->query(), rows) } };
}

QVariantList ComposerControls::paletteGroups() const
{
    QVariantList result;
    const SpotlightViewModel *vm = model();
    // A mention query shows the source chooser instead, which has no groups.
    if (!vm || !m_view || m_view->isMentionQuery())
        return result;
    const auto rows = ComposerQueryLogic::slashSuggestions(vm->query(), m_view->currentVocabulary());
    for (const SuggestionTextLogic::Group &group : SuggestionTextLogic::groups(rows)) {
        result << QVariantMap { { u"title"_s, SuggestionTextLogic::groupTitle(group.kind).toUpper() },
            { u"count"_s, group.count }, { u"firstIndex"_s, group.firstIndex } };
    }
    return result;
}

// Floating editors.

void ComposerControls::setPromptTitleDraft(const QString &draft)
{
    // Stops the echo when a text field writes back the text it has just been given.
    if (draft == m_promptTitleDraft)
        return;
    m_promptTitleDraft = draft;
    Q_EMIT changed();
}

bool ComposerControls::canSendFromComposer() const { return m_view && m_view->canSend(); }

void ComposerControls::raise(int &token)
{
    // The number has no meaning of its own; that it changed is the request. Asking twice is
    // therefore noticed, where a flag that is already true would show no change.
    ++token;
    Q_EMIT changed();
}

void ComposerControls::cancelPromptTitleEdit()
{
    m_isEditingPromptTitle = false;
    m_promptTitleDraft.clear();
    Q_EMIT changed();
}

void ComposerControls::resendEditedPrompt()
{
    // Copied first, because cancelPromptTitleEdit() clears the draft.
    const QString taken = m_promptTitleDraft;
    cancelPromptTitleEdit();
    if (SpotlightViewModel *vm = model())
        vm->resendEditedPrompt(taken);
}

void ComposerControls::collapseExpandedComposer()
{
    m_isExpandedComposing = false;
    Q_EMIT changed();
    QPointer<SpotlightView> view(m_view);
    QTimer::singleShot(0, this, [view] {
        if (view)
            Q_EMIT view->focusRequested();
    });
}

void ComposerControls::submitExpandedComposer()
{
    // Tested before anything closes, so the editor stays open when there is nothing that can be
    // sent.
    if (!canSendFromComposer())
        return;
    m_isExpandedComposing = false;
    Q_EMIT changed();
    QPointer<SpotlightView> view(m_view);
    QTimer::singleShot(0, this, [view] {
        // The view or its model may have gone since the timer was set, so both are tested again.
        if (view && view->viewModel()) {
            // Makes the list follow the newest content again, as AnswerScrollModel::follow() does,
            // before send() adds to it.
            view->scrollBox().reset();
            view->viewModel()->send();
        }
    });
}

void ComposerControls::dismissFloatingCard()
{
    // The expanded composer goes first: if the title editor were open too, it would take a second
    // call to close it.
    if (m_isExpandedComposing)
        collapseExpandedComposer();
    else
        cancelPromptTitleEdit();
}

bool ComposerControls::handleEditorKey(const QString &editor, int key, int modifiers)
{
    // Any name other than "prompt" is taken as the expanded composer.
    const bool prompt = editor == u"prompt"_s;
    if (key == Qt::Key_Escape) {
        if (prompt)
            cancelPromptTitleEdit();
        else
            collapseExpandedComposer();
        return true;
    }
    // Only Shift is looked at, so Ctrl+Return submits like plain Return, while Shift+Return gives
    // false and is left to the text field.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & Qt::ShiftModifier)) {
        if (prompt)
            resendEditedPrompt();
        else
            submitExpandedComposer();
        return true;
    }
    return false;
}

// Applications.

QList<InstalledApplicationIndex::Application> ComposerControls::applicationSuggestions() const
{
    if (!m_view || !model())
        return {};
    // Worked out anew at each call and not cached, so the rows belong to the query as it is at
    // that moment.
    const SpotlightViewInputs in = m_view->inputs();
    if (!composerIsIdle(in))
        return {};
    return applicationIndex()->matches(in.query, applicationLimit);
}

QVariantList ComposerControls::applications() const
{
    QVariantList rows;
    for (const InstalledApplicationIndex::Application &app : applicationSuggestions()) {
        const QString path = app.path();
        // Icons are kept by path, and a missing one is kept as an empty string, so rebuilding the
        // rows while the user types does not load them again.
        auto url = m_iconUrls.constFind(path);
        if (url == m_iconUrls.constEnd()) {
            const QImage image = applicationIndex()->icon(app);
            url = m_iconUrls.insert(path, image.isNull() ? QString() : QmlEngineSetup::imageDataUrl(image));
        }
        rows << QVariantMap { { u"id"_s, path }, { u"name"_s, app.name }, { u"icon"_s, *url },
            { u"tooltip"_s, QString(u"Open "_s + app.name) } };
    }
    return rows;
}

void ComposerControls::openApplication(int index)
{
    const QList<InstalledApplicationIndex::Application> apps = applicationSuggestions();
    SpotlightViewModel *vm = model();
    if (apps.isEmpty() || !vm)
        return;
    // The list may have shrunk since the row was drawn, so the index is brought into range: with
    // four rows, 5 becomes 3 and -1 becomes 0.
    const InstalledApplicationIndex::Application app = apps.at(std::clamp(index, 0, int(apps.size()) - 1));
    // Cleared only after the application has been chosen, since the matches are computed from the
    // query.
    vm->setQuery(QString());
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->dismiss();
    ApplicationLauncher::open(app, m_ports.launcher ? *m_ports.launcher : ApplicationLauncher::Platform::desktop());
}

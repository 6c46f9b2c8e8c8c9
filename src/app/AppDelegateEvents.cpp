// The event-bus observers of the shell, the paste monitor and the push-to-talk monitors.
#include "app/AppDelegate.h"
#include "app/MemoryRelease.h"

#include "app/PushToTalk.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/keys/X11ModifierWatcher.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTimer>

namespace {

/// Key-down events of the panel: the paste shortcut in its text field may become an attachment.
class PasteMonitor : public QObject {
public:
    // The panel is held through a QPointer, which turns null when the panel is destroyed, so the
    // monitor can outlive it and simply stops matching.
    PasteMonitor(QPointer<SpotlightPanel> panel, std::function<bool()> handler)
        : m_panel(std::move(panel))
        , m_handler(std::move(handler))
    {
    }

protected:
    // Returning true ends delivery, so the text field never sees the key press; returning false
    // lets an ordinary text paste go on. Installed on the application, the filter is asked about
    // events of other objects too, so the cheap type test comes first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses addressed to the panel window itself count, not those sent to other
        // windows or to items inside the panel.
        if (event->type() != QEvent::KeyPress || !m_panel || watched != m_panel.data())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt::Key_V is the same for upper and lower case, so Shift shows up only in the flags.
        if (!isPasteShortcut(flagsOf(key->modifiers()), key->key() == Qt::Key_V ? QStringLiteral("v") : QString()))
            return false;
        // The handler is asked only while the panel has window focus and the cursor is in a text
        // input.
        if (QGuiApplication::focusWindow() != m_panel.data() || !isTextField(m_panel->activeFocusItem()))
            return false;
        // The handler's answer becomes the filter's: true swallows the key press. The test before
        // the call matters because calling an empty std::function throws.
        return m_handler && m_handler();
    }

private:
    /// Qt's own convention: Control is the platform's command key, Meta its control key.
    static quint64 flagsOf(Qt::KeyboardModifiers modifiers)
    {
        // Flags are combined bit by bit: Ctrl+Shift gives command | shift, and no modifier gives
        // 0.
        quint64 flags = 0;
        if (modifiers & Qt::ControlModifier)
            flags |= KeyEventFlags::command;
        if (modifiers & Qt::MetaModifier)
            flags |= KeyEventFlags::control;
        if (modifiers & Qt::AltModifier)
            flags |= KeyEventFlags::option;
        if (modifiers & Qt::ShiftModifier)
            flags |= KeyEventFlags::shift;
        return flags;
    }
    static bool isTextField(const QQuickItem *item)
    {
        // inherits() compares class names through the meta-object, so subclasses of the two types
        // match as well. A null item, when nothing has focus, gives false.
        return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
    }

    QPointer<SpotlightPanel> m_panel;
    std::function<bool()> m_handler;
};

} // namespace

// Connects each bus event to the delegate's action for it. Call it once: a second call would add a
// second set of connections, and each action would then run twice per post.
void AppDelegate::addNotificationObservers()
{
    EventBus *bus = &EventBus::shared();
    // Each observer handles one name and runs its work on a later turn of the event loop, never
    // inside the post; the connection's context ends it with the delegate.
    const auto observe = [this, bus](const QString &name,
                             std::function<void(const QVariant &, const QVariantMap &)> handler) {
        // The bus has one signal for all names, so each observer is called on every post and
        // filters by its own name.
        m_observers.push_back(connect(bus, &EventBus::posted, this,
            [name, handler = std::move(handler)](const QString &posted, const QVariant &object,
                const QVariantMap &userInfo) {
                if (posted == name)
                    handler(object, userInfo);
            }));
    };
    // A zero timer fires once control is back in the event loop. With the delegate as its context,
    // pending work is dropped if the delegate is destroyed first.
    const auto later = [this](std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); };
    const auto saveBoth = [this] {
        saveChatPanelFrame();
        saveSpotlightAnchor();
    };

    // The payload is unpacked during the post, while its references are valid, and only plain
    // values travel into the deferred call. An object that holds no number is ignored.
    observe(EventNames::contentHeightChanged, [this, later](const QVariant &object, const QVariantMap &userInfo) {
        const std::optional<double> height = EventBus::numberObject(object);
        if (!height)
            return;
        const bool animated = EventBus::animatedFlag(userInfo);
        later([this, height = *height, animated] { animateResize(height, animated); });
    });
    // m_memoryRelease is used without a check, so it has to exist before the panel can hide.
    observe(EventNames::panelWillHide, [this, later, saveBoth](const QVariant &, const QVariantMap &) {
        later(saveBoth);
        // Once off screen, what the last answers left behind goes back to the system.
        m_memoryRelease->schedule();
    });
    observe(EventNames::spotlightPanelMoved, [later, saveBoth](const QVariant &, const QVariantMap &) { later(saveBoth); });
    observe(EventNames::chatModeActivated,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { enterChatMode(); }); });
    observe(EventNames::chatModeDeactivated,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { exitChatMode(); }); });
    // The opacity is read at the moment of the post, not when the deferred call runs. A value that
    // doesn't convert to a number is passed on as 0.
    observe(EventNames::transparencyChanged, [this, later](const QVariant &, const QVariantMap &) {
        const double opacity
            = Settings::convert<double>(settings().storedValue(SettingsKeys::windowOpacity.name)).value_or(0);
        later([this, opacity] { applyWindowOpacity(opacity); });
    });
    observe(EventNames::screenSharePrivacyChanged,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { applyScreenSharePrivacy(); }); });
    // Made before the observer for openSettingsRequested is connected, so no request can arrive
    // ahead of it.
    makeSettingsWindowController();
    observe(EventNames::openSettingsRequested,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { showSettingsWindow(); }); });
    observe(EventNames::resumePanelRequested,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { resumePanel(); }); });
    observe(EventNames::screenPickerRequested,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { presentScreenPicker(); }); });
    observe(EventNames::openWatchRequested, [this, later](const QVariant &object, const QVariantMap &) {
        const std::optional<QUrl> url = EventBus::urlObject(object);
        // A missing URL, or one that chooseWatchPanel refuses, ends here and never reaches
        // openWatchPanel.
        if (!url || chooseWatchPanel({}, *url).kind == WatchPanelChoice::Kind::refuse)
            return;
        later([this, url = *url] { openWatchPanel(url); });
    });
    observe(EventNames::signOutRequested,
        [this, later](const QVariant &, const QVariantMap &) { later([this] { signOut(); }); });
    observe(EventNames::accessRevoked, [this, later](const QVariant &, const QVariantMap &) {
        // Both steps share one deferred call, so the panels are closed before the sign-in window
        // shows and no other event is handled in between.
        later([this] {
            closePanelsForSignOut();
            showSignInWindow();
        });
    });
    observe(EventNames::screenContextEnableRequested, [this, later](const QVariant &, const QVariantMap &) {
        later([this] { promptScreenContextPermission(); });
    });
    observe(EventNames::screenCapturePermissionDenied, [this, later](const QVariant &, const QVariantMap &) {
        later([this] { promptScreenCaptureDenied(); });
    });
}

void AppDelegate::installKeyDownMonitor()
{
    QPointer<AppDelegate> self(this);
    // pasteHandler is looked up on each key press, so it can be set or replaced after
    // installation. While it is empty the monitor answers false and pasting works as usual.
    auto monitor = std::make_unique<PasteMonitor>(QPointer<SpotlightPanel>(m_panel.get()), [self] {
        return self && self->pasteHandler && self->pasteHandler();
    });
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(monitor.get());
    // The application doesn't own its event filters. The monitor lives as long as this member, and
    // Qt drops the filter when the monitor is destroyed.
    m_pasteMonitor = std::move(monitor);
}

void AppDelegate::installDictationKeyMonitors()
{
    // Every hook checks this pointer first: once the delegate is gone, the queries answer false
    // and the actions do nothing.
    QPointer<AppDelegate> self(this);
    PushToTalk::Hooks hooks;
    hooks.panelVisible = [self] { return self && self->isPanelVisible(); };
    hooks.isAuthenticated = [self] { return self && self->hasAccountAccess(); };
    hooks.togglePanel = [self](bool fromDictation) {
        if (self)
            self->togglePanel(false, std::nullopt, std::nullopt, fromDictation);
    };
    hooks.startRecording = [self](bool askSession) {
        if (self && self->startRecording)
            self->startRecording(askSession);
    };
    hooks.stopRecording = [self] {
        if (self && self->stopRecording)
            self->stopRecording();
    };
    // Built before the early returns below, so handleDictationKey has a receiver even when no
    // watcher is running.
    m_pushToTalk = std::make_unique<PushToTalk>(settings(), std::move(hooks));
    if (!m_services.modifierWatcher)
        return;
    // One desktop-wide source covers the panel's own windows too; a repeated press is ignored.
    auto watcher = std::make_unique<X11ModifierWatcher>();
    // Returning here destroys the local watcher and leaves m_modifierWatcher as it was.
    if (!watcher->isAvailable()) {
        qCInfo(lcApp) << "Push-to-talk is unavailable: the display offers no XInput2";
        return;
    }
    // Connected through the raw pointer before ownership moves to the member; moving a unique_ptr
    // leaves the object in place, so the connection holds.
    m_modifierConnection
        = connect(watcher.get(), &X11ModifierWatcher::flagsChanged, this, &AppDelegate::handleDictationKey);
    m_modifierWatcher = std::move(watcher);
}

void AppDelegate::handleDictationKey(quint32 keyCode, quint64 modifierFlags)
{
    if (m_pushToTalk)
        m_pushToTalk->handleDictationKey(keyCode, modifierFlags);
}

// One watcher serves the whole desktop, so the count is 1 when it is installed and 0 otherwise,
// for example when the modifierWatcher service is off or XInput2 is missing.
int AppDelegate::dictationMonitorCount() const
{
    return m_modifierWatcher ? 1 : 0;
}

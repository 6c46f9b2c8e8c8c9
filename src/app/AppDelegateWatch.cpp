/*
 * Opens, reuses and closes the windows beside the main panel: several web watch panels and a
 * single screen picker. Two adapters put the concrete windows behind the shell's interfaces, and
 * the services may supply other implementations. For an address, openWatchPanel acts on the
 * decision of chooseWatchPanel, with m_watchPanels kept in order from oldest to newest. A closing
 * window reports through onClose, which takes it out of the delegate at once but deletes it on a
 * later event loop turn, because the call comes from the window itself. Sign-out clears those
 * handlers before it closes anything.
 */
#include "app/AppDelegate.h"

#include "onboarding/ui/FirstRunWindow.h"
#include "base/settings/Settings.h"
#include "context/ui/ScreenPickerModel.h"
#include "base/settings/SettingsKeys.h"
#include "panel/ui/SpotlightPanel.h"
#include "panel/ui/WatchPanel.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The shell's watch panel drawn by the panel's web view window.
class WebWatchPanel final : public WatchPanelWindow {
public:
    explicit WebWatchPanel(std::unique_ptr<WatchPanel> panel)
        : m_panel(std::move(panel))
    {
        // onClose is looked up when the panel closes, not here, so the delegate can set it after
        // construction and clear it at sign-out.
        m_panel->onClose = [this] {
            if (onClose)
                onClose();
        };
    }
    [[nodiscard]] QUrl currentURL() const override { return m_panel->currentUrl(); }
    void load(const QUrl &url) override { m_panel->load(url); }
    void orderFrontAndMakeKey() override
    {
        if (QQuickWindow *window = m_panel->window()) {
            window->show();
            window->raise();
            window->requestActivate();
        }
    }
    // X11 cannot keep one window out of a capture (see applyScreenSharePrivacy).
    void setHiddenFromCapture(bool) override { }
    void close() override { m_panel->closePlayer(); }

private:
    std::unique_ptr<WatchPanel> m_panel;
};

// The shell's screen picker drawn by the context layer's picker window, which closes itself.
class QmlScreenPicker final : public ScreenPickerWindow {
public:
    /// `cancelled` runs when the user chose Cancel (the window then closes itself).
    QmlScreenPicker(QQuickWindow *window, std::function<void()> cancelled)
        : m_window(window)
    {
        // Tied to the window's destruction rather than its closing, so onClose runs only once the
        // window is really going. The connection has no context object, which is why the
        // destructor must cut it.
        m_destroyed = QObject::connect(window, &QObject::destroyed, [this] {
            if (onClose)
                onClose();
        });
        // The model is looked up among the window's children; without one, Cancel is simply not
        // reported.
        if (auto *model = window->findChild<ScreenPickerModel *>())
            m_cancelled = QObject::connect(model, &ScreenPickerModel::cancelled, std::move(cancelled));
    }
    ~QmlScreenPicker() override
    {
        // The window can outlive this adapter, since close() only schedules its deletion; a
        // connection left in place would then call into a destroyed object.
        QObject::disconnect(m_destroyed);
        QObject::disconnect(m_cancelled);
    }
    void orderFrontAndMakeKey() override
    {
        if (m_window) {
            m_window->show();
            m_window->raise();
            m_window->requestActivate();
        }
    }
    [[nodiscard]] bool isVisible() const override { return m_window && m_window->isVisible(); }
    void close() override
    {
        if (m_window) {
            // Closing only hides the window; the deferred deletion is what leads to `destroyed`
            // and so to onClose.
            m_window->close();
            m_window->deleteLater();
        }
    }

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_destroyed;
    QMetaObject::Connection m_cancelled;
};

} // namespace

AppDelegate::WatchPanelChoice AppDelegate::chooseWatchPanel(const QList<QUrl> &open, const QUrl &url)
{
    // A watch panel is a web view: other schemes (file, javascript, custom handlers) never load.
    const QString scheme = url.scheme().toLower();
    // An address without a host is refused even when its scheme is http or https.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http"_L1 && scheme != "https"_L1))
        return { WatchPanelChoice::Kind::refuse, -1 };
    // Tested before the limit, so an address already on show is raised even when no more panels
    // may open.
    const qsizetype shown = open.indexOf(url);
    if (shown >= 0)
        return { WatchPanelChoice::Kind::raise, int(shown) };
    // Index 0 is the oldest because `open` follows the order of m_watchPanels, where new and
    // reused panels go to the back.
    if (open.size() >= maxWatchPanels)
        return { WatchPanelChoice::Kind::reuseOldest, 0 };
    return { WatchPanelChoice::Kind::openNew, -1 };
}

void AppDelegate::openWatchPanel(const QUrl &url)
{
    // Built in the order of m_watchPanels, so the index in the choice applies to both lists.
    QList<QUrl> shown;
    for (const std::unique_ptr<WatchPanelWindow> &panel : m_watchPanels)
        shown.append(panel->currentURL());
    const WatchPanelChoice choice = chooseWatchPanel(shown, url);
    // Leaves before the main panel is dismissed: a refused address changes nothing on screen.
    if (choice.kind == WatchPanelChoice::Kind::refuse)
        return;
    // The page takes the user's attention: the main panel steps aside.
    if (m_panel)
        m_panel->dismiss();
    switch (choice.kind) {
    case WatchPanelChoice::Kind::refuse:
        return;
    case WatchPanelChoice::Kind::raise:
        m_watchPanels.at(std::size_t(choice.index))->orderFrontAndMakeKey();
        return;
    case WatchPanelChoice::Kind::reuseOldest: {
        // The reused panel moves to the back and counts as the newest. With a limit of three, say,
        // panels A, B, C become B, C, A, and B is the next to be reused. The window object stays
        // the same, so its onClose still finds it.
        std::unique_ptr<WatchPanelWindow> oldest = std::move(m_watchPanels.front());
        m_watchPanels.erase(m_watchPanels.begin());
        oldest->load(url);
        oldest->orderFrontAndMakeKey();
        m_watchPanels.push_back(std::move(oldest));
        return;
    }
    case WatchPanelChoice::Kind::openNew:
        break;
    }
    std::unique_ptr<WatchPanelWindow> panel;
    if (m_services.makeWatchPanel) {
        panel = m_services.makeWatchPanel(url);
    } else if (std::unique_ptr<WatchPanel> web = WatchPanel::open(m_engine, url)) {
        panel = std::make_unique<WebWatchPanel>(std::move(web));
    }
    if (!panel)
        return;
    // Kept because `panel` is moved into the list below; the handler uses the pointer to recognise
    // its own entry.
    WatchPanelWindow *made = panel.get();
    QPointer<AppDelegate> self(this);
    made->onClose = [self, made] {
        if (!self)
            return;
        auto &panels = self->m_watchPanels;
        const auto found = std::find_if(panels.begin(), panels.end(), [&](const auto &p) { return p.get() == made; });
        if (found == panels.end())
            return;
        // Dropped once the panel's own close handling has returned.
        WatchPanelWindow *closed = found->release();
        // The entry is already released, so erasing it does not delete the window whose handler is
        // running.
        panels.erase(found);
        QTimer::singleShot(0, [closed] { delete closed; });
    };
    made->setHiddenFromCapture(settings().value(SettingsKeys::hideFromScreenShare));
    m_watchPanels.push_back(std::move(panel));
    made->orderFrontAndMakeKey();
}

QList<WatchPanelWindow *> AppDelegate::watchPanels() const
{
    // The pointers are borrowed: the delegate keeps ownership, and one is dangling once its panel
    // has closed and been deleted.
    QList<WatchPanelWindow *> panels;
    for (const std::unique_ptr<WatchPanelWindow> &panel : m_watchPanels)
        panels.append(panel.get());
    return panels;
}

void AppDelegate::presentScreenPicker()
{
    qCDebug(lcApp, "presentScreenPicker() called; existing window = %d.", m_screenPicker != nullptr);
    // Has to precede showing the picker, which takes the keyboard and would otherwise make the
    // panel dismiss itself. It is undone when no picker can be made and when the picker closes.
    if (m_panel)
        m_panel->setAllowsResignKeyWithoutDismiss(true);
    if (!m_screenPicker) {
        QPointer<AppDelegate> self(this);
        // Looks m_screenPicker up when called, since the picker does not exist yet at this point.
        const auto closePicker = [self] {
            if (self && self->m_screenPicker)
                self->m_screenPicker->close();
        };
        std::unique_ptr<ScreenPickerWindow> picker;
        if (m_services.makeScreenPicker) {
            picker = m_services.makeScreenPicker(closePicker, closePicker);
        } else {
            makePanel();
            if (auto *window = qobject_cast<QQuickWindow *>(ScreenPickerModel::show(m_engine, m_viewModel.get())))
                // Cancel only closes the picker: the panel takes the keyboard back, as after Add.
                picker = std::make_unique<QmlScreenPicker>(window, [] {});
        }
        if (!picker) {
            if (m_panel)
                m_panel->setAllowsResignKeyWithoutDismiss(false);
            return;
        }
        picker->onClose = [self] {
            if (self)
                self->screenPickerClosed();
        };
        m_screenPicker = std::move(picker);
        qCDebug(lcApp, "presentScreenPicker: created new window.");
    }
    m_screenPicker->orderFrontAndMakeKey();
    qCDebug(lcApp, "presentScreenPicker: makeKeyAndOrderFront called; isVisible = %d.", m_screenPicker->isVisible());
}

void AppDelegate::screenPickerClosed()
{
    if (!m_screenPicker)
        return;
    // Emptying the member at once makes a second close report return early and lets
    // presentScreenPicker build a new window before the old one is deleted.
    ScreenPickerWindow *closed = m_screenPicker.release();
    QTimer::singleShot(0, [closed] { delete closed; });
    if (!m_panel)
        return;
    m_panel->setAllowsResignKeyWithoutDismiss(false);
    // Added or cancelled: the panel takes the keyboard back from the window the picker left it to.
    m_panel->takeKeyboardBack();
}

void AppDelegate::closeSecondaryWindowsForSignOut()
{
    // Moving the window out first leaves the member empty while it closes; deletion is then handed
    // to the event loop.
    if (std::unique_ptr<FirstRunWindow> window = std::move(m_onboardingWindow)) {
        window->close();
        window.release()->deleteLater();
    }
    dropPermissionWindow();
    if (std::unique_ptr<ScreenPickerWindow> picker = std::move(m_screenPicker)) {
        // With no handler, closing does not reach screenPickerClosed, which is meant for a picker
        // closed in normal use and gives the keyboard back to the main panel. The adapter itself
        // goes at the end of this block.
        picker->onClose = {};
        picker->close();
    }
    // The panels move to a local list, so m_watchPanels is empty from here on and the windows are
    // destroyed when the function returns.
    std::vector<std::unique_ptr<WatchPanelWindow>> panels = std::move(m_watchPanels);
    m_watchPanels.clear();
    for (const std::unique_ptr<WatchPanelWindow> &panel : panels) {
        panel->onClose = {};
        // Replaces the page before closing, so it does not stay loaded past sign-out. This goes
        // straight to the panel, as chooseWatchPanel would refuse an address with no host.
        panel->load(QUrl(u"about:blank"_s));
        panel->close();
    }
}

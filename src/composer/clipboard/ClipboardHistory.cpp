#include "composer/clipboard/ClipboardHistory.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistoryFile.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "composer/clipboard/ClipboardSource.h"
#include "platform/x11/X11ActivationWatcher.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

Q_LOGGING_CATEGORY(lcClipboard, "tamsorvell.pravel.Clipboard")

using namespace Qt::StringLiterals;

ClipboardHistory::ClipboardHistory(Desktop desktop, std::shared_ptr<ClipboardHistoryFile> file, QObject *parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_file(std::move(file))
{
    Q_ASSERT(m_desktop.clipboard && m_desktop.clock && m_desktop.settings);
    // Whatever was on the clipboard before the store existed is never recorded.
    m_lastChangeCount = m_desktop.clipboard->changeCount();
}

ClipboardHistory::~ClipboardHistory() = default;

ClipboardHistory &ClipboardHistory::shared()
{
    static ClipboardHistory *history = [] {
        auto *source = new QtClipboardSource;
        Desktop desktop;
        desktop.clipboard = source;
        desktop.clock = &systemClock();
        desktop.settings = &Settings::shared();
        desktop.ownPid = qint32(QCoreApplication::applicationPid());
        desktop.frontmost = [] { return desktopScreenPlatform().activeApplication(); };
        desktop.watchActivations = [](QObject *context, std::function<void()> onActivation) {
            auto *watcher = new X11ActivationWatcher(context);
            QObject::connect(watcher, &X11ActivationWatcher::activeWindowChanged, context,
                [onActivation = std::move(onActivation)](quint32) { onActivation(); });
        };
        auto *store = new ClipboardHistory(std::move(desktop), ClipboardHistoryFile::standard());
        source->setParent(store);
        return store;
    }();
    return *history;
}

bool ClipboardHistory::isEnabled(const Settings &settings)
{
    return settings.value(SettingsKeys::clipboardHistoryEnabled);
}

bool ClipboardHistory::isEnabled() const
{
    return isEnabled(*m_desktop.settings);
}

void ClipboardHistory::setEntries(QList<ClipboardEntry> entries)
{
    m_entries = std::move(entries);
    Q_EMIT entriesChanged();
}

std::optional<ClipboardEntry> ClipboardHistory::entry(const QUuid &id) const
{
    for (const ClipboardEntry &candidate : m_entries) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

void ClipboardHistory::start()
{
    if (m_started)
        return;
    m_started = true;
    noteFrontmost();
    if (m_desktop.watchActivations) {
        QPointer<ClipboardHistory> self(this);
        m_desktop.watchActivations(this, [self] {
            if (self)
                self->noteFrontmost();
        });
    }
    setEnabled(isEnabled());
    m_tasks.track(TaskHandle::start([this](std::stop_token) { return load(); }));
}

QString ClipboardHistory::ownName() const
{
    if (!m_desktop.ownName.isEmpty())
        return m_desktop.ownName;
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? u"Quorvel"_s : display;
}

void ClipboardHistory::noteFrontmost()
{
    if (!m_desktop.frontmost)
        return;
    std::optional<RunningApplication> app = m_desktop.frontmost();
    // Activations of this application leave the one the user worked in before.
    if (app && app->pid != m_desktop.ownPid)
        m_lastOtherApp = std::move(app);
}

void ClipboardHistory::setEnabled(bool enabled)
{
    const bool wasMonitoring = isMonitoring();
    delete std::exchange(m_timer, nullptr);
    if (enabled) {
        m_lastChangeCount = m_desktop.clipboard->changeCount();
        m_timer = new QTimer(this);
        m_timer->setInterval(pollIntervalMs);
        m_timer->setTimerType(Qt::CoarseTimer);
        connect(m_timer, &QTimer::timeout, this, &ClipboardHistory::checkPasteboard);
        m_timer->start();
    }
    if (wasMonitoring != isMonitoring())
        Q_EMIT monitoringChanged();
}

void ClipboardHistory::checkPasteboard()
{
    const qint64 changeCount = m_desktop.clipboard->changeCount();
    if (changeCount == m_lastChangeCount)
        return;
    // From here on this copy counts as examined, recorded or not.
    m_lastChangeCount = changeCount;
    const ClipboardHistoryLogic::ClipboardContents contents = m_desktop.clipboard->contents();
    const ClipboardHistoryLogic::Verdict verdict = ClipboardHistoryLogic::verdict(contents);
    if (verdict == ClipboardHistoryLogic::Verdict::credential)
        qCDebug(lcClipboard, "Skipped a copy that looks like a credential.");
    if (verdict != ClipboardHistoryLogic::Verdict::record)
        return;
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.text = *contents.text;
    entry.copiedAt = m_desktop.clock->wallNow();
    if (m_desktop.frontmost) {
        if (const std::optional<RunningApplication> app = m_desktop.frontmost(); app && app->pid == m_desktop.ownPid)
            entry.sourceApp = ownName();
        else if (app && !app->localizedName.isEmpty())
            entry.sourceApp = app->localizedName;
    }
    setEntries(ClipboardHistoryLogic::inserting(m_entries, entry));
    scheduleSave();
}

void ClipboardHistory::remove(const QUuid &id)
{
    QList<ClipboardEntry> kept = m_entries;
    kept.removeIf([&id](const ClipboardEntry &entry) { return entry.id == id; });
    setEntries(std::move(kept));
    scheduleSave();
}

void ClipboardHistory::scheduleSave()
{
    // Copies recorded before the load ended are saved by the save that ends it.
    if (!m_isLoaded)
        return;
    ++m_saveGeneration;
    std::shared_ptr<ClipboardHistoryFile> file = m_file;
    QList<ClipboardEntry> snapshot = m_entries;
    const qint64 generation = m_saveGeneration;
    m_tasks.track(TaskHandle::start([file, snapshot = std::move(snapshot), generation](
                                        std::stop_token) { return file->save(snapshot, generation); }));
}

QCoro::Task<void> ClipboardHistory::load()
{
    QPointer<ClipboardHistory> self(this);
    std::shared_ptr<ClipboardHistoryFile> file = m_file;
    QList<ClipboardEntry> stored = co_await file->load();
    if (!self)
        co_return;
    setEntries(ClipboardHistoryLogic::merged(std::move(stored), m_entries));
    m_isLoaded = true;
    scheduleSave();
    Q_EMIT loaded();
}

QCoro::Task<void> ClipboardHistory::idle()
{
    return m_tasks.idle();
}

#include "composer/clipboard/ClipboardHistory.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistoryFile.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "composer/clipboard/ClipboardSource.h"
#include "account/KeyringWait.h"
#include "platform/x11/X11ActivationWatcher.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

Q_LOGGING_CATEGORY(lcClipboard, "tamsorvell.pravel.Clipboard")

using namespace Qt::StringLiterals;

ClipboardHistory::ClipboardHistory(Desktop desktop, std::shared_ptr<ClipboardHistoryFile> file, QObject *parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_file(std::move(file))
    , m_keyWait(new KeyringWait({ [this] { startLoad(); }, [this] { scheduleSave(); }, u"the clipboard history"_s }, this))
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
    // Clearing before the file could be read clears what it holds too.
    if (!m_isLoaded && entries.isEmpty())
        m_clearedBeforeLoad = true;
    m_entries = std::move(entries);
    Q_EMIT entriesChanged();
    foldInBackground();
}

void ClipboardHistory::foldInBackground()
{
    const qint64 generation = ++m_foldGeneration;
    if (m_entries.isEmpty()) {
        m_folds = {};
        return;
    }
    auto *watcher = new QFutureWatcher<ClipboardHistoryLogic::FoldedTexts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        if (generation == m_foldGeneration)
            m_folds = watcher->result();
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([entries = m_entries, folds = m_folds]() mutable {
        folds.prepare(entries);
        return folds;
    }));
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
    startLoad();
}

void ClipboardHistory::startLoad()
{
    if (m_loading || m_isLoaded)
        return;
    m_loading = true;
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
    if (!m_isLoaded)
        m_removedBeforeLoad.insert(id);
    QList<ClipboardEntry> kept = m_entries;
    kept.removeIf([&id](const ClipboardEntry &entry) { return entry.id == id; });
    setEntries(std::move(kept));
    scheduleSave();
}

void ClipboardHistory::scheduleSave()
{
    // Copies recorded before the load ended are saved by the save that ends it; a load that
    // waits for the key is tried again first (this access may find it).
    if (!m_isLoaded) {
        if (m_loadWaitsForKey) {
            m_keyWait->noteHeldBack();
            startLoad();
        }
        return;
    }
    ++m_saveGeneration;
    QList<ClipboardEntry> snapshot = m_entries;
    const qint64 generation = m_saveGeneration;
    m_tasks.track(TaskHandle::start(
        [this, snapshot = std::move(snapshot), generation](std::stop_token) { return write(snapshot, generation); }));
}

QCoro::Task<void> ClipboardHistory::write(QList<ClipboardEntry> snapshot, qint64 generation)
{
    QPointer<ClipboardHistory> self(this);
    std::shared_ptr<ClipboardHistoryFile> file = m_file;
    const SealedFile::SaveResult result = co_await file->save(std::move(snapshot), generation);
    if (!self || generation != m_saveGeneration)
        co_return;
    m_saveWaitsForKey = result == SealedFile::SaveResult::waitingForKey;
    // Told, watched for and retried when the keyring opens (KeyringWait).
    m_keyWait->noteSave(result);
}

QCoro::Task<void> ClipboardHistory::load()
{
    QPointer<ClipboardHistory> self(this);
    std::shared_ptr<ClipboardHistoryFile> file = m_file;
    std::optional<QList<ClipboardEntry>> stored = co_await file->load();
    if (!self)
        co_return;
    m_loading = false;
    if (!stored) {
        // The keyring gave no key: what is copied meanwhile stays in memory until the file is read.
        m_loadWaitsForKey = true;
        m_keyWait->noteLoad(SealedFile::LoadResult::waitingForKey);
        co_return;
    }
    m_loadWaitsForKey = false;
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    if (m_clearedBeforeLoad)
        stored->clear();
    stored->removeIf([this](const ClipboardEntry &entry) { return m_removedBeforeLoad.contains(entry.id); });
    m_clearedBeforeLoad = false;
    m_removedBeforeLoad.clear();
    m_isLoaded = true;
    setEntries(ClipboardHistoryLogic::merged(std::move(*stored), m_entries));
    scheduleSave();
    Q_EMIT loaded();
}

QCoro::Task<void> ClipboardHistory::idle()
{
    return m_tasks.idle();
}

#include "context/insert/FieldInserter.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/text/InlineMarkdown.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/x11/X11InsertPlatform.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QRegularExpression>

#include <QCoroFuture>

Q_LOGGING_CATEGORY(lcInsert, "tamsorvell.pravel.Insert")

using namespace Qt::StringLiterals;

FieldInserter::FieldInserter(InsertPlatform &platform, Pasteboard &pasteboard, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_pasteboard(pasteboard)
    , m_clock(clock)
{
}

FieldInserter::~FieldInserter() = default;

FieldInserter &FieldInserter::shared()
{
    static auto *inserter = new FieldInserter(desktopInsertPlatform(), desktopPasteboard(), systemClock());
    return *inserter;
}

void FieldInserter::clearNotice()
{
    if (!m_notice)
        return;
    m_notice.reset();
    Q_EMIT noticeChanged();
}

void FieldInserter::setTarget(std::optional<InsertTarget> target)
{
    const bool had = m_target.has_value();
    m_target = std::move(target);
    if (had || m_target)
        Q_EMIT targetChanged();
}

QCoro::Task<void> FieldInserter::idle()
{
    // A finished task may have started another: the list looks again until none runs.
    return m_tasks.idle();
}

void FieldInserter::captureTarget(const std::optional<RunningApplication> &application)
{
    const int generation = ++m_captureGeneration;
    setTarget(std::nullopt);
    if (!application || application->pid == m_platform.ownPid() || !m_platform.accessibilityTrusted())
        return;
    const qint32 pid = application->pid;
    const QString appName = application->localizedName.isEmpty() ? u"the app"_s : application->localizedName;
    m_tasks.track(TaskHandle::start(
        [this, generation, pid, appName](std::stop_token) { return runCapture(generation, pid, appName); }));
}

std::optional<InsertTarget> FieldInserter::readField(InsertPlatform *platform, qint32 pid, QString appName)
{
    const FieldElementPtr app = platform->applicationElement(pid, FieldInserterAX::messagingTimeoutMs);
    if (!app)
        return std::nullopt;
    FieldElementPtr focused = app->element(u"AXFocusedUIElement"_s);
    if (!focused || !FieldInserterAX::isInsertable(*focused))
        return std::nullopt;
    InsertTarget target;
    target.label = FieldInserterAX::label(*focused);
    target.element = std::move(focused);
    target.pid = pid;
    target.appName = std::move(appName);
    return target;
}

QCoro::Task<void> FieldInserter::runCapture(int generation, qint32 pid, QString appName)
{
    InsertPlatform *platform = &m_platform;
    auto read = [platform, pid, appName] { return readField(platform, pid, appName); };
    std::optional<InsertTarget> found = co_await QtConcurrent::run(read);
    if (generation == m_captureGeneration)
        setTarget(std::move(found));
}

void FieldInserter::insert(const QString &text, bool keepOnClipboard)
{
    if (!m_target)
        return;
    InsertTarget target = *m_target;
    m_tasks.track(TaskHandle::start(
        [this, text, target, keepOnClipboard](std::stop_token) { return runInsert(text, target, keepOnClipboard); }));
}

void FieldInserter::fail(const QString &message)
{
    m_notice = message;
    Q_EMIT noticeChanged();
    EventBus::shared().post(EventNames::resumePanelRequested);
}

QCoro::Task<void> FieldInserter::runInsert(QString text, InsertTarget target, bool keepOnClipboard)
{
    if (!m_platform.runningApplication(target.pid)) {
        m_pasteboard.writeText(text, false);
        fail(appGoneNotice(target.appName));
        co_return;
    }

    const QList<PasteboardItem> saved = m_pasteboard.snapshot();
    m_pasteboard.writeText(text, !keepOnClipboard);
    const qint64 written = m_pasteboard.changeCount();

    m_platform.activate(target.pid);
    const FieldInserterAX::PasteResult result
        = co_await FieldInserterAX::paste(&m_platform, target.element, target.pid, &m_clock);
    qCDebug(lcInsert, "Insert into %s: %s", qUtf8Printable(target.appName), FieldInserterAX::name(result));

    switch (result) {
    case FieldInserterAX::PasteResult::confirmed:
        // Another application's newer entry is kept.
        if (!keepOnClipboard && m_pasteboard.changeCount() == written)
            m_pasteboard.restore(saved);
        break;
    case FieldInserterAX::PasteResult::unreadable:
        break;
    case FieldInserterAX::PasteResult::unchanged:
        fail(unchangedNotice(target.appName));
        break;
    case FieldInserterAX::PasteResult::couldNotFocus:
        fail(couldNotFocusNotice(target.appName));
        break;
    }
}

QString FieldInserter::appGoneNotice(const QString &appName)
{
    return appName + u" isn't open anymore. The text is on your clipboard."_s;
}

QString FieldInserter::unchangedNotice(const QString &appName)
{
    return u"Quorvel pasted into "_s + appName
        + u" but couldn't see the text arrive. It's on your clipboard — click the field and press Ctrl+V."_s;
}

QString FieldInserter::couldNotFocusNotice(const QString &appName)
{
    return u"Quorvel couldn't get back to that field in "_s + appName
        + u". The text is on your clipboard — click the field and press Ctrl+V."_s;
}

QString FieldInserter::plainTextFromMarkdown(const QString &markdown)
{
    static const QRegularExpression heading(u"^#{1,6}\\s+"_s);
    QStringList lines;
    for (QString line : markdown.split(u'\n')) {
        if (line.trimmed().startsWith(u"```"_s))
            continue;
        const QRegularExpressionMatch match = heading.match(line);
        if (match.hasMatch())
            line.remove(match.capturedStart(), match.capturedLength());
        lines.append(line);
    }
    const QString joined = lines.join(u'\n');
    const auto spans = parseInlineMarkdown(joined);
    if (!spans)
        return joined.trimmed();
    QString plain;
    for (const InlineSpan &span : *spans)
        plain += span.text;
    return plain.trimmed();
}

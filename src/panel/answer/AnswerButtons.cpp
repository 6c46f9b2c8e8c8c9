/*
 * Holds the state behind two answer buttons. A copy writes the clipboard, raises a flag and starts
 * a cancellable coroutine that lowers it after the confirmation time; label and symbol are
 * computed from that flag, so one signal refreshes both. Insert keeps no copy of the target: it
 * asks the inserter on each read and relays the inserter's change signal.
 */
#include "panel/answer/AnswerButtons.h"

#include "base/async/Clock.h"
#include "context/insert/FieldInserter.h"
#include "panel/answer/AnswerActionsLogic.h"
#include "platform/insert/InsertPlatform.h"

using namespace Qt::StringLiterals;

CopyButtonModel::CopyButtonModel(QString label, Pasteboard &pasteboard, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_pasteboard(pasteboard)
    , m_clock(clock)
{
}

QString CopyButtonModel::labelText() const
{
    return m_copied ? u"Copied"_s : m_label;
}

QString CopyButtonModel::symbol() const
{
    return m_copied ? u"checkmark"_s : u"doc.on.doc"_s;
}

QString CopyButtonModel::tooltip() const
{
    return u"Copy to clipboard"_s;
}

void CopyButtonModel::setCopied(bool copied)
{
    // A second click during the confirmation finds the flag already set, so nothing is emitted and
    // only the timer starts over.
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}

void CopyButtonModel::copy(const QString &text)
{
    m_pasteboard.writeText(text, false);
    setCopied(true);
    // Assigning over the handle cancels the older reset, so it cannot end this confirmation early.
    m_reset = TaskHandle::start([this](std::stop_token token) -> QCoro::Task<void> {
        co_await m_clock.sleep(confirmation, token); // a cancellation ends the body here
        setCopied(false);
    });
}

InsertButtonModel::InsertButtonModel(FieldInserter &inserter, QObject *parent)
    : QObject(parent)
    , m_inserter(inserter)
{
    // Visibility and tooltip both derive from the target, so this one relay refreshes both
    // properties.
    connect(&m_inserter, &FieldInserter::targetChanged, this, &InsertButtonModel::changed);
}

bool InsertButtonModel::visible() const
{
    return m_inserter.hasTarget();
}

QString InsertButtonModel::tooltip() const
{
    const auto &target = m_inserter.target();
    return target ? AnswerActionsLogic::insertTooltip(target->label, target->appName) : QString();
}

void InsertButtonModel::insert(const QString &text, bool isMarkdown)
{
    m_inserter.insert(AnswerActionsLogic::insertText(text, isMarkdown), false);
}

/*
 * Opens permitted links, turns selected text into follow-up requests or clipboard text, and makes
 * the state objects behind the Copy and Insert buttons. Clipboard, clock and inserter come from
 * one process-wide set of optional pointers, read at each request, where null means the desktop's
 * own. A Copy model is new at each call, while the Insert model is kept and reused for as long as
 * the inserter stays the same.
 */
#include "panel/ui/AnswerView.h"

#include "base/async/Clock.h"
#include "context/insert/FieldInserter.h"
#include "panel/answer/AnswerButtons.h"
#include "base/text/InlineMarkdown.h"
#include "panel/markdown/SelectionFollowUp.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

AnswerView::ButtonServices &services()
{
    static AnswerView::ButtonServices s;
    return s;
}

} // namespace

AnswerView::AnswerView(QObject *parent)
    : QObject(parent)
{
}

AnswerView *AnswerView::create(QQmlEngine *, QJSEngine *)
{
    return new AnswerView;
}

void AnswerView::setButtonServices(const ButtonServices &s)
{
    // Only the pointers are stored, so the services have to stay alive while they are set here.
    services() = s;
}

bool AnswerView::isOpenableLink(const QString &link)
{
    return ::isOpenableLink(link);
}

bool AnswerView::openLink(const QString &link)
{
    // Repeated here, so the filter holds even when QML did not ask isOpenableLink() first.
    if (!::isOpenableLink(link))
        return false;
    const QUrl url(link);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool AnswerView::offersFollowUps(const QString &selection)
{
    return SelectionFollowUp::offersFollowUps(selection);
}

QString AnswerView::explainQuery(const QString &selection)
{
    const auto cleaned = SelectionFollowUp::cleanedSelection(selection);
    return cleaned ? SelectionFollowUp::explainQuery(*cleaned) : QString();
}

QString AnswerView::askQuery(const QString &selection)
{
    const auto cleaned = SelectionFollowUp::cleanedSelection(selection);
    return cleaned ? SelectionFollowUp::askQuery(*cleaned) : QString();
}
QString AnswerView::selectionText(const QString &selection)
{
    return QString(selection).remove(QChar(0x200B));
}

void AnswerView::copySelection(const QString &selection)
{
    const QString text = selectionText(selection);
    // A selection made up only of zero-width spaces is empty by now and leaves the clipboard
    // alone.
    if (text.isEmpty())
        return;
    (services().pasteboard ? *services().pasteboard : desktopPasteboard()).writeText(text, false);
}

CopyButtonModel *AnswerView::copyModel(QObject *owner) const
{
    const ButtonServices &s = services();
    auto *model = new CopyButtonModel(
        u"Copy"_s, s.pasteboard ? *s.pasteboard : desktopPasteboard(), s.clock ? *s.clock : systemClock(), owner);
    // It lives as long as the view that asked for it, whatever the garbage collector thinks.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

InsertButtonModel *AnswerView::insertModel()
{
    FieldInserter &inserter = services().inserter ? *services().inserter : FieldInserter::shared();
    // When the inserter differs, a new model is made and the earlier one is not deleted here, so
    // QML that still holds it keeps a live object.
    if (!m_insert || m_insertFor != &inserter) {
        m_insert = new InsertButtonModel(inserter, this);
        // m_insert is a plain pointer, so the garbage collector must not delete the object behind
        // it.
        QQmlEngine::setObjectOwnership(m_insert, QQmlEngine::CppOwnership);
        m_insertFor = &inserter;
    }
    return m_insert;
}

/*
 * Checks a link against the rules for where it came from, then hands it to a replaceable opener or
 * the desktop. Both public entry points meet in open(), so a refused link reaches neither.
 */
#include "docks/ui/TodoDockProseLinks.h"

#include "base/text/InlineMarkdown.h"

#include <QDesktopServices>
#include <QQmlEngine>

TodoDockProseLinks *TodoDockProseLinks::create(QQmlEngine *, QJSEngine *)
{
    TodoDockProseLinks *links = &shared();
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QQmlEngine::setObjectOwnership(links, QQmlEngine::CppOwnership);
    return links;
}

TodoDockProseLinks &TodoDockProseLinks::shared()
{
    static TodoDockProseLinks links;
    return links;
}

bool TodoDockProseLinks::openThirdParty(const QString &link)
{
    return open(link, false);
}

bool TodoDockProseLinks::openNoteSource(const QString &link)
{
    return open(link, true);
}

bool TodoDockProseLinks::open(const QString &link, bool noteSource)
{
    if (!isOpenableDockLink(link, noteSource ? LinkOrigin::noteSource : LinkOrigin::thirdParty))
        return false;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (m_open)
        m_open(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

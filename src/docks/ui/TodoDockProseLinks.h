// Opening the links the to-do dock shows: text written elsewhere opens web and mail links only, a
// note's source link also the apps a note may point to; anything else opens nothing.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

/// @brief The dock's one way to open a link (QML singleton `TodoDockLinks`).
class TodoDockProseLinks : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TodoDockLinks)
    QML_SINGLETON

public:
    static TodoDockProseLinks *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] static TodoDockProseLinks &shared();

    /// A link in an issue, pull request, description or comment; false when it was not opened.
    Q_INVOKABLE bool openThirdParty(const QString &link);
    /// A note's stored source link; false when it was not opened.
    Q_INVOKABLE bool openNoteSource(const QString &link);

    /// Replaces the desktop's opener (tests).
    void setOpener(std::function<void(const QUrl &)> open) { m_open = std::move(open); }

private:
    TodoDockProseLinks() = default;
    bool open(const QString &link, bool noteSource);

    std::function<void(const QUrl &)> m_open;
};

// What the answer views ask of C++: opening links, the follow-ups on selected text, and the
// state objects of the blocks' Copy and Insert buttons.
#pragma once

#include "panel/answer/AnswerButtons.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class FieldInserter;
class Pasteboard;
class QQmlEngine;
class QJSEngine;

/// @brief The answer views' helpers (main thread).
class AnswerView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// What the buttons act on; the desktop's clipboard, clock and field inserter by default.
    struct ButtonServices {
        Pasteboard *pasteboard = nullptr;
        Clock *clock = nullptr;
        FieldInserter *inserter = nullptr;
    };
    /// Replaces the buttons' services (previews and tests); empty fields keep the desktop's.
    static void setButtonServices(const ButtonServices &services);

    static AnswerView *create(QQmlEngine *, QJSEngine *);

    /// Whether a link may be opened: http, https, mailto and the vault's own scheme.
    Q_INVOKABLE static bool isOpenableLink(const QString &link);
    /// Opens an openable link with the desktop; anything else is ignored. Returns whether it opened.
    Q_INVOKABLE static bool openLink(const QString &link);
    /// Whether the selection menu offers the follow-ups (the selection is not only blanks).
    Q_INVOKABLE static bool offersFollowUps(const QString &selection);
    /// The request of "Explain this" for a selection; empty when the selection is blank.
    Q_INVOKABLE static QString explainQuery(const QString &selection);
    /// The composer text of "Ask a follow-up about this…"; empty when the selection is blank.
    Q_INVOKABLE static QString askQuery(const QString &selection);

    /// A selection of an answer's prose without zero-width spaces: its drawing puts them into runs too
    /// long for a line, to break them there, and they are no part of what was written.
    Q_INVOKABLE static QString selectionText(const QString &selection);
    /// Puts a selection of an answer's prose on the clipboard, as `selectionText` gives it.
    Q_INVOKABLE static void copySelection(const QString &selection);

    /// A new Copy button state labelled "Copy", owned by `owner`.
    Q_INVOKABLE CopyButtonModel *copyModel(QObject *owner) const;
    /// The Insert button state shared by every answer (over the one field inserter).
    Q_INVOKABLE InsertButtonModel *insertModel();

private:
    explicit AnswerView(QObject *parent = nullptr);
    InsertButtonModel *m_insert = nullptr;
    FieldInserter *m_insertFor = nullptr;
};

// The rules of the multi-line form editor that QML cannot see by itself: a new focus token asks
// for the focus once, and an equal bound text leaves the field (and its selection) untouched.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// @brief One editor's focus-token memory; QML name MultilineEditorState.
class MultilineEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    /// True once for each new token value; the first token 0 does not focus.
    Q_INVOKABLE bool takeFocusToken(int token)
    {
        if (token == m_lastFocusToken)
            return false;
        m_lastFocusToken = token;
        return true;
    }
    /// Whether the field is to be given `bound`: only when it shows something else.
    Q_INVOKABLE static bool replacesText(const QString &shown, const QString &bound) { return shown != bound; }

private:
    int m_lastFocusToken = 0;
};

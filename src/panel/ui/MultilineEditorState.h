// The rules of the multi-line form editor that QML cannot see by itself: a new focus token asks
// for the focus once, an equal bound text leaves the field (and its selection) untouched, and
// the line spacing goes to every paragraph.
#pragma once

#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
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
    /// Gives every paragraph of `document` `spacing` points between its lines; paragraphs typed
    /// later take the format of the one they are split from.
    Q_INVOKABLE static void applyLineSpacing(QQuickTextDocument *document, qreal spacing)
    {
        QTextDocument *text = document ? document->textDocument() : nullptr;
        if (!text)
            return;
        QTextCursor cursor(text);
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }

private:
    int m_lastFocusToken = 0;
};

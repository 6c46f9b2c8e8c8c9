// The state behind a dock prose block: the styled text at the view's size, collapsed to a few lines
// with a "Show more" / "Show less" toggle that shows only when the text needs more lines than that.
#pragma once

#include "platform/text/AttributedText.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

/// @brief One `TodoDockProse` view's state. The view measures its laid-out text through `measure()`.
class TodoDockProseState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// A result of the dock prose renderer (an AttributedText); anything else shows nothing.
    Q_PROPERTY(QVariant text READ text WRITE setText NOTIFY textChanged)
    /// Lines shown while collapsed.
    Q_PROPERTY(int lines READ lines WRITE setLines NOTIFY linesChanged)
    /// Font size of the prose.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY textChanged)
    /// The text in the view's base style, for a ProseDocument.
    Q_PROPERTY(QVariant content READ content NOTIFY textChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    /// The view's laid-out document (its TextEdit's).
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY measured)
    /// Height of the text limited to `lines` lines, and to `lines` + 1.
    Q_PROPERTY(qreal shownHeight READ shownHeight NOTIFY measured)
    Q_PROPERTY(qreal probeHeight READ probeHeight NOTIFY measured)
    Q_PROPERTY(bool showsToggle READ showsToggle NOTIFY measured)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY expandedChanged)

public:
    explicit TodoDockProseState(QObject *parent = nullptr);

    [[nodiscard]] QVariant text() const { return QVariant::fromValue(m_text); }
    void setText(const QVariant &text);
    [[nodiscard]] int lines() const { return m_lines; }
    void setLines(int lines);
    [[nodiscard]] qreal size() const { return m_size; }
    void setSize(qreal size);
    [[nodiscard]] QVariant content() const;
    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    [[nodiscard]] QQuickTextDocument *textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument *document);
    [[nodiscard]] qreal shownHeight() const { return m_shownHeight; }
    [[nodiscard]] qreal probeHeight() const { return m_probeHeight; }
    [[nodiscard]] bool showsToggle() const { return showsToggle(m_expanded, m_probeHeight, m_shownHeight); }
    [[nodiscard]] QString toggleText() const;

    /// Reads the heights from the laid-out document (after a layout change: width, text).
    Q_INVOKABLE void measure();
    /// Measures `document` instead of a view's (tests).
    void measureDocument(QTextDocument *document);
    Q_INVOKABLE void toggle() { setExpanded(!m_expanded); }

    /// The toggle shows while expanded, or when `lines` + 1 lines stand more than a point taller than `lines`.
    [[nodiscard]] static bool showsToggle(bool expanded, qreal probeHeight, qreal shownHeight);
    /// The height of the first `lines` laid-out lines of `document` (all of them when it has fewer).
    [[nodiscard]] static qreal heightOfLines(QTextDocument *document, int lines);

Q_SIGNALS:
    void textChanged();
    void linesChanged();
    void expandedChanged();
    void measured();

private:
    AttributedText m_text;
    int m_lines = 5;
    qreal m_size = 12;
    bool m_expanded = false;
    QPointer<QQuickTextDocument> m_textDocument;
    qreal m_shownHeight = 0;
    qreal m_probeHeight = 0;
};

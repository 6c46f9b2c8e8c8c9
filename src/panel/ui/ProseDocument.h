// Fills a QML TextEdit's document with an answer's styled prose, and fades in streamed text.
#pragma once

#include "panel/markdown/ProseFadeLogic.h"
#include "platform/text/AttributedText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QRectF>
#include <QTextCursor>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

/// @brief Puts `content` (an AttributedText) into `textDocument`, so the text stays selectable and
/// its links clickable. While `animated`, a short append at the end fades in over 0.16 s; the fade
/// only sets layout formats and never edits the text.
class ProseDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The TextEdit's textDocument.
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    /// The styled text shown; anything but an AttributedText shows nothing.
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    /// Streamed text fades in (off once the answer is finished or when motion is reduced).
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    /// Fades are running.
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged)
    /// The bars beside the paragraphs that have them (a quote's, see ParagraphStyle::bars), as tall as
    /// their lines: one rectangle each in the document's coordinates, paragraphs in a row with a bar at
    /// the same place sharing one. Laid out once the document is.
    Q_PROPERTY(QVariantList quoteBars READ quoteBars NOTIFY quoteBarsChanged)

public:
    explicit ProseDocument(QObject *parent = nullptr);
    ~ProseDocument() override;

    [[nodiscard]] QQuickTextDocument *textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument *document);
    [[nodiscard]] QVariant content() const { return QVariant::fromValue(m_content); }
    void setContent(const QVariant &content);
    [[nodiscard]] bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    [[nodiscard]] bool fading() const { return !m_fades.isEmpty(); }
    [[nodiscard]] QVariantList quoteBars() const;

    /// Writes into `document` directly instead of a TextEdit's (tests, off-screen use).
    void setTargetDocument(QTextDocument *document);

    /// One fade step at `now` seconds of the fade clock (tests drive it directly).
    void tickFades(double now);
    [[nodiscard]] double now() const;

Q_SIGNALS:
    void textDocumentChanged();
    void contentChanged();
    void animatedChanged();
    void fadingChanged();
    void quoteBarsChanged();

private:
    struct Fade {
        qsizetype start = 0;
        qsizetype length = 0;
        double startedAt = 0;
    };

    [[nodiscard]] QTextDocument *document() const;
    /// The cursor the updates of `document` go through, kept from step to step.
    QTextCursor &cursorOn(QTextDocument *document);
    /// Writes the content anew; `change` is what it did to the text shown before, of `oldLength`.
    void apply(const ProseFadeLogic::TextChange &change, qsizetype oldLength);
    /// Starts, continues or ends the fades after the shown text changed by `change`.
    void showChange(const ProseFadeLogic::TextChange &change, qsizetype oldLength);
    void clearFadeFormats();
    void stopFades();
    /// Learns whether the text has bars after a change that kept everything before `same`, and asks for
    /// them to be laid out again when it has or had any.
    void noteBars(qsizetype same);
    void layOutBars();

    QPointer<QQuickTextDocument> m_textDocument;
    QPointer<QTextDocument> m_document;
    QTextCursor m_cursor;
    /// What is shown, in data of its own: holding the text set would make its next edit in place (a
    /// streamed row's, at every step) copy all of it.
    AttributedText m_content;
    /// The state of the text set last (see AttributedText::revision), to learn what its next state
    /// changed without comparing.
    quint64 m_contentRevision = 0;
    /// Document position from which lines may carry fade formats (none when negative).
    qsizetype m_fadeFormatsFrom = -1;
    bool m_animated = false;
    QList<Fade> m_fades;
    QTimer m_timer;
    /// Where the first paragraph with bars starts in the text (none when negative).
    qsizetype m_firstBarAt = -1;
    QList<QRectF> m_bars;
    QTimer m_barsTimer;
    /// The document whose layout's size changes lay the bars out again.
    QPointer<QTextDocument> m_barsFollow;
    QElapsedTimer m_clock;
};

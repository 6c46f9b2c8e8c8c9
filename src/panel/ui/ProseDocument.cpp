#include "panel/ui/ProseDocument.h"

#include "panel/markdown/ProseFadeLogic.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// What the fades need of a change: whether the text stayed, or grew at its end only (then by how much);
// any other change is given a common prefix shorter than the old text. The texts are known to agree
// before `same`.
ProseFadeLogic::TextChange changeForFades(const QString &oldText, const QString &newText, qsizetype same)
{
    same = std::min(same, oldText.size());
    if (newText.size() < oldText.size() || QStringView(newText).sliced(same, oldText.size() - same) != QStringView(oldText).sliced(same))
        return { false, 0, newText.size() };
    if (newText.size() == oldText.size())
        return { true, oldText.size(), 0 };
    return { false, oldText.size(), newText.size() - oldText.size() };
}

} // namespace

ProseDocument::ProseDocument(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer.setInterval(1000 / 60);
    connect(&m_timer, &QTimer::timeout, this, [this] { tickFades(now()); });
    // Bars wait for the turn after a change: the document is laid out by then for what is drawn, and a
    // run of changes in one turn lays them out once.
    m_barsTimer.setSingleShot(true);
    m_barsTimer.setInterval(0);
    connect(&m_barsTimer, &QTimer::timeout, this, &ProseDocument::layOutBars);
}

ProseDocument::~ProseDocument() = default;

double ProseDocument::now() const
{
    return double(m_clock.nsecsElapsed()) / 1e9;
}

QTextDocument *ProseDocument::document() const
{
    return m_document.data();
}

QTextCursor &ProseDocument::cursorOn(QTextDocument *document)
{
    // (A cursor on a document that is gone is null.)
    if (m_cursor.isNull() || m_cursor.document() != document)
        m_cursor = QTextCursor(document);
    return m_cursor;
}

namespace {

// Nothing is undone in a shown answer: the document keeps no history of the edits that follow the text
// (each would be recorded, and the text they remove kept for it).
void keepNoHistory(QTextDocument *document)
{
    if (document && document->isUndoRedoEnabled())
        document->setUndoRedoEnabled(false);
}

} // namespace

void ProseDocument::setTargetDocument(QTextDocument *document)
{
    stopFades();
    m_document = document;
    keepNoHistory(document);
    apply(changeForFades(QString(), m_content.text(), 0), 0);
    noteBars(0);
}

void ProseDocument::setTextDocument(QQuickTextDocument *document)
{
    if (document == m_textDocument)
        return;
    stopFades();
    m_textDocument = document;
    m_document = document ? document->textDocument() : nullptr;
    keepNoHistory(m_document);
    Q_EMIT textDocumentChanged();
    apply(changeForFades(QString(), m_content.text(), 0), 0);
    noteBars(0);
}

void ProseDocument::setContent(const QVariant &content)
{
    // (A row's styled text comes as itself: read without asking for a conversion at every step.)
    const AttributedText next = content.metaType() == QMetaType::fromType<AttributedText>()
        ? *static_cast<const AttributedText *>(content.constData())
        : content.canConvert<AttributedText>() ? content.value<AttributedText>()
                                               : AttributedText();
    // A streamed row's text is edited in place: its own edits tell how much of it is still the text
    // shown, so only the rest is compared and written.
    const quint64 revision = next.revision();
    qsizetype same = 0;
    if (m_contentRevision != 0) {
        if (revision == m_contentRevision)
            return;
        same = std::min(next.unchangedSince(m_contentRevision).value_or(0), m_content.size());
    }
    m_contentRevision = revision;
    if (next.equalsFrom(m_content, same))
        return;
    const qsizetype oldLength = m_content.size();
    const ProseFadeLogic::TextChange change
        = m_animated ? changeForFades(m_content.text(), next.text(), same) : ProseFadeLogic::TextChange();
    // A streamed answer mostly grows or changes at its end: the document then keeps what did not change.
    // Most steps only put characters in front of the cursor mark: one insert, into the copy kept too.
    QTextDocument *doc = document();
    if (doc) {
        QTextCursor &cursor = cursorOn(doc);
        const bool inserted = next.insertIntoDocument(cursor, m_content, same);
        if (inserted || next.updateDocument(cursor, m_content, same)) {
            // (In case the document's owner turned its history back on: a rewrite would drop it too.)
            if (doc->isUndoRedoEnabled())
                doc->clearUndoRedoStacks();
            if (!inserted)
                m_content.assignFrom(next, same);
            noteBars(same);
            Q_EMIT contentChanged();
            showChange(change, oldLength);
            return;
        }
    }
    m_content.assignFrom(next, same);
    noteBars(same);
    Q_EMIT contentChanged();
    apply(change, oldLength);
}

void ProseDocument::setAnimated(bool animated)
{
    if (animated == m_animated)
        return;
    m_animated = animated;
    if (!m_animated)
        stopFades();
    Q_EMIT animatedChanged();
}

void ProseDocument::apply(const ProseFadeLogic::TextChange &change, qsizetype oldLength)
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    m_content.writeToDocument(doc);
    m_fadeFormatsFrom = -1;
    showChange(m_animated ? change : ProseFadeLogic::TextChange(), oldLength);
}

void ProseDocument::showChange(const ProseFadeLogic::TextChange &change, qsizetype oldLength)
{
    const bool wasFading = fading();
    if (!m_animated) {
        stopFades();
        return;
    }
    if (!change.textUnchanged) {
        if (!ProseFadeLogic::startsFade(change, oldLength)) {
            stopFades();
            return;
        }
        m_fades.append(Fade { change.prefix, change.inserted, now() });
    }
    tickFades(now());
    if (fading() && !m_timer.isActive())
        m_timer.start();
    if (wasFading != fading())
        Q_EMIT fadingChanged();
}

void ProseDocument::clearFadeFormats()
{
    QTextDocument *doc = document();
    if (!doc || m_fadeFormatsFrom < 0)
        return;
    // The document is only ever cut back and written on at its end: the lines that took fade formats
    // (or what is left of them) still start at or after where the first of them did.
    const int from = int(std::min<qsizetype>(m_fadeFormatsFrom, doc->characterCount() - 1));
    m_fadeFormatsFrom = -1;
    for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
        if (block.layout() && !block.layout()->formats().isEmpty()) {
            block.layout()->clearFormats();
            doc->markContentsDirty(block.position(), block.length());
        }
    }
}

void ProseDocument::tickFades(double time)
{
    QTextDocument *doc = document();
    const bool wasFading = fading();
    clearFadeFormats();
    const qsizetype length = m_content.size();
    m_fades.removeIf(
        [&](const Fade &f) { return ProseFadeLogic::fadeEnded(time - f.startedAt) || f.start + f.length > length; });
    if (doc) {
        for (const Fade &fade : std::as_const(m_fades)) {
            const double factor = ProseFadeLogic::fadeFactor(time - fade.startedAt);
            const qsizetype end = fade.start + fade.length;
            for (QTextBlock block = doc->findBlock(int(fade.start)); block.isValid() && block.position() < end;
                 block = block.next()) {
                QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const qsizetype from = std::max<qsizetype>(fragment.position(), fade.start);
                    const qsizetype to = std::min<qsizetype>(fragment.position() + fragment.length(), end);
                    if (to <= from)
                        continue;
                    QTextCharFormat format = fragment.charFormat();
                    QColor colour = format.foreground().color();
                    colour.setAlphaF(float(colour.alphaF() * factor));
                    QTextCharFormat faded;
                    faded.setForeground(colour);
                    ranges.append({ int(from - block.position()), int(to - from), faded });
                }
                block.layout()->setFormats(ranges);
                doc->markContentsDirty(block.position(), block.length());
                if (m_fadeFormatsFrom < 0 || block.position() < m_fadeFormatsFrom)
                    m_fadeFormatsFrom = block.position();
            }
        }
    }
    if (m_fades.isEmpty())
        m_timer.stop();
    if (wasFading != fading())
        Q_EMIT fadingChanged();
}

void ProseDocument::stopFades()
{
    const bool wasFading = fading();
    clearFadeFormats();
    m_fades.clear();
    m_timer.stop();
    if (wasFading)
        Q_EMIT fadingChanged();
}

void ProseDocument::noteBars(qsizetype same)
{
    // The paragraph styles before `same` are as they were: a paragraph with bars that starts there
    // is still the first. Otherwise only the paragraphs from `same` on are looked at (none before it
    // had bars), from the end, mostly the one a streamed step changed.
    if (m_firstBarAt < 0 || m_firstBarAt >= same) {
        m_firstBarAt = -1;
        const QList<AttributedText::ParagraphRun> &runs = m_content.paragraphs();
        for (qsizetype i = runs.size() - 1; i >= 0 && runs.at(i).start + runs.at(i).length > same; --i) {
            if (!runs.at(i).style.bars.isEmpty())
                m_firstBarAt = runs.at(i).start;
        }
    }
    if ((m_firstBarAt >= 0 || !m_bars.isEmpty()) && !m_barsTimer.isActive())
        m_barsTimer.start();
}

void ProseDocument::layOutBars()
{
    m_barsTimer.stop();
    QTextDocument *doc = document();
    QList<QRectF> bars;
    if (doc && m_firstBarAt >= 0) {
        // (Asked for only here: a document without bars is never given a layout for them.)
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        if (m_barsFollow != doc) {
            if (m_barsFollow && m_barsFollow->documentLayout())
                disconnect(m_barsFollow->documentLayout(), nullptr, this, nullptr);
            m_barsFollow = doc;
            // A new width wraps the paragraphs anew.
            connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
                if (m_firstBarAt >= 0 && !m_barsTimer.isActive())
                    m_barsTimer.start();
            });
        }
        constexpr qreal barWidth = 2;
        // The bars of the block before, by where they stand, and which rectangle each one is.
        QList<std::pair<qreal, qsizetype>> open;
        for (QTextBlock block = doc->findBlock(int(m_firstBarAt)); block.isValid(); block = block.next()) {
            const QList<qreal> at = AttributedText::paragraphBars(block.blockFormat());
            QList<std::pair<qreal, qsizetype>> next;
            if (!at.isEmpty()) {
                const QRectF lines = layout->blockBoundingRect(block);
                // A bar counts from the edge the paragraph's text starts at: the right one right to left,
                // where its first line ends (past the indents on that side).
                const QTextLayout *laidOut = block.layout();
                const bool rightToLeft = block.textDirection() == Qt::RightToLeft && laidOut->lineCount() > 0;
                qreal edge = laidOut->position().x();
                if (rightToLeft) {
                    const QTextLine first = laidOut->lineAt(0);
                    const QTextBlockFormat format = block.blockFormat();
                    edge += first.x() + first.width() + format.rightMargin() + format.textIndent();
                }
                for (const qreal x : at) {
                    const qreal left = rightToLeft ? edge - x - barWidth : edge + x;
                    const auto same
                        = std::find_if(open.cbegin(), open.cend(), [&](const auto &o) { return o.first == left; });
                    if (same != open.cend()) {
                        bars[same->second].setBottom(lines.bottom());
                        next.append(*same);
                    } else {
                        bars.append(QRectF(left, lines.top(), barWidth, lines.height()));
                        next.append({ left, bars.size() - 1 });
                    }
                }
            }
            open = std::move(next);
        }
    }
    if (bars == m_bars)
        return;
    m_bars = std::move(bars);
    Q_EMIT quoteBarsChanged();
}

QVariantList ProseDocument::quoteBars() const
{
    QVariantList list;
    list.reserve(m_bars.size());
    for (const QRectF &bar : m_bars)
        list.append(bar);
    return list;
}

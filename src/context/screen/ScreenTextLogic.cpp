/*
 * Works out the text and geometry of a screen capture without windows or stored state.
 * orderedText() rebuilds reading order from the recognised boxes, captureSize() fixes the image
 * size given to recognition, and summary() and hudOrigin() word and place the message. Since y
 * grows upwards, a larger y is higher on the screen.
 */
#include "context/screen/ScreenTextLogic.h"

#include "base/text/Graphemes.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ScreenTextLogic {

namespace {

bool isRowSpace(QChar c)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test.
    return c.category() == QChar::Separator_Space || c.unicode() == u'\t';
}

QString trimmedOfRowSpace(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isRowSpace(text[start]))
        ++start;
    while (end > start && isRowSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

double midY(const QRectF &box)
{
    return box.y() + box.height() / 2;
}

} // namespace

QString orderedText(const QList<Line> &lines)
{
    QList<Line> kept;
    for (const Line &line : lines) {
        if (!line.text.trimmed().isEmpty())
            kept.append(line);
    }
    if (kept.isEmpty())
        return {};
    QList<double> heights;
    for (const Line &line : std::as_const(kept))
        heights.append(line.box.height());
    std::sort(heights.begin(), heights.end());
    // The middle height, the upper one for an even count: 0.02, 0.03, 0.04, 0.05 gives 0.04. One
    // oversized heading therefore barely shifts the row limits.
    const double h = heights.at(heights.size() / 2);

    std::stable_sort(kept.begin(), kept.end(), [](const Line &a, const Line &b) { return midY(a.box) > midY(b.box); });
    QList<QList<Line>> rows;
    for (const Line &line : std::as_const(kept)) {
        // With h 0.04 the limit is 0.02: after a first centre of 0.90, 0.885 joins the row and
        // 0.87 starts another. Comparing with the row's first line stops a slanted run from
        // drifting into one row.
        if (!rows.isEmpty() && std::abs(midY(rows.last().first().box) - midY(line.box)) < 0.5 * h)
            rows.last().append(line);
        else
            rows.append({ line });
    }
    QStringList output;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<Line> row = rows.at(r);
        if (r > 0) {
            double top = row.first().box.y() + row.first().box.height();
            for (const Line &line : std::as_const(row))
                top = std::max(top, line.box.y() + line.box.height());
            double previousBottom = rows.at(r - 1).first().box.y();
            for (const Line &line : rows.at(r - 1))
                previousBottom = std::min(previousBottom, line.box.y());
            // With h 0.04, a row whose top is 0.75 below a bottom of 0.80 leaves 0.05, more than
            // 0.036, and gets a blank line.
            if (previousBottom - top > 0.9 * h)
                output.append(QString());
        }
        std::stable_sort(row.begin(), row.end(), [](const Line &a, const Line &b) { return a.box.x() < b.box.x(); });
        QStringList texts;
        for (const Line &line : std::as_const(row))
            texts.append(trimmedOfRowSpace(line.text));
        output.append(texts.join(u' '));
    }
    return output.join(u'\n');
}

QSize captureSize(const QSizeF &selection, double scale)
{
    const double s = std::max(scale, 2.0);
    const int width = std::max(1, int(std::round(selection.width() * s)));
    const int height = std::max(1, int(std::round(selection.height() * s)));
    return { width, height };
}

QString summary(const QString &text)
{
    // Blank rows are skipped, so two paragraphs of one row each count as 2 lines.
    const qsizetype rows = text.split(u'\n', Qt::SkipEmptyParts).size();
    if (rows >= 2)
        return QString::number(rows) + u" lines"_s;
    const qsizetype characters = Graphemes::count(text);
    if (characters == 1)
        return u"1 character"_s;
    return QString::number(characters) + u" characters"_s;
}

QPointF hudOrigin(const QRectF &selection, const QSizeF &hud, const QRectF &visibleFrame)
{
    double x = selection.center().x() - hud.width() / 2;
    double y = selection.y() - hud.height() - hudGap;
    // For a selection at y 50, 40 high, and a message 50 high, below would be 50 - 50 - 10 = -10;
    // in a frame starting at 0 it moves above, to 100.
    if (y < visibleFrame.y() + hudMargin)
        y = selection.y() + selection.height() + hudGap;
    x = std::max(x, visibleFrame.x() + hudMargin);
    x = std::min(x, visibleFrame.x() + visibleFrame.width() - hud.width() - hudMargin);
    y = std::max(y, visibleFrame.y() + hudMargin);
    y = std::min(y, visibleFrame.y() + visibleFrame.height() - hud.height() - hudMargin);
    return { x, y };
}

} // namespace ScreenTextLogic

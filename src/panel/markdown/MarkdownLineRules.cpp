// The per-line rules of the block parser.
#include "panel/markdown/MarkdownBlocks.h"

#include <QChar>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

bool isWhitespace(QChar c)
{
    // In ASCII the only space separator is the space itself.
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}

} // namespace

QStringView trimWhitespace(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isWhitespace(text[b]))
        ++b;
    while (e > b && isWhitespace(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

namespace {

// The number of "#" that open a heading line (1-3, then one space), or 0.
qsizetype headingMarkerLength(QStringView t)
{
    qsizetype n = 0;
    while (n < t.size() && t[n] == u'#')
        ++n;
    return n < 1 || n > 3 || n >= t.size() || t[n] != u' ' ? 0 : n;
}

} // namespace

qsizetype numeralRunLength(QStringView t)
{
    // Numerals by the Unicode numeric property, read by code point so that numerals outside the
    // Basic Multilingual Plane count as well.
    qsizetype i = 0;
    while (i < t.size()) {
        char32_t cp = t[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(t[i], t[i + 1]);
            width = 2;
        }
        if (cp < 0x80) {
            if (cp < u'0' || cp > u'9') // the only ASCII numerals
                break;
        } else if (const auto cat = QChar::category(cp);
                   cat != QChar::Number_DecimalDigit && cat != QChar::Number_Letter && cat != QChar::Number_Other) {
            break;
        }
        i += width;
    }
    return i;
}

ProseLineShape proseLineShape(QStringView t)
{
    using C = TextBlock::Kind::Case;
    if (const qsizetype n = headingMarkerLength(t))
        return { C::heading, n + 1, int(n) };
    const char16_t first = t.isEmpty() ? 0 : t[0].unicode();
    const bool spaceSecond = t.size() >= 2 && t[1] == u' ';
    if (spaceSecond && (first == u'-' || first == u'*' || first == u'\u2022'))
        return { C::bullet, 2, 0 };
    if (const qsizetype i = numeralRunLength(t); i > 0 && i + 1 < t.size() && t[i] == u'.' && t[i + 1] == u' ')
        return { C::numbered, i + 2, 0 };
    if (spaceSecond && first == u'>')
        return { C::quote, 2, 0 };
    return { C::paragraph, 0, 0 };
}

QStringList parseTableRow(QStringView line)
{
    QStringView t = trimWhitespace(line);
    if (t.startsWith(u'|'))
        t = t.sliced(1);
    if (t.endsWith(u'|'))
        t.chop(1);
    QStringList cells;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u'|') {
            cells.append(trimWhitespace(t.sliced(start, i - start)).toString());
            start = i + 1;
        }
    }
    return cells;
}

bool isTableSeparatorRow(QStringView line)
{
    // Most lines hold some other character: refused before their cells are split.
    for (const QChar c : line) {
        if (c != u'-' && c != u':' && c != u'|' && !isWhitespace(c))
            return false;
    }
    const QStringList cells = parseTableRow(line);
    if (cells.size() < 2)
        return false;
    for (const QString &cell : cells) {
        if (cell.size() < 3)
            return false;
        for (QChar c : cell) {
            if (c != u'-' && c != u':')
                return false;
        }
    }
    return true;
}

std::optional<ParsedTable> parseTable(qsizetype i, const QList<QStringView> &lines)
{
    if (i + 1 >= lines.size())
        return std::nullopt;
    const QStringView head = trimWhitespace(lines[i]);
    if (!head.contains(u'|') || !isTableSeparatorRow(trimWhitespace(lines[i + 1])))
        return std::nullopt;
    QStringList headers = parseTableRow(head);
    if (headers.size() < 2)
        return std::nullopt;
    ParsedTable out;
    out.table.headers = std::move(headers);
    out.nextLine = appendTableRows(out.table, i + 2, lines);
    if (out.table.rows.isEmpty())
        return std::nullopt;
    return out;
}

qsizetype appendTableRows(MarkdownTable &table, qsizetype from, const QList<QStringView> &lines)
{
    qsizetype j = from;
    for (; j < lines.size(); ++j) {
        // A body row, split once: a "|", two cells, and not a separator.
        const QStringView t = trimWhitespace(lines[j]);
        if (!t.contains(u'|'))
            break;
        QStringList cells = parseTableRow(t);
        if (cells.size() < 2 || isTableSeparatorRow(t))
            break;
        cells.resize(table.headers.size());
        table.rows.append(std::move(cells));
    }
    return j;
}

std::optional<QString> copyableFenceLabel(const QString &fenceWord)
{
    static const QHash<QString, QString> labels = {
        { u"email"_s, u"Email"_s },
        { u"prompt"_s, u"Prompt"_s },
        { u"message"_s, u"Message"_s },
        { u"msg"_s, u"Message"_s },
        { u"text"_s, u"Text"_s },
        { u"txt"_s, u"Text"_s },
        { u"note"_s, u"Note"_s },
        { u"letter"_s, u"Letter"_s },
        { u"copy"_s, u"Copy"_s },
        { u"plain"_s, u"Text"_s },
    };
    const auto it = labels.constFind(fenceWord);
    if (it == labels.constEnd())
        return std::nullopt;
    return *it;
}

TextBlock::Kind makeCodeBlock(const QString &fenceWord, const QStringList &codeLines)
{
    return makeCodeBlockFromText(fenceWord, codeLines.join(u'\n'));
}

TextBlock::Kind makeCodeBlockFromText(const QString &fenceWord, QString text)
{
    if (auto label = copyableFenceLabel(fenceWord))
        return TextBlock::Kind::copyable(*label, std::move(text));
    return TextBlock::Kind::code(
        fenceWord.isEmpty() ? std::nullopt : std::optional<QString>(fenceWord), std::move(text));
}

bool hasUTF8Prefix(QStringView text, QStringView prefix)
{
    const QByteArray t = text.toUtf8();
    const QByteArray p = prefix.toUtf8();
    return t.startsWith(p);
}

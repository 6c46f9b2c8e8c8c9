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

QStringList parseTableRow(QStringView line)
{
    QStringView t = trimWhitespace(line);
    if (t.startsWith(u'|'))
        t = t.sliced(1);
    // A last bar that a backslash escapes is text.
    if (t.endsWith(u'|')) {
        qsizetype backslashes = 0;
        while (backslashes + 1 < t.size() && t[t.size() - 2 - backslashes] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            t.chop(1);
    }
    QStringList cells;
    qsizetype start = 0;
    bool escapedBar = false;
    auto cell = [&](qsizetype end) {
        const QStringView text = trimWhitespace(t.sliced(start, end - start));
        // An escaped bar is a bar of the cell's text, inside code spans too.
        cells.append(escapedBar ? text.toString().replace(u"\\|"_s, u"|"_s) : text.toString());
        escapedBar = false;
        start = end + 1;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\\' && i + 1 < t.size()) {
            escapedBar = escapedBar || t[i + 1] == u'|';
            ++i;
        } else if (t[i] == u'|') {
            cell(i);
        }
    }
    cell(t.size());
    return cells;
}

QList<TableAlignment> tableAlignments(QStringView separatorRow)
{
    QList<TableAlignment> out;
    for (const QString &cell : parseTableRow(separatorRow)) {
        const bool left = cell.startsWith(u':');
        const bool right = cell.endsWith(u':');
        out.append(left && right ? TableAlignment::center
                : right          ? TableAlignment::right
                : left           ? TableAlignment::left
                                 : TableAlignment::none);
    }
    return out;
}

bool isTableSeparatorRow(QStringView line)
{
    // Most lines hold some other character: refused before their cells are split.
    bool bar = false;
    for (const QChar c : line) {
        if (c != u'-' && c != u':' && c != u'|' && !isWhitespace(c))
            return false;
        bar = bar || c == u'|';
    }
    if (!bar)
        return false;
    const QStringList cells = parseTableRow(line);
    for (const QString &cell : cells) {
        if (cell.size() < 3 || !cell.contains(u'-'))
            return false;
    }
    return !cells.isEmpty();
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

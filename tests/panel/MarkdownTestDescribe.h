// A compact text form of block lists for table-driven tests: "0 p[Hello] 1 g 3 p[World]".
#pragma once

#include "panel/markdown/TextBlockList.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

inline QString describeKind(const TextBlock::Kind &k)
{
    using C = TextBlock::Kind::Case;
    auto body = [](QString s) -> QString { return u'[' + s.replace(u'\n', u"\\n"_s) + u']'; };
    switch (k.kind) {
    case C::heading:
        return u"h"_s + QString::number(k.level) + body(k.text);
    case C::paragraph:
        return u"p"_s + body(k.text);
    case C::bullet:
        return u"b"_s + body(k.text);
    case C::numbered:
        return u"n"_s + k.index() + body(k.text);
    case C::quote:
        return u"q"_s + body(k.text);
    case C::code:
        return u"code("_s + k.language().value_or(u"-"_s) + u')' + body(k.text);
    case C::copyable:
        return u"copy("_s + k.label() + u')' + body(k.text);
    case C::table: {
        QStringList rows;
        for (const QStringList &r : k.table().rows)
            rows.append(r.join(u','));
        return u"table["_s + k.table().headers.join(u',') + u'|' + rows.join(u';') + u']';
    }
    case C::gap:
        return u"g"_s;
    case C::rule:
        return u"hr"_s;
    }
    return {};
}

// The same with the list depth in front of a block inside list items ("1:b[x]"), the quotes around a
// block other than a paragraph straight in one quote ("2>q[x]", "1>h1[x]"), a task item's box
// ("b( )[x]", "b(x)[x]") and an item of a loose list ("~b[x]").
inline QString describeKindWithDepth(const TextBlock::Kind &k)
{
    using C = TextBlock::Kind::Case;
    QString d = describeKind(k);
    if (k.task != TextBlock::Kind::Task::none)
        d.insert(k.kind == C::numbered ? 1 + k.index().size() : 1,
            k.task == TextBlock::Kind::Task::done ? u"(x)"_s : u"( )"_s);
    if (k.loose)
        d.prepend(u'~');
    if (k.quoteLevel > (k.kind == C::quote ? 1 : 0))
        d.prepend(QString::number(k.quoteLevel) + u'>');
    return k.depth > 0 ? QString::number(k.depth) + u':' + d : d;
}

inline QString describe(const TextBlockList &blocks)
{
    QStringList parts;
    for (const TextBlock &b : blocks)
        parts.append(QString::number(b.id) + u' ' + describeKindWithDepth(b.kind));
    return parts.join(u' ');
}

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

// The same with the list depth in front of a block inside list items: "1:b[x]".
inline QString describeKindWithDepth(const TextBlock::Kind &k)
{
    return k.depth > 0 ? QString::number(k.depth) + u':' + describeKind(k) : describeKind(k);
}

inline QString describe(const TextBlockList &blocks)
{
    QStringList parts;
    for (const TextBlock &b : blocks)
        parts.append(QString::number(b.id) + u' ' + describeKindWithDepth(b.kind));
    return parts.join(u' ');
}

#include "panel/markdown/TextBlock.h"

#include <utility>

using K = TextBlock::Kind;

K K::heading(int level, QString text)
{
    K k;
    k.kind = Case::heading;
    k.level = level;
    k.text = std::move(text);
    return k;
}

K K::paragraph(QString text)
{
    K k;
    k.kind = Case::paragraph;
    k.text = std::move(text);
    return k;
}

K K::bullet(QString text)
{
    K k;
    k.kind = Case::bullet;
    k.text = std::move(text);
    return k;
}

K K::numbered(QString index, QString text)
{
    K k;
    k.kind = Case::numbered;
    k.index = std::move(index);
    k.text = std::move(text);
    return k;
}

K K::quote(QString text)
{
    K k;
    k.kind = Case::quote;
    k.text = std::move(text);
    return k;
}

K K::code(std::optional<QString> language, QString text)
{
    K k;
    k.kind = Case::code;
    k.language = std::move(language);
    k.text = std::move(text);
    return k;
}

K K::copyable(QString label, QString text)
{
    K k;
    k.kind = Case::copyable;
    k.label = std::move(label);
    k.text = std::move(text);
    return k;
}

K K::makeTable(MarkdownTable table)
{
    K k;
    k.kind = Case::table;
    k.table = std::move(table);
    return k;
}

K K::gap()
{
    return K {};
}

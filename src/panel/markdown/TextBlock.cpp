#include "panel/markdown/TextBlock.h"

#include <utility>

using K = TextBlock::Kind;

namespace {

template <typename T> const T &emptyTextBlockMember()
{
    static const T empty {};
    return empty;
}

} // namespace

const QString &K::index() const
{
    return m_extra ? m_extra->index : emptyTextBlockMember<QString>();
}

const std::optional<QString> &K::language() const
{
    return m_extra ? m_extra->language : emptyTextBlockMember<std::optional<QString>>();
}

const QString &K::label() const
{
    return m_extra ? m_extra->label : emptyTextBlockMember<QString>();
}

const MarkdownTable &K::table() const
{
    return m_extra ? m_extra->table : emptyTextBlockMember<MarkdownTable>();
}

bool operator==(const K &a, const K &b)
{
    if (a.kind != b.kind || a.level != b.level || a.depth != b.depth || a.quoteLevel != b.quoteLevel
        || a.task != b.task || a.loose != b.loose || a.text != b.text)
        return false;
    if (a.m_extra == b.m_extra)
        return true;
    static const K::Extra none;
    return (a.m_extra ? *a.m_extra : none) == (b.m_extra ? *b.m_extra : none);
}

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
    k.m_extra = std::make_shared<const Extra>(Extra { .index = std::move(index) });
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
    if (language)
        k.m_extra = std::make_shared<const Extra>(Extra { .language = std::move(language) });
    k.text = std::move(text);
    return k;
}

K K::copyable(QString label, QString text)
{
    K k;
    k.kind = Case::copyable;
    k.m_extra = std::make_shared<const Extra>(Extra { .label = std::move(label) });
    k.text = std::move(text);
    return k;
}

K K::makeTable(MarkdownTable table)
{
    K k;
    k.kind = Case::table;
    // (Made as a changeable record: see tableHeldAlone.)
    k.m_extra = std::make_shared<Extra>(Extra { .table = std::move(table) });
    return k;
}

MarkdownTable *K::tableHeldAlone()
{
    if (kind != Case::table || !m_extra || m_extra.use_count() != 1)
        return nullptr;
    return &const_cast<Extra &>(*m_extra).table;
}

K K::gap()
{
    return K {};
}

K K::rule()
{
    K k;
    k.kind = Case::rule;
    return k;
}

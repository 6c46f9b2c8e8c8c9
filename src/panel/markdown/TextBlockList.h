// An immutable, cheaply copied list of blocks. While an answer streams, the blocks it has settled
// live in one shared append-only store that every later result reuses, so a result costs
// only its unsettled tail, however long the answer has grown.
#pragma once

#include "panel/markdown/TextBlock.h"

#include <QList>

#include <deque>
#include <memory>

/// @brief Shared, append-only storage of settled blocks (main thread only). A deque keeps references
/// to earlier blocks valid while later ones are appended.
using TextBlockStore = std::deque<TextBlock>;

/// @brief A read-only list of `TextBlock`: a range of a shared settled store followed by a range of an
/// implicitly shared tail. Copying and slicing never copy blocks.
class TextBlockList {
public:
    TextBlockList() = default;
    TextBlockList(QList<TextBlock> blocks); // NOLINT(google-explicit-constructor): a list is a list
    TextBlockList(std::shared_ptr<TextBlockStore> store, qsizetype storeCount, QList<TextBlock> tail);

    [[nodiscard]] qsizetype size() const { return (m_storeEnd - m_storeBegin) + (m_tailEnd - m_tailBegin); }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }
    [[nodiscard]] const TextBlock &at(qsizetype i) const
    {
        const qsizetype inStore = m_storeEnd - m_storeBegin;
        return i < inStore ? (*m_store)[size_t(m_storeBegin + i)] : m_tail.at(m_tailBegin + i - inStore);
    }
    [[nodiscard]] const TextBlock &operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] const TextBlock &first() const { return at(0); }
    [[nodiscard]] const TextBlock &last() const { return at(size() - 1); }
    /// The blocks from `pos`, `count` of them (all the rest when negative).
    [[nodiscard]] TextBlockList mid(qsizetype pos, qsizetype count = -1) const;
    [[nodiscard]] QList<TextBlock> toList() const;
    /// The same list with its last block replaced by `block`; the settled store is shared, not copied.
    [[nodiscard]] TextBlockList withLast(TextBlock block) const;
    /// The blocks this list takes from its settled store (none of its tail).
    [[nodiscard]] TextBlockList settledPart() const;
    /// How many leading blocks this list and `other` are known to share without comparing them:
    /// both start at the beginning of the same settled store (which only ever grows).
    [[nodiscard]] qsizetype sharedSettledPrefix(const TextBlockList &other) const;
    /// How many leading blocks both lists take from the same range of one settled store (the same
    /// blocks, without comparing them).
    [[nodiscard]] qsizetype sharedStorePrefix(const TextBlockList &other) const;

    /// Whether this list lies where `other` does: the same range of the same settled store and the same
    /// range of a tail (lists of one stream step that cover the same blocks lie in the same place; a
    /// released tail is not looked at).
    [[nodiscard]] bool liesWith(const TextBlockList &other) const
    {
        return m_store == other.m_store && m_storeBegin == other.m_storeBegin && m_storeEnd == other.m_storeEnd
            && m_tailBegin == other.m_tailBegin && m_tailEnd == other.m_tailEnd;
    }
    /// Whether both lists are one: the same place in the same store and the same tail.
    [[nodiscard]] bool isSameList(const TextBlockList &other) const
    {
        return liesWith(other) && m_tail.constData() == other.m_tail.constData();
    }

    /// Block `i` of the tail (counted from the tail's start).
    [[nodiscard]] const TextBlock &tailAt(qsizetype i) const { return m_tail.at(m_tailBegin + i); }
    /// Block `i` of the tail (counted from the tail's start), to be changed in place: the tail is copied
    /// first while another list shares it, so no other list sees the change.
    [[nodiscard]] TextBlock &tailBlockToChange(qsizetype i) { return m_tail[m_tailBegin + i]; }

    /// Lets go of the tail, keeping where the list lies in it (nothing may be read from the list
    /// until `adoptTail`).
    void releaseTail() { m_tail = QList<TextBlock>(); } // (`= {}` would make an empty list anew)
    /// Takes the tail of `later`, a later form of the list released from (the same store and ranges,
    /// a tail of the same size).
    void adoptTail(const TextBlockList &later) { m_tail = later.m_tail; }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TextBlock;
        using difference_type = qsizetype;
        using pointer = const TextBlock *;
        using reference = const TextBlock &;
        const_iterator() = default;
        const_iterator(const TextBlockList *list, qsizetype i)
            : m_list(list)
            , m_i(i)
        {
        }
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto c = *this;
            ++m_i;
            return c;
        }
        difference_type operator-(const const_iterator &o) const { return m_i - o.m_i; }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const TextBlockList *m_list = nullptr;
        qsizetype m_i = 0;
    };
    [[nodiscard]] const_iterator begin() const { return { this, 0 }; }
    [[nodiscard]] const_iterator end() const { return { this, size() }; }

    friend bool operator==(const TextBlockList &a, const TextBlockList &b);

private:
    std::shared_ptr<TextBlockStore> m_store;
    qsizetype m_storeBegin = 0;
    qsizetype m_storeEnd = 0;
    QList<TextBlock> m_tail;
    qsizetype m_tailBegin = 0;
    qsizetype m_tailEnd = 0;
};

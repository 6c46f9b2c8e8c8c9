// An editable text held in memory, counted in code points like an accessible field: the in-place
// writer's rules run against it without another application.
#pragma once

#include "platform/accessibility/AtspiTextSelection.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

// Each element is one code point, so an emoji outside the basic plane takes one offset here
// although it takes two units in a QString.
class MemoryTextField final : public SelectedTextField {
public:
    explicit MemoryTextField(const QString &text, int start = 0, int end = 0)
        : m_points(text.toUcs4())
        , m_selection(start, end)
    {
    }

    std::optional<std::pair<int, int>> selection() override
    {
        // Equal ends mean a bare caret, which is reported as no selection at all.
        if (m_selection.first == m_selection.second)
            return std::nullopt;
        return m_selection;
    }
    std::optional<QString> text(int start, int end) override
    {
        // `end` is exclusive and may equal the size. An empty range gives an empty string, while a
        // range outside the text gives nullopt.
        if (start < 0 || end > m_points.size() || start > end)
            return std::nullopt;
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(m_points.constData() + start), end - start);
    }
    std::optional<int> characterCount() override { return int(m_points.size()); }
    bool setSelection(int start, int end) override
    {
        m_selection = { start, end };
        return true;
    }
    bool replace(int start, int end, const QString &text) override
    {
        // Counts calls of replace only; type() leaves it alone, so a test can tell the writer's
        // edits from the user's.
        ++writes;
        const QList<uint> inserted = text.toUcs4();
        // Removes first, then inserts at rising offsets to keep the order. Replacing 5 to 19 of
        // "Some selected words here" with "The answer" gives "Some The answer here". The stored
        // selection stays as it was.
        m_points.remove(start, end - start);
        for (qsizetype i = 0; i < inserted.size(); ++i)
            m_points.insert(start + i, inserted.at(i));
        return true;
    }
    bool isEditable() override { return editable; }
    bool setCaret(int offset) override
    {
        caret = offset;
        // Collapses the selection, so selection() returns nullopt afterwards.
        m_selection = { offset, offset };
        return true;
    }

    /// The user types at `offset`.
    void type(int offset, const QString &text)
    {
        const QList<uint> inserted = text.toUcs4();
        for (qsizetype i = 0; i < inserted.size(); ++i)
            m_points.insert(offset + i, inserted.at(i));
    }

    [[nodiscard]] QString all() const { return QString::fromUcs4(reinterpret_cast<const char32_t *>(m_points.constData()), m_points.size()); }

    bool editable = true;
    int writes = 0;
    // Stays empty until setCaret is called, which tells a caret never placed from one placed at 0.
    std::optional<int> caret;

private:
    QList<uint> m_points;
    std::pair<int, int> m_selection;
};

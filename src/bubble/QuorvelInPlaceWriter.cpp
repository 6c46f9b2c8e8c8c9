/*
 * Replaces a selected range of a text field with ever longer versions of an answer. begin() claims
 * the range and records its text, its length and the field's character count; write() limits the
 * rate, and apply() checks that record before each replacement and then brings it up to date. A
 * non-null m_field means writing is on: finish(), restore() and divert() each drop it, and later
 * calls then leave the field alone.
 */
#include "bubble/QuorvelInPlaceWriter.h"

#include "bubble/BubbleLogging.h"

#include "base/async/Clock.h"

using AtspiTextSelection::codePoints;

QuorvelInPlaceWriter::QuorvelInPlaceWriter(std::shared_ptr<SelectedTextField> field, QString selection, Clock &clock)
    : m_field(std::move(field))
    , m_selection(std::move(selection))
    , m_clock(clock)
{
}

bool QuorvelInPlaceWriter::begin()
{
    if (!m_field)
        return false;
    if (!m_field->isEditable()) {
        qCInfo(lcBubble) << "In-place write refused: the field takes no writes";
        m_field.reset();
        return false;
    }
    const auto range = m_field->selection();
    if (!range || range->second <= range->first) {
        m_field.reset();
        return false;
    }
    // Only the selection the action was asked about: one changed since the read is not written over.
    const std::optional<QString> current = m_field->text(range->first, range->second);
    if (!current || *current != m_selection) {
        qCInfo(lcBubble) << "In-place write refused: the selection changed";
        m_field.reset();
        return false;
    }
    m_startOffset = range->first;
    m_writtenLength = range->second - range->first;
    m_written = *current;
    m_expectedCount = m_field->characterCount();
    return true;
}

void QuorvelInPlaceWriter::write(const QString &text)
{
    if (!m_field)
        return;
    const auto now = m_clock.now();
    // Text that comes too soon is only held, and no timer is started for it. The next write() past
    // the throttle sends its own, fuller text instead: of writes at 0, 50 and 90 ms, the first and
    // third reach the field.
    if (m_lastWrite && now - *m_lastWrite < throttle) {
        m_pending = text;
        return;
    }
    apply(text);
    m_lastWrite = now;
}

bool QuorvelInPlaceWriter::rangeIntact()
{
    // A field that gave no count in begin() is judged by its text alone. Where one was given, a
    // count that can no longer be read is treated as a change.
    if (m_expectedCount) {
        const std::optional<int> count = m_field->characterCount();
        if (!count || *count != *m_expectedCount)
            return false;
    }
    const std::optional<QString> held = m_field->text(m_startOffset, m_startOffset + m_writtenLength);
    return held && *held == m_written;
}

void QuorvelInPlaceWriter::divert()
{
    qCInfo(lcBubble) << "In-place write stopped: the field changed";
    m_field.reset();
    m_pending.reset();
    m_diverted = true;
    if (onDiverted) {
        // Moved to a local and cleared first, so it runs once and may itself set onDiverted. By
        // now isWriting() is false and wasDiverted() true.
        const auto diverted = std::move(onDiverted);
        onDiverted = {};
        diverted();
    }
}

void QuorvelInPlaceWriter::apply(const QString &text)
{
    if (!m_field)
        return;
    m_pending.reset();
    if (!rangeIntact()) {
        divert();
        return;
    }
    // Offsets count code points, not QString's UTF-16 units, so an emoji outside the basic plane
    // is 1 here but 2 in size(). Writing 25 over 10 in a field of 100 makes the expected count
    // 115.
    const int length = codePoints(text);
    m_field->setSelection(m_startOffset, m_startOffset + m_writtenLength);
    m_field->replace(m_startOffset, m_startOffset + m_writtenLength, text);
    if (m_expectedCount)
        m_expectedCount = *m_expectedCount - m_writtenLength + length;
    m_writtenLength = length;
    m_written = text;
}

void QuorvelInPlaceWriter::finish()
{
    if (m_pending)
        apply(*m_pending);
    if (!m_field)
        return;
    m_field->setCaret(m_startOffset + m_writtenLength);
    m_field.reset();
    m_lastWrite.reset();
}

void QuorvelInPlaceWriter::restore()
{
    m_pending.reset();
    if (!m_field)
        return;
    // Before the first write m_written still equals the selection, so the field's text is left as
    // it is and only the selection is set again.
    if (m_written != m_selection) {
        if (!rangeIntact()) {
            divert();
            return;
        }
        m_field->replace(m_startOffset, m_startOffset + m_writtenLength, m_selection);
    }
    m_field->setSelection(m_startOffset, m_startOffset + codePoints(m_selection));
    m_field.reset();
    m_lastWrite.reset();
}

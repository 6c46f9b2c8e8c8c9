// The selected text of another application's focused element over AT-SPI2, and writing over it.
// Offsets and lengths count code points, as AT-SPI does.
#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>

/// @brief A text element of another application whose selection can be read and replaced.
/// Calls are synchronous, each bounded by the element's time-out; one thread at a time.
class SelectedTextField {
public:
    virtual ~SelectedTextField();
    /// The first selection as (start, end); absent when there is none or the call failed.
    [[nodiscard]] virtual std::optional<std::pair<int, int>> selection() = 0;
    /// The text between two offsets.
    [[nodiscard]] virtual std::optional<QString> text(int start, int end) = 0;
    [[nodiscard]] virtual std::optional<int> characterCount() = 0;
    virtual bool setSelection(int start, int end) = 0;
    /// Deletes [start, end) and inserts `text` at start.
    virtual bool replace(int start, int end, const QString &text) = 0;
    virtual bool setCaret(int offset) = 0;
    /// Whether the element takes writes (editable, with an editing interface).
    [[nodiscard]] virtual bool isEditable() = 0;
};

namespace AtspiTextSelection {

/// What a read of the focused element's selection found.
enum class Outcome {
    text, ///< the selected text (possibly empty)
    noFocusedElement, ///< the application exposes no focused element
    noText, ///< the focused element has no Text interface or no selection reading
    refused, ///< a password field (or one whose role is unknown): nothing is read
};

struct Read {
    Outcome outcome = Outcome::noFocusedElement;
    QString text;
    /// With `text`: the element it was read from, for writing over the selection later. It stays
    /// usable after the application lost its focused state (a keyboard grab takes it away).
    std::shared_ptr<SelectedTextField> field;
};

/// The focused element of `pid` and its first selection's text; each call bounded by `timeoutMs`,
/// the returned field's calls by `fieldTimeoutMs` (0: the same). Callable from a worker thread.
[[nodiscard]] Read readFocused(qint32 pid, int timeoutMs, int fieldTimeoutMs = 0);

/// @brief Reads of one process's selection that keep its focused element from one read to the
/// next: while that element's window is still active and it still has the focus, a read asks
/// those two states instead of searching the application again. Callable from any thread, one
/// read at a time (the accessibility lock serialises them).
class FocusedTextReader {
public:
    /// Each call bounded by `timeoutMs`; the fields it returns by `fieldTimeoutMs` (0: the same).
    FocusedTextReader(int timeoutMs, int fieldTimeoutMs = 0);
    ~FocusedTextReader();
    FocusedTextReader(const FocusedTextReader &) = delete;
    FocusedTextReader &operator=(const FocusedTextReader &) = delete;

    /// As readFocused().
    [[nodiscard]] Read read(qint32 pid);

private:
    struct Held;
    int m_timeoutMs;
    int m_fieldTimeoutMs;
    std::unique_ptr<Held> m_held;
};

/// Code points in `text` (AT-SPI's unit).
[[nodiscard]] int codePoints(const QString &text);

} // namespace AtspiTextSelection

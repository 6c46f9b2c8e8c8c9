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
};

/// The focused element of `pid` and its first selection's text; each call bounded by `timeoutMs`.
/// Callable from a worker thread.
[[nodiscard]] Read readFocused(qint32 pid, int timeoutMs);

/// The focused editable text element of `pid` (never a password field); null when there is none.
[[nodiscard]] std::shared_ptr<SelectedTextField> focusedField(qint32 pid, int timeoutMs);

/// Code points in `text` (AT-SPI's unit).
[[nodiscard]] int codePoints(const QString &text);

} // namespace AtspiTextSelection

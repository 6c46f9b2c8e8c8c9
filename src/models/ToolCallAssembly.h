// Collects the input of client tool calls that a model streams in pieces, one content block at a time.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <variant>

/// @brief The pending tool-use blocks of one reply, by content block index.
///
/// The Anthropic stream and the relay stream each own one per reply. Blocks enter at their start and
/// leave at their stop; blocks still pending when the reply ends are dropped.
class AnthropicToolStreamAssembler {
public:
    struct PendingBlock {
        QString id;
        QString name;
        /// The input received so far, in arrival order.
        QString json;
    };

    struct Started {
        QString name;
        friend bool operator==(const Started &, const Started &) = default;
    };
    struct Completed {
        QString id;
        QString name;
        QString inputJSON;
        friend bool operator==(const Completed &, const Completed &) = default;
    };
    /// What the assembler reports.
    using Event = std::variant<Started, Completed>;

    /// Records an empty block under the index (replacing one already there) and reports it started.
    Event start(int index, QString id, QString name);
    /// Appends a piece of input to the block of that index; pieces of unknown blocks are dropped.
    void appendJSON(std::optional<int> index, QStringView partial);
    /// Ends the block of that index; reports `Completed` when it was a pending tool block. The input
    /// is the collected text trimmed, or "{}" when nothing but white space arrived.
    std::optional<Event> finish(std::optional<int> index);

    [[nodiscard]] const QMap<int, PendingBlock> &pending() const { return m_pending; }

private:
    QMap<int, PendingBlock> m_pending;
};

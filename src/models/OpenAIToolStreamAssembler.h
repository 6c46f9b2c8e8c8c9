// Collects the tool calls an OpenAI-style stream sends in fragments keyed by the provider's index.
#pragma once

#include "models/AssistantStreamChunk.h"
#include "models/StreamJson.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief The "tool_calls" entry of a streamed chat-completions chunk as read; every member may be
/// absent. The texts point into the chunk text, which must outlive the entry.
struct OpenAIToolCallDelta {
    // Constructors of their own, so that making one does not zero it whole first (once per fragment).
    OpenAIToolCallDelta() { }
    struct Function {
        Function() { }
        std::optional<StreamJson::JsonText> name;
        std::optional<StreamJson::JsonText> arguments;
    };
    std::optional<int> index;
    std::optional<StreamJson::JsonText> id;
    std::optional<Function> function;

    /// Reads the entry the reader stands before (nested `depth` deep) into `out`, strictly: it must be
    /// an object, and a present member of another type makes it unreadable (false); null counts as
    /// absent. "index" is any number without a fraction, clamped to the int range.
    [[nodiscard]] static bool read(StreamJson::Reader &reader, int depth, OpenAIToolCallDelta &out);
};

/// @brief The pending calls of one streamed reply. One per stream; no lock, not shared.
///
/// Calls leave in the order in which each index was first seen, whatever the indices are.
class OpenAIToolStreamAssembler {
public:
    OpenAIToolStreamAssembler() = default;
    // Not copied: the last-call pointer points into this assembler's own entries.
    OpenAIToolStreamAssembler(const OpenAIToolStreamAssembler &) = delete;
    OpenAIToolStreamAssembler &operator=(const OpenAIToolStreamAssembler &) = delete;

    struct Pending {
        QString id;
        QString name;
        QString arguments;
    };

    /// One fragment. Empty strings count as absent.
    struct Delta {
        int index = 0;
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QString> arguments;
        friend bool operator==(const Delta &, const Delta &) = default;
    };

    /// Feeds fragments in order; returns the names that became known by this call, in the order of
    /// the fragments (a later name for the same index replaces the stored one but is not reported).
    QStringList ingest(const QList<Delta> &deltas);
    /// Feeds one fragment; appends its name to `started` when the name became known by it.
    void ingest(const Delta &delta, QStringList &started);
    /// Feeds a fragment that holds only arguments, decoding them straight onto the call's: the same
    /// as ingesting { index, none, none, the decoded text }.
    void appendArguments(int index, const StreamJson::JsonText &arguments);
    /// The finished calls in first-seen order, and empties the assembler. Calls that never got a
    /// name are dropped; arguments are trimmed ("{}" when nothing is left); a call without an id
    /// gets "call_" and its index.
    QList<ToolCallRequest> finish();
    /// Appends one toolCall chunk per finished call and then stopReason "tool_use"; nothing at all
    /// when there is no call.
    void flush(QList<AssistantStreamChunk> &out);

    [[nodiscard]] bool isEmpty() const { return m_order.isEmpty(); }
    [[nodiscard]] const QHash<int, Pending> &pending() const { return m_pending; }
    [[nodiscard]] const QList<int> &order() const { return m_order; }

private:
    /// The pending call of `index`, made (and its index put in order) when first seen.
    Pending &pendingAt(int index);

    QHash<int, Pending> m_pending;
    QList<int> m_order;
    /// The calls the last two fragments went to: nearly every fragment goes to one of them (two calls
    /// streamed side by side take turns). Set again at each lookup; an insertion may move the hash's
    /// entries, so it forgets the older one.
    int m_lastIndex = -1;
    Pending *m_last = nullptr;
    int m_previousIndex = -1;
    Pending *m_previous = nullptr;
};

/// The assembler fragment of a decoded chat-completions entry: index 0 when absent.
[[nodiscard]] OpenAIToolStreamAssembler::Delta assemblerDelta(const OpenAIToolCallDelta &entry);

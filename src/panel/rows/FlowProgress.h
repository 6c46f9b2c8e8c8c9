// The one-line progress strip that stands in for a review card while its flow works: which work it
// names, whether it can be stopped, per flow and per open section.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct IntegrationLoadingActivity {
    /// Shown and used as tooltip; ends with "…".
    QString title;
    bool canCancel = false;

    /// { title, canCancel }; empty for none.
    [[nodiscard]] static QVariantMap toVariant(const std::optional<IntegrationLoadingActivity> &activity);
    friend bool operator==(const IntegrationLoadingActivity &, const IntegrationLoadingActivity &) = default;

    [[nodiscard]] static std::optional<IntegrationLoadingActivity> forSlackPost(const SlackPostFlowState &flow);
};

namespace FlowProgress {

/// The flow states the open sections read; none where a flow is closed.
struct Flows {
    std::optional<NoteFlowState> note;
    std::optional<FolderDeleteFlowState> folderDelete;
    std::optional<VaultCreateFlowState> vaultCreate;
    std::optional<CalendarDeleteFlowState> calendarDelete;
    std::optional<SlackPostFlowState> slack;
};

/// The progress activity of the section (its case name, "note", "slack", …), or none. The
/// repository browser draws its own strip.
[[nodiscard]] std::optional<IntegrationLoadingActivity> activity(const QString &section, const Flows &flows);

/// What the cancel of a section's progress row does.
enum class CancelAction { none, dismissNoteFlow };
[[nodiscard]] CancelAction cancelAction(const QString &section);

} // namespace FlowProgress

// The row of attached documents under the composer: when the strip shows and what one document's
// chip draws (icon, name, badge and its tooltip).
#pragma once

#include "context/documents/AttachedDocument.h"
#include "panel/composer/SpotlightViewLogic.h"

#include <QString>

#include <optional>

namespace AttachmentStripLogic {

/// @brief What one chip shows.
struct Chip {
    /// The symbol name of the document's kind ("doc.fill", …).
    QString symbol;
    /// The name shown; a screen capture's reads "Screen · " before its file name.
    QString name;
    /// "12 pg", "trimmed", or empty for no badge.
    QString badge;
    /// The badge's tooltip; empty without a badge.
    QString badgeTooltip;
    friend bool operator==(const Chip &, const Chip &) = default;
};

[[nodiscard]] Chip chip(const AttachedDocument &document);

/// The strip shows above the open section while documents are attached or loading, except under
/// the sections that take the whole body (skills, projects, the review cards, actions, release).
[[nodiscard]] bool showsAttachmentStrip(
    std::optional<SpotlightBodySection> section, int attachedDocumentCount, int loadingDocumentCount);

} // namespace AttachmentStripLogic

/*
 * Decides the attachment chips' texts and whether their strip is visible. Both functions work only
 * from their arguments: a chip from one document, the visibility from the open section and two
 * counts.
 */
#include "panel/composer/AttachmentStripLogic.h"

using namespace Qt::StringLiterals;

namespace AttachmentStripLogic {

namespace {

QString symbolOf(AttachedDocument::Kind kind)
{
    switch (kind) {
    case AttachedDocument::Kind::file:
        return u"doc.fill"_s;
    case AttachedDocument::Kind::pasted:
        return u"doc.on.clipboard.fill"_s;
    case AttachedDocument::Kind::screen:
        return u"viewfinder"_s;
    case AttachedDocument::Kind::image:
        return u"photo.fill"_s;
    }
    // Reached only by a value outside the enumerators; it falls back to the plain file symbol.
    return u"doc.fill"_s;
}

} // namespace

Chip chip(const AttachedDocument &document)
{
    Chip made;
    made.symbol = symbolOf(document.kind);
    made.name
        = document.kind == AttachedDocument::Kind::screen ? u"Screen · "_s + document.filename : document.filename;
    // Indexing is tested before truncation, so a document that is both shows its page count, such
    // as "12 pg", and the cut is told only in the tooltip ("up to page 12"). "trimmed" is left for
    // documents without an index.
    if (document.indexed) {
        const QString pages = QString::number(document.indexed->pageCount);
        made.badge = pages + u" pg"_s;
        made.badgeTooltip = document.truncated
            ? u"Indexed on this computer up to page "_s + pages
                + u" — the rest was past the size limit. Relevant passages are sent with each message."_s
            : u"Indexed on this computer — relevant passages are sent with each message, not the whole file."_s;
    } else if (document.truncated) {
        made.badge = u"trimmed"_s;
        made.badgeTooltip = u"Past the size limit — only the beginning was read."_s;
    }
    return made;
}

bool showsAttachmentStrip(
    std::optional<SpotlightBodySection> section, int attachedDocumentCount, int loadingDocumentCount)
{
    using S = SpotlightBodySection;
    // With no section open the counts alone decide.
    if (section) {
        // There is no default case, so a compiler's switch warning can point to a section added
        // later that has not been placed in either group.
        switch (*section) {
        case S::skills:
        case S::projects:
        case S::note:
        case S::folderDelete:
        case S::vaultCreate:
        case S::repo:
        case S::slack:
        case S::actions:
        case S::release:
            return false;
        case S::calendarDelete:
        case S::memoryChange:
        case S::history:
        case S::clipboard:
        case S::response:
            // These sections leave room for the strip but do not force it; the counts below still
            // decide.
            break;
        }
    }
    return attachedDocumentCount > 0 || loadingDocumentCount > 0;
}

} // namespace AttachmentStripLogic

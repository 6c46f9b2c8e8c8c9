// The attachment strip under the composer: whether it shows, one chip per attached document, the
// "Reading…" chip, and the chips' remove button.
#include "panel/ui/SpotlightView.h"

#include "conversation/SpotlightViewModel.h"
#include "panel/composer/AttachmentStripLogic.h"

using namespace Qt::StringLiterals;

bool SpotlightView::showsAttachmentStrip() const
{
    const SpotlightViewInputs in = inputs();
    return AttachmentStripLogic::showsAttachmentStrip(
        SpotlightViewLogic::currentBodySection(in), in.attachedDocumentCount, in.loadingDocumentCount);
}

QVariantList SpotlightView::attachmentChips() const
{
    QVariantList chips;
    if (!m_viewModel)
        return chips;
    for (const AttachedDocument &document : m_viewModel->attachedDocuments()) {
        const AttachmentStripLogic::Chip chip = AttachmentStripLogic::chip(document);
        chips.append(QVariantMap {
            { u"id"_s, document.id.toString(QUuid::WithoutBraces) },
            { u"symbol"_s, chip.symbol },
            { u"name"_s, chip.name },
            { u"badge"_s, chip.badge },
            { u"badgeTooltip"_s, chip.badgeTooltip },
        });
    }
    return chips;
}

bool SpotlightView::showsReadingChip() const
{
    return m_viewModel && m_viewModel->loadingDocumentCount() >= 1;
}

void SpotlightView::cancelDocumentReads()
{
    if (m_viewModel)
        m_viewModel->cancelDocumentReads();
}

void SpotlightView::removeDocument(const QString &id)
{
    const QUuid uuid(id);
    if (!m_viewModel || uuid.isNull())
        return;
    m_viewModel->removeAttachedDocument(uuid);
}

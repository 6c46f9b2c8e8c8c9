// The screen picker's side of the view model: the list of displays and windows it offers, and the
// reads of the picked ones into attached documents.
#include "conversation/SpotlightViewModel.h"

#include "conversation/StoredMessageText.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// Fills the screen picker and reads the picked items one after another. loadCapturableItems
// publishes the list, attachCapturableItems matches the picked ids against it and empties it, and
// a tracked task then runs attachCapturedItems on its own copy of the matches. Failed reads are
// gathered into a single message at the end.
const QString unreadableItemsText
    = u"Couldn't read anything on one or more of those screens. Windows of Wayland-only applications can't be "
      "read."_s;

} // namespace

// Contents are not compared: apart from empty replacing empty, a new list is announced even if it
// equals the old one.
void SpotlightViewModel::setCapturableItems(QList<ContextEngine::CapturableItem> items)
{
    if (items.isEmpty() && m_capturableItems.isEmpty())
        return;
    m_capturableItems = std::move(items);
    Q_EMIT capturableItemsChanged();
}

void SpotlightViewModel::setLoadingCapturableItems(bool loading)
{
    if (loading == m_isLoadingCapturableItems)
        return;
    m_isLoadingCapturableItems = loading;
    Q_EMIT isLoadingCapturableItemsChanged();
}

bool SpotlightViewModel::isDictationBusy() const
{
    return m_env.dictation->isRecording() || m_env.dictation->isTranscribing();
}

QCoro::Task<void> SpotlightViewModel::loadCapturableItems()
{
    QPointer<SpotlightViewModel> self(this);
    setLoadingCapturableItems(true);
    QList<ContextEngine::CapturableItem> items;
    try {
        auto listing = m_env.screen->listCapturableItems();
        items = co_await listing;
    } catch (const std::exception &) {
        // A failed listing is shown as an empty list.
        items.clear();
    }
    if (!self)
        co_return;
    // The list is published before the loading flag falls, so nobody sees loading finished with
    // the old items still in place.
    setCapturableItems(std::move(items));
    setLoadingCapturableItems(false);
}

void SpotlightViewModel::attachCapturableItems(const QSet<QString> &ids)
{
    QList<ContextEngine::CapturableItem> kept;
    // Matches follow the order of the offered list, not of the set: with A, B, C on offer, picking
    // C and A reads A, then C. Ids not in the list are ignored.
    for (const ContextEngine::CapturableItem &item : m_capturableItems) {
        if (ids.contains(item.id))
            kept.append(item);
    }
    // The thumbnails are let go whatever was picked.
    setCapturableItems({});
    if (kept.isEmpty())
        return;
    setCapturingContext(true);
    setDocumentError(QString());
    QPointer<SpotlightViewModel> self(this);
    m_captureTasks.track(TaskHandle::start([self, kept](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        // The coroutine takes the list by value, so its copy lives as long as the reads do,
        // whatever becomes of the lambda.
        return self->attachCapturedItems(kept, std::move(stop));
    }));
}

QCoro::Task<void> SpotlightViewModel::attachCapturedItems(
    QList<ContextEngine::CapturableItem> items, std::stop_token stop)
{
    QPointer<SpotlightViewModel> self(this);
    TurnScreenSource *screen = m_env.screen;
    bool anyFailed = false;
    for (const ContextEngine::CapturableItem &item : items) {
        // Items past the limit (files still loading count) are left without a word.
        if (!canAttachMoreDocuments())
            break;
        std::optional<CapturedContext> read;
        try {
            auto capturing = screen->capture(item);
            read = co_await capturing;
        } catch (const std::exception &) {
            read.reset();
        }
        // A read that lands after a stop is not attached; documents added by earlier rounds stay.
        if (!self || stop.stop_requested())
            co_return;
        if (!read || read->isBlank()) {
            // One failure does not end the run: if the second of three is blank, the first and
            // third are attached and the message follows.
            anyFailed = true;
            continue;
        }
        AttachedDocument document;
        document.filename = read->appName;
        document.text = read->ocrText;
        document.kind = AttachedDocument::Kind::screen;
        appendAttachedDocument(std::move(document));
        // Detected secrets do not hold the document back; the warning comes in addition to it.
        if (!read->detectedSecrets.isEmpty())
            setScreenSecretWarning(screenSecretWarningText(read->detectedSecrets));
    }
    setCapturingContext(false);
    if (anyFailed)
        setDocumentError(unreadableItemsText);
}

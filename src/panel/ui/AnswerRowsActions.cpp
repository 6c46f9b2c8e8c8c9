/*
 * Builds what the rows under an answer show and carries out the copy and save of a generated
 * picture. The picture calls take the view model and a turn id, find the picture afresh through
 * one shared lookup, and answer with an empty value or false when the turn has none. A save is
 * bracketed by two calls: the first lets the panel lose the keyboard without closing, the second
 * writes the bytes and takes that permission back, so the second has to follow a cancelled dialog
 * too.
 */
#include "panel/ui/AnswerRowsActions.h"

#include "panel/ui/MentionTokenImage.h"
#include "platform/ui/QmlEngineSetup.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/rows/AnswerRowsLogic.h"
#include "panel/rows/MailAppIcon.h"
#include "vault/ObsidianVault.h"
#include "panel/rows/ImageResultSave.h"
#include "panel/ui/SpotlightPanel.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAnswerRows, "tamsorvell.pravel.AnswerRows")

namespace {

// Null stands for another kind of object, an unknown id or a turn without a picture, which the
// callers treat alike. They use the pointer at once and do not keep it.
const GeneratedImage *imageOf(QObject *viewModel, const QString &turnID)
{
    auto *model = qobject_cast<SpotlightViewModel *>(viewModel);
    if (!model)
        return nullptr;
    const QUuid id(turnID);
    for (const ConversationTurn &turn : model->turns()) {
        if (turn.id == id)
            return turn.generatedImage ? &*turn.generatedImage : nullptr;
    }
    return nullptr;
}

} // namespace

AnswerRows::AnswerRows(QObject *parent)
    : QObject(parent)
{
}

AnswerRows *AnswerRows::create(QQmlEngine *, QJSEngine *)
{
    return new AnswerRows;
}

QVariantMap AnswerRows::liveRows(QObject *viewModel)
{
    auto *model = qobject_cast<SpotlightViewModel *>(viewModel);
    if (!model)
        return {};
    // describe() takes a turn, so a temporary one is filled with what the view model has so far.
    ConversationTurn turn;
    turn.role = ConversationTurn::Role::assistant;
    turn.sources = model->currentSources();
    turn.contexts = model->liveContexts();
    return AnswerRowsLogic::describe(turn, true, model->searchWasPaused(),
        [](const QString &path) { return ObsidianVault::shared().openURL(path); });
}

QString AnswerRows::logoSource(const QString &asset)
{
    return MentionTokenImage::logoUrl(asset);
}

QString AnswerRows::mailIconSource()
{
    // The lambda runs on the first call only. An empty result is kept too, so a missing icon is
    // not looked up again.
    static const QString source = []() -> QString {
        const std::optional<QImage> &icon = MailAppIcon::icon();
        return icon ? QmlEngineSetup::imageDataUrl(*icon) : QString();
    }();
    return source;
}

QString AnswerRows::defaultImageFileName()
{
    return QString::fromUtf16(ImageResultSave::defaultFileName);
}

QString AnswerRows::imageSource(QObject *viewModel, const QString &turnID)
{
    const GeneratedImage *image = imageOf(viewModel, turnID);
    if (!image)
        return {};
    return u"data:image/png;base64,"_s + QString::fromLatin1(image->pngData.toBase64());
}

bool AnswerRows::copyImage(QObject *viewModel, const QString &turnID)
{
    const GeneratedImage *image = imageOf(viewModel, turnID);
    if (!image)
        return false;
    const QImage decoded = QImage::fromData(image->pngData);
    // Tested before the clear below, so bytes that do not decode leave the clipboard as it was.
    if (decoded.isNull())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(decoded);
    return true;
}

void AnswerRows::beginImageSave()
{
    if (SpotlightPanel *panel = SpotlightPanel::current())
        panel->setAllowsResignKeyWithoutDismiss(true);
}

QString AnswerRows::finishImageSave(QObject *viewModel, const QString &turnID, bool accepted, const QUrl &file)
{
    QString failure;
    if (accepted && file.isLocalFile()) {
        if (const GeneratedImage *image = imageOf(viewModel, turnID)) {
            if (const auto sentence = ImageResultSave::write(file.toLocalFile(), image->pngData)) {
                qCWarning(lcAnswerRows, "Saving a picture failed: %s", qPrintable(*sentence));
                failure = *sentence;
            }
        }
    }
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        panel->setAllowsResignKeyWithoutDismiss(false);
        panel->raise();
        panel->requestActivate();
    }
    // Empty covers a cancelled dialog as well as a finished save.
    return failure;
}

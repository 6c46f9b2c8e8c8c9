// The open panel for attached and project files: a dialog window of its own above the floating
// panel (which is too small to hold it), limited to the files the document reader understands.
#include "panel/ui/SpotlightView.h"

#include "panel/composer/FilePickerLogic.h"
#include "platform/ui/PickerWindows.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightPanel.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFilePicker, "tamsorvell.pravel.FilePicker")

namespace {

/// @brief One open panel's completion: hands its outcome to the view once, then lets the window go.
///
/// Parented to the picker window, so it lives exactly as long as the window does.
class FilePickerSession : public QObject {
    Q_OBJECT

public:
    FilePickerSession(SpotlightView *view, std::function<void(const QUrl &)> onFile)
        : m_view(view)
        , m_onFile(std::move(onFile))
    {
    }

    /// Called by the window when the dialog is accepted, rejected or its window closed.
    Q_INVOKABLE void finish(bool accepted, QObject *dialog)
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_view)
            m_view->finishFilePicker(accepted, QPointer<QObject>(dialog), m_onFile);
        if (QObject *window = parent()) {
            if (auto *quickWindow = qobject_cast<QWindow *>(window))
                quickWindow->close();
            window->deleteLater();
        }
    }

private:
    QPointer<SpotlightView> m_view;
    std::function<void(const QUrl &)> m_onFile;
    bool m_finished = false;
};

} // namespace

void SpotlightView::presentFilePicker(bool includeImages, std::function<void(const QUrl &)> onFile)
{
    SpotlightPanel *panel = SpotlightPanel::current();
    if (panel)
        panel->setAllowsResignKeyWithoutDismiss(true);

    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        qCWarning(lcFilePicker, "No QML engine to show the file picker in.");
        finishFilePicker(false, nullptr, onFile);
        return;
    }
    auto *session = new FilePickerSession(this, std::move(onFile));
    QQmlComponent component(engine, QmlEngineSetup::screenUrl(u"FilePickerWindow.qml"_s));
    const QVariantMap properties {
        { u"session"_s, QVariant::fromValue<QObject *>(session) },
        { u"message"_s, FilePickerLogic::message(includeImages) },
        { u"filters"_s, FilePickerLogic::nameFilters(includeImages) },
        { u"acceptText"_s, FilePickerLogic::acceptLabel() },
        { u"startFolder"_s, QUrl::fromLocalFile(FilePickerLogic::startFolder()) },
    };
    auto *window = qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties));
    if (!window) {
        qCWarning(lcFilePicker, "The file picker could not be built: %s", qPrintable(component.errorString()));
        session->finish(false, nullptr);
        delete session;
        return;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    session->setParent(window);
    PickerWindows::showOver(window, panel);
}

void SpotlightView::finishFilePicker(
    bool accepted, QPointer<QObject> picker, const std::function<void(const QUrl &)> &onFile)
{
    if (accepted && picker && onFile) {
        const QList<QUrl> files = picker->property("selectedFiles").value<QList<QUrl>>();
        for (const QUrl &file : files)
            onFile(file);
    }
    // The panel is the key window again: the keyboard taken as the panel's own, since a window
    // manager may refuse an ordinary activation and leave it to the window behind.
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        panel->setAllowsResignKeyWithoutDismiss(false);
        panel->takeKeyboardBack();
    }
}

#include "SpotlightViewFilePicker.moc"

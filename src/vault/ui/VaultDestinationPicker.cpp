#include "VaultDestinationPicker.h"

#include "platform/ui/PickerWindows.h"
#include "platform/ui/QmlEngineSetup.h"
#include "vault/VaultLogging.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

VaultDestinationPicker::PanelHost &panelHost()
{
    static VaultDestinationPicker::PanelHost host;
    return host;
}

QWindow *hostPanel()
{
    return panelHost().panel ? panelHost().panel() : nullptr;
}

void allowPanelResignKey(bool allows)
{
    if (panelHost().setAllowsResignKey)
        panelHost().setAllowsResignKey(allows);
}

void restorePanel()
{
    if (QWindow *panel = hostPanel()) {
        allowPanelResignKey(false);
        panel->raise();
        panel->requestActivate();
    }
}

/// @brief One browse's completion: hands the chosen place on once, then lets the window go.
///
/// Parented to the picker window, so it lives exactly as long as the window does.
class VaultPickerSession : public QObject {
    Q_OBJECT

public:
    VaultPickerSession(bool chooseFolder, std::function<void(const QUrl &)> onPicked)
        : m_chooseFolder(chooseFolder)
        , m_onPicked(std::move(onPicked))
    {
    }

    /// Called by the window when the dialog is accepted, rejected or its window closed.
    Q_INVOKABLE void finish(bool accepted, QObject *dialog)
    {
        if (m_finished)
            return;
        m_finished = true;
        QUrl picked;
        if (accepted && dialog) {
            if (m_chooseFolder) {
                // The folder the dialog shows, the one the user walked into: the drawn dialog
                // highlights a subfolder of it on entering it, which is no choice of the user's.
                picked = dialog->property("currentFolder").toUrl();
            } else {
                const auto files = dialog->property("selectedFiles").value<QList<QUrl>>();
                if (!files.isEmpty())
                    picked = files.first();
            }
        }
        restorePanel();
        if (!picked.isEmpty() && m_onPicked)
            m_onPicked(picked);
        if (auto *window = qobject_cast<QWindow *>(parent())) {
            window->close();
            window->deleteLater();
        }
    }

    /// The chooser's "New Folder": a map of "folder" (the new folder's address) or "error".
    Q_INVOKABLE QVariantMap makeFolder(const QUrl &parent, const QString &name) const
    {
        const VaultDestinationPicker::NewFolder made = VaultDestinationPicker::makeFolder(parent, name);
        if (!made.error.isEmpty())
            return { { u"error"_s, made.error } };
        return { { u"folder"_s, made.folder } };
    }

private:
    bool m_chooseFolder;
    std::function<void(const QUrl &)> m_onPicked;
    bool m_finished = false;
};

} // namespace

namespace VaultDestinationPicker {

void setPanelHost(PanelHost host)
{
    panelHost() = std::move(host);
}

bool hasPanelHost()
{
    return panelHost().panel && panelHost().setAllowsResignKey;
}

NewFolder makeFolder(const QUrl &parent, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return { {}, u"Type a name for the new folder."_s };
    if (trimmed.contains(u'/') || trimmed.contains(QChar(0)) || trimmed == u"."_s || trimmed == u".."_s)
        return { {}, u"A folder name can’t contain “/” or be “.” or “..”."_s };
    const QFileInfo where(parent.toLocalFile());
    if (!parent.isLocalFile() || !where.isDir())
        return { {}, u"The folder to make it in isn’t available."_s };
    QDir folder(where.absoluteFilePath());
    if (QFileInfo::exists(folder.filePath(trimmed)))
        return { {}, u"A folder named “"_s + trimmed + u"” already exists here."_s };
    if (!folder.mkdir(trimmed))
        return { {}, u"Couldn’t make the folder “"_s + trimmed + u"” here."_s };
    return { QUrl::fromLocalFile(folder.filePath(trimmed)), {} };
}

void present(QQmlEngine *engine, const Request &request, std::function<void(const QUrl &)> onPicked)
{
    if (!engine) {
        qCWarning(lcVault, "No QML engine to show the vault picker in.");
        return;
    }
    QWindow *panel = hostPanel();
    if (panel)
        allowPanelResignKey(true);
    auto *session = new VaultPickerSession(request.chooseFolder, std::move(onPicked));
    QQmlComponent component(engine, QmlEngineSetup::screenUrl(u"FilePickerWindow.qml"_s));
    const QVariantMap properties {
        { u"session"_s, QVariant::fromValue<QObject *>(session) },
        { u"message"_s, request.message },
        { u"filters"_s, request.chooseFolder ? QStringList() : QStringList { u"Markdown notes (*.md *.markdown)"_s } },
        { u"acceptText"_s, request.acceptText },
        { u"startFolder"_s, request.startFolder },
        { u"chooseFolder"_s, request.chooseFolder },
        { u"multipleFiles"_s, false },
    };
    auto *window = qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties));
    if (!window) {
        qCWarning(lcVault, "The vault picker could not be built: %s", qPrintable(component.errorString()));
        delete session;
        restorePanel();
        return;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    session->setParent(window);
    PickerWindows::showOver(window, panel);
}

} // namespace VaultDestinationPicker

#include "VaultDestinationPicker.moc"

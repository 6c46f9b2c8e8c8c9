// The repository browser screen's model: what RepoBrowserSheetLogic draws of the browser, and the screen's
// actions, which go to the browser, the "/pr" flow, the file manager and the desktop. Main thread.
#pragma once

#include "integrations/git/RepoBrowserState.h"
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/RepoBrowserEntries.h"
#include "panel/ui/PanelSheet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>

class RepoBrowser;

class RepoBrowserSheetModel : public QObject, public PanelSheet {
    Q_OBJECT
    /// See RepoBrowserSheetLogic::sheet; for the view without its row lists ("entries", "rows",
    /// "sections"): the list is `entries`.
    Q_PROPERTY(QVariantMap sheet READ viewSheet NOTIFY changed)
    /// The sheet's "entries" as a list model (one role, "modelData").
    Q_PROPERTY(QAbstractItemModel *entries READ entries CONSTANT)
    /// The browser is open (the panel shows its section).
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    /// The progress strip shown instead of the screen: { title, canCancel }; empty when the screen shows.
    Q_PROPERTY(QVariantMap progress READ progress NOTIFY changed)

public:
    struct Actions {
        /// Closes the browser (the "/repos" flow).
        std::function<void()> close;
        std::function<void()> openSettings;
    };

    RepoBrowserSheetModel(RepoBrowser &browser, PullRequestFlow &flow, Actions actions, QObject *parent = nullptr);

    /// The whole sheet, row lists included.
    [[nodiscard]] QVariantMap sheet() const;
    [[nodiscard]] QVariantMap viewSheet() const { return m_viewSheet; }
    [[nodiscard]] RepoBrowserEntries *entries() { return &m_entries; }
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] QVariantMap progress() const;
    [[nodiscard]] QObject *sheetObject() override { return this; }
    [[nodiscard]] bool showsProgress() const override { return !progress().isEmpty(); }
    QMetaObject::Connection onChange(QObject *context, std::function<void()> onChange) override;

    Q_INVOKABLE void queryChange(const QString &text);
    Q_INVOKABLE void toggleExpand(const QString &slug);
    Q_INVOKABLE void clone(const QString &slug);
    Q_INVOKABLE void useForPR(const QString &slug);
    Q_INVOKABLE void startPR(const QString &slug);
    Q_INVOKABLE void checkout(const QString &branch, const QString &slug);
    Q_INVOKABLE void useLocal(const QString &path);
    Q_INVOKABLE void pushLocal(const QString &path);
    Q_INVOKABLE void rescanLocal();
    /// Opens a checkout's folder or a web page (http and https only).
    Q_INVOKABLE void open(const QString &pathOrURL);
    Q_INVOKABLE void reveal(const QString &path);
    Q_INVOKABLE void copyPath(const QString &path);
    Q_INVOKABLE void openSettings();
    /// Deferred to the next turn of the event loop.
    Q_INVOKABLE void dismiss() override;
    /// The progress strip's cancel button: closes the browser.
    Q_INVOKABLE void cancelProgress();

Q_SIGNALS:
    void changed();

private:
    /// Reads the browser's sheet once per change: the view's part and the list model.
    void refresh();
    [[nodiscard]] std::optional<RepoRow> rowOf(const QString &slug) const;

    QPointer<RepoBrowser> m_browser;
    QPointer<PullRequestFlow> m_flow;
    Actions m_actions;
    QVariantMap m_viewSheet;
    RepoBrowserEntries m_entries;
};

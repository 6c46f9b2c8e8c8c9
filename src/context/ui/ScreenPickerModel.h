// What the screen picker window draws and does: the view model's displays and windows as cells,
// the selection within the attachment limit, and Add and Cancel.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <QCoroTask>

class SpotlightViewModel;
class QQmlEngine;

class ScreenPickerModel : public QObject {
    Q_OBJECT
    /// One map per item in list order: id, title, subtitle, showsSubtitle, tooltip, thumbnail (an
    /// image address) and appIcon (an image address, empty for a display).
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY selectionChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY selectionChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY selectionChanged)
    Q_PROPERTY(bool limitReached READ limitReached NOTIFY selectionChanged)

public:
    explicit ScreenPickerModel(SpotlightViewModel *viewModel, QObject *parent = nullptr);

    [[nodiscard]] QVariantList items() const { return m_items; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QStringList selected() const { return m_selected; }
    [[nodiscard]] QString addLabel() const;
    [[nodiscard]] bool canAdd() const { return !m_selected.isEmpty(); }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool limitReached() const;

    Q_INVOKABLE [[nodiscard]] bool isSelected(const QString &id) const { return m_selected.contains(id); }
    Q_INVOKABLE [[nodiscard]] bool isDisabled(const QString &id) const;
    Q_INVOKABLE void toggle(const QString &id);
    /// Lists the items anew (when the window shows, and from "Try Again").
    Q_INVOKABLE void reload();
    /// Hands the selection to the view model, then asks the window to close.
    Q_INVOKABLE void add();
    /// Empties the view model's list (releasing the thumbnails), then asks the window to close.
    Q_INVOKABLE void cancel();

    /// Opens the picker window over the panel; it deletes itself when closed.
    static QObject *show(QQmlEngine &engine, SpotlightViewModel *viewModel);

Q_SIGNALS:
    void itemsChanged();
    void loadingChanged();
    void selectionChanged();
    /// Cancel was chosen (just before `finished`).
    void cancelled();
    void finished();

private:
    QCoro::Task<void> load();
    void rebuildItems();
    [[nodiscard]] qsizetype attachedCount() const;

    QPointer<SpotlightViewModel> m_viewModel;
    QVariantList m_items;
    QStringList m_selected;
};

// The action list as a section of the panel: builds the list's model over the view model's ledger
// each time the section opens.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ActionLedgerViewModel;
class SpotlightViewModel;

/// @brief A row's reopen hands the record to the view model (which closes the list once the
/// card is back); the close button closes the list.
class ActionLedgerSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The panel's SpotlightViewModel.
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY modelChanged)
    /// The ActionLedgerViewModel, none without a view model.
    Q_PROPERTY(QObject *model READ model NOTIFY modelChanged)

public:
    explicit ActionLedgerSection(QObject *parent = nullptr);
    ~ActionLedgerSection() override;

    [[nodiscard]] QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    [[nodiscard]] QObject *model() const;

Q_SIGNALS:
    void modelChanged();

private:
    QPointer<SpotlightViewModel> m_viewModel;
    std::unique_ptr<ActionLedgerViewModel> m_model;
};

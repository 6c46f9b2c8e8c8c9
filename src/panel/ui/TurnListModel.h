// The conversation's turns for the answer area's list.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class SpotlightViewModel;
struct ConversationTurn;

/// @brief One row per turn of the panel's view model, oldest first. Appended turns are inserted,
/// so the rows above them keep their views; any other change resets the list.
class TurnListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    /// The panel's SpotlightViewModel; null shows no rows.
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

public:
    enum Role {
        TurnIdRole = Qt::UserRole + 1,
        IsUserRole,
        ContentRole, ///< the request as submitted, or the answer in Markdown
        ModelNameRole, ///< empty when none
        HasGeneratedImageRole,
        IsLastTurnRole, ///< the newest turn of the conversation
        ThinkingSecondsRole, ///< a number, or undefined when not known
        AnswerSecondsRole,
        RowsRole, ///< what shows under the answer (AnswerRowsLogic::describe)
        ErrorRole, ///< why the answer failed; empty when it did not
        ErrorAsksForKeyRole, ///< the failure was the provider's key
        AttachmentsRole, ///< the names of the files sent with a request (a list of strings)
    };
    Q_ENUM(Role)

    explicit TurnListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QObject *viewModel() const;
    void setViewModel(QObject *viewModel);

Q_SIGNALS:
    void viewModelChanged();

private:
    void turnsChanged();
    [[nodiscard]] const QList<ConversationTurn> &turns() const;

    QPointer<SpotlightViewModel> m_viewModel;
    /// The ids of the rows shown, to tell an append from a replacement.
    QList<QUuid> m_ids;
};

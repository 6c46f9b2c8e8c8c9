/*
 * Shows the view model's turns as list rows, keeping in m_ids only the ids of the rows the views
 * have been told about. rowCount() answers from m_ids while data() reads the live turns, so the
 * two can differ until turnsChanged() compares them and announces a refresh, an insertion or a
 * reset. setViewModel() starts that cycle and ends the one before it.
 */
#include "panel/ui/TurnListModel.h"

#include "conversation/SpotlightViewModel.h"
#include "panel/rows/AnswerRowsLogic.h"
#include "vault/ObsidianVault.h"

namespace {

// An empty QVariant reaches QML as undefined, which keeps an unknown time apart from a measured 0.
QVariant optionalSeconds(const std::optional<double> &seconds)
{
    return seconds ? QVariant(*seconds) : QVariant();
}

} // namespace

TurnListModel::TurnListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

const QList<ConversationTurn> &TurnListModel::turns() const
{
    // The function returns a reference, so the empty list must outlive the call.
    static const QList<ConversationTurn> none;
    return m_viewModel ? m_viewModel->turns() : none;
}

int TurnListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QHash<int, QByteArray> TurnListModel::roleNames() const
{
    return {
        { TurnIdRole, "turnId" },
        { IsUserRole, "isUser" },
        { ContentRole, "content" },
        { ModelNameRole, "modelName" },
        { HasGeneratedImageRole, "hasGeneratedImage" },
        { IsLastTurnRole, "isLastTurn" },
        { ThinkingSecondsRole, "thinkingSeconds" },
        { AnswerSecondsRole, "answerSeconds" },
        { RowsRole, "rows" },
        { ErrorRole, "error" },
        { ErrorAsksForKeyRole, "errorAsksForKey" },
        { AttachmentsRole, "attachments" },
    };
}

QVariant TurnListModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid));
    const QList<ConversationTurn> &all = turns();
    // m_ids may still count rows whose turns are gone, for example while the view model is being
    // destroyed and the QPointer is already null.
    if (index.row() >= all.size())
        return {};
    const ConversationTurn &turn = all.at(index.row());
    switch (role) {
    case TurnIdRole:
        return turn.id.toString(QUuid::WithoutBraces);
    case IsUserRole:
        return turn.role == ConversationTurn::Role::user;
    case ContentRole:
        return turn.content;
    case ModelNameRole:
        return turn.modelName.value_or(QString());
    case HasGeneratedImageRole:
        return turn.generatedImage.has_value();
    case IsLastTurnRole:
        return index.row() == all.size() - 1;
    case ThinkingSecondsRole:
        return optionalSeconds(turn.thinkingSeconds);
    case AnswerSecondsRole:
        return optionalSeconds(turn.answerSeconds);
    case RowsRole:
        if (turn.role == ConversationTurn::Role::user)
            return QVariantMap();
        return AnswerRowsLogic::describe(turn, false, false,
            [](const QString &path) { return ObsidianVault::shared().openURL(path); });
    case ErrorRole:
        return turn.error.value_or(QString());
    case ErrorAsksForKeyRole:
        return turn.errorAsksForKey;
    case AttachmentsRole:
        return turn.attachmentNames;
    default:
        return {};
    }
}

QObject *TurnListModel::viewModel() const
{
    return m_viewModel.data();
}

void TurnListModel::setViewModel(QObject *viewModel)
{
    auto *model = qobject_cast<SpotlightViewModel *>(viewModel);
    if (model == m_viewModel)
        return;
    beginResetModel();
    // This also drops the destroyed handler below; left connected, the old view model's end would
    // clear the new one's rows.
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = model;
    m_ids.clear();
    if (m_viewModel) {
        for (const ConversationTurn &turn : m_viewModel->turns())
            m_ids.append(turn.id);
        connect(m_viewModel, &SpotlightViewModel::turnsChanged, this, &TurnListModel::turnsChanged);
        connect(m_viewModel, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_ids.clear();
            endResetModel();
        });
    }
    endResetModel();
    Q_EMIT viewModelChanged();
}

void TurnListModel::turnsChanged()
{
    const QList<ConversationTurn> &all = turns();
    QList<QUuid> ids;
    ids.reserve(all.size());
    for (const ConversationTurn &turn : all)
        ids.append(turn.id);
    // The same ids mean that only contents can have changed. Which turn changed is not known, so
    // all rows are refreshed in every role.
    if (ids == m_ids) {
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_ids.size() - 1)));
        return;
    }
    // With A, B shown, A, B, C is an append and inserts row 2 alone; B, C or A by itself resets.
    // An empty list counts as a prefix of anything.
    const bool appended = ids.size() > m_ids.size() && ids.mid(0, m_ids.size()) == m_ids;
    if (!appended) {
        beginResetModel();
        m_ids = ids;
        endResetModel();
        return;
    }
    const qsizetype oldCount = m_ids.size();
    // Must come before m_ids changes, since views may still ask for the old count here. The last
    // row is inclusive.
    beginInsertRows({}, int(oldCount), int(ids.size() - 1));
    m_ids = ids;
    endInsertRows();
    // The row that was newest is not any more.
    if (oldCount > 0)
        Q_EMIT dataChanged(index(int(oldCount - 1)), index(int(oldCount - 1)), { IsLastTurnRole });
}

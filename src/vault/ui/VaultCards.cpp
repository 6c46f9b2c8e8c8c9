#include "VaultCards.h"

#include "conversation/SpotlightViewModel.h"
#include "vault/ObsidianVault.h"
#include "vault/notes/NoteCardLogic.h"
#include "vault/notes/NoteFlow.h"
#include "vault/ui/VaultDestinationPicker.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

using namespace Qt::StringLiterals;

VaultCards::VaultCards(QObject *parent)
    : QObject(parent)
{
}

QObject *VaultCards::viewModel() const
{
    return m_viewModel;
}

void VaultCards::setViewModel(QObject *object)
{
    auto *model = qobject_cast<SpotlightViewModel *>(object);
    if (model == m_viewModel)
        return;
    m_viewModel = model;
    if (model)
        setFlows(model->reviewFlows(), &NoteFlow::of(*model), ObsidianWriter::Services::shared());
    else
        setFlows(nullptr, nullptr, ObsidianWriter::Services::shared());
    Q_EMIT viewModelChanged();
}

void VaultCards::setFlows(ReviewFlows *flows, NoteFlow *notes, ObsidianWriter::Services services)
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_flows = flows;
    m_notes = notes;
    m_services = std::move(services);
    if (flows) {
        m_connections << connect(flows, &ReviewFlows::noteFlowChanged, this, &VaultCards::noteCardChanged);
        m_connections << connect(flows, &ReviewFlows::folderDeleteFlowChanged, this, &VaultCards::folderDeleteCardChanged);
        m_connections << connect(flows, &ReviewFlows::vaultCreateFlowChanged, this, &VaultCards::vaultCreateCardChanged);
    }
    Q_EMIT noteCardChanged();
    Q_EMIT folderDeleteCardChanged();
    Q_EMIT vaultCreateCardChanged();
}

QVariantMap VaultCards::noteCard() const
{
    if (!m_flows)
        return {};
    return NoteCardLogic::cardModel(m_services, m_flows->note().state());
}

QVariantMap VaultCards::folderDeleteCard() const
{
    if (!m_flows)
        return {};
    return NoteCardLogic::folderDeleteCard(m_flows->folderDelete().state());
}

QVariantMap VaultCards::vaultCreateCard() const
{
    if (!m_flows)
        return {};
    return NoteCardLogic::vaultCreateCard(m_flows->vaultCreate().state(), QDir::homePath());
}

QUrl VaultCards::vaultFolder() const
{
    const auto location = m_services.vault ? m_services.vault->location() : std::nullopt;
    return location ? QUrl::fromLocalFile(*location) : QUrl();
}

void VaultCards::saveNote(const QString &title, const QString &body, const QString &tagText)
{
    if (m_notes)
        m_notes->save(title, body, tagText);
}

void VaultCards::regenerateNote(const QString &title, const QString &body, const QString &tagText, bool flipScreen)
{
    if (m_notes)
        m_notes->regenerate(title, body, tagText, flipScreen);
}

void VaultCards::retargetNote(const QString &title, const QString &body, const QString &tagText, const QString &storage)
{
    if (m_notes)
        m_notes->retarget(title, body, tagText, storage);
}

QString VaultCards::pickNoteDestination(
    const QString &title, const QString &body, const QString &tagText, const QUrl &picked, bool chooseFolder)
{
    const auto location = m_services.vault ? m_services.vault->location() : std::nullopt;
    if (!location)
        return {};
    return applyPicked(title, body, tagText, picked, chooseFolder, *location);
}

QString VaultCards::applyPicked(const QString &title, const QString &body, const QString &tagText, const QUrl &picked,
    bool chooseFolder, const QString &location)
{
    if (!m_notes)
        return {};
    const auto destination = NoteCardLogic::pickedDestination(picked.toLocalFile(), chooseFolder, location);
    if (!destination)
        return NoteCardLogic::outsideVaultText(location);
    m_notes->retarget(title, body, tagText, NoteDestinationLogic::storageValue(*destination));
    return {};
}

void VaultCards::browseNoteDestination(const QString &title, const QString &body, const QString &tagText, bool chooseFolder)
{
    const auto location = m_services.vault ? m_services.vault->location() : std::nullopt;
    if (!location || !m_notes)
        return;
    QPointer<VaultCards> self(this);
    VaultDestinationPicker::present(qmlEngine(this), VaultDestinationPicker::noteRequest(chooseFolder, *location),
        [self, title, body, tagText, chooseFolder, vault = *location](const QUrl &picked) {
            if (!self)
                return;
            const QString alert = self->applyPicked(title, body, tagText, picked, chooseFolder, vault);
            Q_EMIT self->noteAlert(alert);
        });
}

void VaultCards::retryNote()
{
    if (m_notes)
        m_notes->retry();
}

void VaultCards::dismissNote()
{
    if (m_notes)
        m_notes->dismiss();
}

void VaultCards::confirmFolderDelete()
{
    if (m_flows)
        m_flows->confirmFolderDelete();
}

void VaultCards::cancelFolderDelete()
{
    if (m_flows)
        m_flows->dismissFolderDelete();
}

void VaultCards::createVault()
{
    if (m_flows)
        m_flows->confirmVaultCreate();
}

void VaultCards::chooseVaultLocation(const QUrl &folder)
{
    if (!m_flows || folder.isEmpty())
        return;
    auto &slot = m_flows->vaultCreate();
    if (!slot.state())
        return;
    const VaultScaffold::Plan current = slot.state()->subject;
    const auto planned = VaultScaffold::plan(m_services, current.name,
        { VaultScaffold::VaultLocation::Kind::chosen, folder.toLocalFile() });
    if (const auto *refusal = std::get_if<VaultScaffold::Refusal>(&planned))
        slot.set(VaultCreateFlowState::failed(refusal->text(), current));
    else
        slot.set(VaultCreateFlowState::approval(std::get<VaultScaffold::Plan>(planned)));
}

void VaultCards::browseVaultLocation()
{
    if (!m_flows || !m_flows->vaultCreate().state())
        return;
    const VaultScaffold::Plan &plan = m_flows->vaultCreate().state()->subject;
    VaultDestinationPicker::Request request;
    request.chooseFolder = true;
    request.message = u"Where should \"%1\" be created?"_s.arg(plan.name);
    request.acceptText = u"Choose"_s;
    request.startFolder = QUrl::fromLocalFile(QFileInfo(plan.path).absolutePath());
    QPointer<VaultCards> self(this);
    VaultDestinationPicker::present(qmlEngine(this), request, [self](const QUrl &picked) {
        if (self)
            self->chooseVaultLocation(picked);
    });
}

void VaultCards::cancelVaultCreate()
{
    QPointer<ReviewFlows> flows = m_flows;
    QTimer::singleShot(0, this, [flows] {
        if (flows)
            flows->dismissVaultCreate();
    });
}

#include "knowledge/taste/IntelligenceTaste.h"

#include "account/AtRestEnvelope.h"
#include "account/SealedFile.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QPointer>

#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcTaste, "tamsorvell.pravel.Taste")

using namespace Qt::StringLiterals;
using IntelligenceTasteLogic::State;

IntelligenceTaste::IntelligenceTaste(const QString &path, QObject *parent)
    : QObject(parent)
    , m_file(std::make_shared<SealedFile>(
          path, [](const QString &text) { return AtRestEnvelope::seal(text); },
          [](const QString &text) { return AtRestEnvelope::open(text); }, u"taste file"_s,
          SealedFile::LogLines { &lcTaste(), "answer style", "the answer style" },
          [] { return atRestKey().has_value(); }))
{
}

IntelligenceTaste::~IntelligenceTaste() = default;

IntelligenceTaste &IntelligenceTaste::shared()
{
    static IntelligenceTaste *taste = new IntelligenceTaste(AppPaths::dataFile(fileName()));
    return *taste;
}

QString IntelligenceTaste::fileName()
{
    return u"intelligence-taste.dat"_s;
}

bool IntelligenceTaste::isEnabled()
{
    return Settings::shared().value(SettingsKeys::intelligenceTasteEnabled);
}

QCoro::Task<void> IntelligenceTaste::load()
{
    if (m_isLoaded)
        co_return;
    if (m_isLoading) {
        co_await qCoro(this, &IntelligenceTaste::loadedChanged);
        co_return;
    }
    m_isLoading = true;
    QPointer<IntelligenceTaste> self(this);
    auto read = std::make_shared<std::optional<State>>();
    SealedFile::Decode decodeTaste = [read](const QByteArray &json) {
        if (!IntelligenceTasteLogic::isReadableFile(json))
            return false;
        *read = IntelligenceTasteLogic::decodeState(json, MemoryTime::now());
        return true;
    };
    std::shared_ptr<SealedFile> file = m_file;
    co_await file->load(std::move(decodeTaste));
    if (!self)
        co_return;
    State loaded = read->value_or(State());
    for (const auto &pending : std::as_const(m_changesBeforeLoad))
        pending(loaded);
    const bool changed = !m_changesBeforeLoad.isEmpty();
    m_changesBeforeLoad.clear();
    m_state = std::move(loaded);
    m_isLoaded = true;
    m_isLoading = false;
    if (changed)
        save();
    Q_EMIT stateChanged();
    Q_EMIT loadedChanged();
}

QCoro::Task<std::optional<QString>> IntelligenceTaste::turnText(IntelligenceTasteLogic::SessionOverride override_)
{
    if (!isEnabled())
        co_return std::nullopt;
    QPointer<IntelligenceTaste> self(this);
    co_await load();
    if (!self || !isEnabled())
        co_return std::nullopt;
    co_return IntelligenceTasteLogic::turnText(m_state, override_);
}

void IntelligenceTaste::change(std::function<void(State &)> change)
{
    if (!m_isLoaded)
        m_changesBeforeLoad.append(change);
    State changed = m_state;
    change(changed);
    if (changed == m_state)
        return;
    m_state = std::move(changed);
    Q_EMIT stateChanged();
    if (m_isLoaded)
        save();
}

void IntelligenceTaste::setPin(IntelligenceTasteLogic::Dimension dimension, std::optional<IntelligenceTasteLogic::Pin> pin)
{
    change([dimension, pin](State &state) {
        if (pin)
            state.pins.insert(dimension, *pin);
        else
            state.pins.remove(dimension);
    });
}

void IntelligenceTaste::forgetConversation(const QString &conversationID)
{
    change([conversationID](State &state) {
        const State before = state;
        const auto ofConversation = [&](const auto &item) { return item.conversationID == conversationID; };
        state.samples.removeIf(ofConversation);
        state.extractions.removeIf(ofConversation);
        state.events.removeIf(ofConversation);
        state.pendingEvents.removeIf(ofConversation);
        state.taughtTerms.removeIf(ofConversation);
        state.provenance.removeIf(ofConversation);
        if (state != before)
            ++state.epoch;
    });
}

void IntelligenceTaste::deleteAll()
{
    change([](State &state) {
        State empty;
        empty.epoch = state.epoch + 1;
        state = empty;
    });
}

void IntelligenceTaste::save()
{
    ++m_saveGeneration;
    ++m_pendingSaves;
    const State snapshot = m_state;
    const qint64 generation = m_saveGeneration;
    QPointer<IntelligenceTaste> self(this);
    std::shared_ptr<SealedFile> file = m_file;
    SealedFile::Encode encodeTaste = [snapshot]() -> std::optional<QByteArray> {
        return IntelligenceTasteLogic::encodeState(snapshot);
    };
    QCoro::connect(file->save(std::move(encodeTaste), generation), this, [self](SealedFile::SaveResult) {
        if (self)
            --self->m_pendingSaves;
    });
}

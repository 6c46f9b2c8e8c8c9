/*
 * Learns how the user likes answers written and turns that into style text for a turn. Reactions,
 * pins and conversation samples enter one State through change(), which replaces m_state and
 * queues the change until the sealed file has been read. An ended conversation is recorded, then
 * runExtraction sends pending samples to a model in batches and merges the evidence it returns.
 * The state's epoch rises on deletion and reset, so evidence gathered before them is dropped.
 * Coroutines test a QPointer, and where it matters the setting and the owner, again after waiting,
 * since these can change meanwhile.
 */
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/memory/MemoryExtractionJob.h"
#include "knowledge/taste/TasteReactions.h"

#include "account/AtRestEnvelope.h"
#include "account/KeyringWait.h"
#include "account/SealedFile.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/text/BrainTerms.h"
#include "models/OnDeviceLanguageModel.h"

#include <QtCore/QPointer>

#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcTaste, "tamsorvell.pravel.Taste")

using namespace Qt::StringLiterals;
using IntelligenceTasteLogic::Dimension;
using IntelligenceTasteLogic::State;
using IntelligenceTasteLogic::Value;

IntelligenceTaste::IntelligenceTaste(const QString &path, QObject *parent)
    : QObject(parent)
    , m_file(std::make_shared<SealedFile>(
          path, [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
          [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, u"taste file"_s,
          SealedFile::LogLines { &lcTaste(), "answer style", "the answer style" },
          [] { return atRestKey().has_value(); }))
    , m_keyWait(new KeyringWait({ [this] {
                                      // load() runs up to its first suspension inside this call,
                                      // so the flag is up when load() tests it and can drop right
                                      // after. Without it a load that waits for the key would
                                      // return at once.
                                      m_keyringChanged = true;
                                      QCoro::connect(load(), this, [] {});
                                      m_keyringChanged = false;
                                  },
                                      [this] { save(); }, u"the learned answer style"_s },
          this))
    , m_onDevice([] { return OnDeviceLanguageModel::shared(); })
{
}

IntelligenceTaste::~IntelligenceTaste() = default;

namespace {

QString tasteRouteLabel(BackgroundRoute route)
{
    switch (route) {
    case BackgroundRoute::onDevice:
        return u"on-device model"_s;
    case BackgroundRoute::ownKey:
        return u"user-supplied key"_s;
    case BackgroundRoute::relay:
    case BackgroundRoute::none:
        break;
    }
    return u"managed access"_s;
}

} // namespace

IntelligenceTaste &IntelligenceTaste::shared()
{
    static IntelligenceTaste *taste = new IntelligenceTaste(AppPaths::dataFile(fileName()));
    return *taste;
}

QString IntelligenceTaste::fileName()
{
    return u"intelligence-taste.dat"_s;
}

// Read from the settings at each call, so switching the feature off is noticed at the next check
// of a running coroutine.
bool IntelligenceTaste::isEnabled()
{
    return Settings::shared().value(SettingsKeys::intelligenceTasteEnabled);
}

// Once a read completes, later calls return at once. A second caller during the read waits for
// loadedChanged and returns with it, even when the read ended waiting for the key, so a finished
// load() doesn't prove m_isLoaded.
QCoro::Task<void> IntelligenceTaste::load()
{
    if (m_isLoaded)
        co_return;
    // A read that found no key is tried again when the keyring changes, not at every use.
    if (m_keyWait->loadWaits() && !m_isLoading && !m_keyringChanged)
        co_return;
    if (m_isLoading) {
        co_await qCoro(this, &IntelligenceTaste::loadedChanged);
        co_return;
    }
    m_isLoading = true;
    QPointer<IntelligenceTaste> self(this);
    // Shared with the decoder, which must not write to this object's members: the object may be
    // gone before the read finishes.
    auto read = std::make_shared<std::optional<State>>();
    SealedFile::Decode decodeTaste = [read](const QByteArray &json) {
        if (!IntelligenceTasteLogic::isReadableFile(json))
            return false;
        *read = IntelligenceTasteLogic::decodeState(json, MemoryTime::now());
        return true;
    };
    std::shared_ptr<SealedFile> file = m_file;
    const SealedFile::LoadResult result = co_await file->load(std::move(decodeTaste));
    if (!self)
        co_return;
    // Changes made before or during the read are replayed in order on top of the file's state, so
    // a pin set early wins over the stored one. A read that decoded nothing starts from an empty
    // State.
    State loaded = read->value_or(State());
    for (const auto &pending : std::as_const(m_changesBeforeLoad))
        pending(loaded);
    const bool changed = !m_changesBeforeLoad.isEmpty();
    m_keyWait->noteLoad(result);
    m_isLoading = false;
    if (result == SealedFile::LoadResult::waitingForKey) {
        // The file is read once the keyring gives the key; what changes meanwhile is kept for
        // that read (and shown now), then saved with what the file holds.
        m_state = std::move(loaded);
        if (changed)
            m_keyWait->noteHeldBack();
        Q_EMIT stateChanged();
        Q_EMIT loadedChanged();
        co_return;
    }
    // Cleared only on this path; after a wait for the key, the next load replays the same list
    // from its start.
    m_changesBeforeLoad.clear();
    m_state = std::move(loaded);
    m_isLoaded = true;
    if (changed)
        save();
    // Waiting load() calls resume on loadedChanged, so the state and both flags are set before it.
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

// Applies the change to a copy and compares, so listeners hear of real differences only; returns
// whether there was one. Before the load the function may run more than once, now and again on the
// file's state, so it must capture by value and not count on running once.
bool IntelligenceTaste::change(std::function<void(State &)> change, bool andSave)
{
    if (!m_isLoaded) {
        // Queued even when it changes nothing now: removing a pin has no effect on an empty state
        // but matters once the file's pins are in.
        m_changesBeforeLoad.append(change);
        m_keyWait->noteHeldBack();
    }
    State changed = m_state;
    change(changed);
    if (changed == m_state)
        return false;
    m_state = std::move(changed);
    Q_EMIT stateChanged();
    // Until the load, the held state lacks what the file stores; load() saves the queued changes
    // together with it.
    if (m_isLoaded && andSave)
        save();
    return true;
}

// Ties the state to the signed-in user, or to localOwnerID when nobody is signed in and
// m_accountBackend is set and returns false. A false result means there is no owner, and the
// callers then neither learn nor add style text.
bool IntelligenceTaste::ensureOwner()
{
    // Asked at every turn: the session is read again only after a key changed.
    static KeychainStore::ItemMemo<QString> signedInUser;
    QString userID = signedInUser.get([] {
        const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
        return session ? session->userId : QString();
    });
    if (userID.isEmpty() && m_accountBackend && !m_accountBackend())
        userID = localOwnerID.toString();
    if (userID.isEmpty())
        return false;
    if (m_state.ownerID == userID)
        return true;
    const bool hadOwner = m_state.ownerID.has_value();
    change([userID](State &state) { state = IntelligenceTasteLogic::adoptOwner(std::move(state), userID); });
    if (hadOwner)
        qCInfo(lcTaste, "Taste cleared for a different account.");
    return true;
}

// Learns from what was typed, then builds the style text for the turn. A refine button takes
// precedence over a phrase in the text, so one turn yields at most one of those two events;
// adopted terms may add more. The reaction goes into override_, the caller's object, before the
// text is built, so it can shape this very answer.
TasteTurn IntelligenceTaste::turnText(const QString &typed, const std::optional<QString> &previousAnswer,
    const std::optional<QString> &topicText, const QString &conversationID,
    std::optional<TasteFeedbackLogic::Kind> refineKind, IntelligenceTasteLogic::SessionOverride &override_)
{
    TasteTurn turn;
    if (!isEnabled() || !ensureOwner())
        return turn;
    const MemoryTime now = MemoryTime::now();
    const QString topicSource = topicText.value_or(typed);
    QList<TasteFeedbackLogic::Event> recorded;
    std::optional<QString> taughtTerm;
    if (refineKind) {
        override_.record(*refineKind);
        recorded.append({ now, conversationID, *refineKind, TasteFeedbackLogic::Source::button,
            BrainLogic::terms(topicSource) });
    } else if (const auto detected = TasteFeedbackLogic::detectReaction(typed, previousAnswer)) {
        override_.record(detected->kind);
        recorded.append({ now, conversationID, detected->kind, TasteFeedbackLogic::Source::phrase,
            BrainLogic::terms(detected->term.value_or(topicSource)) });
        taughtTerm = detected->term;
    }
    // A working copy with this turn's term already in it, so adoptedTerms judges the list as it
    // will be.
    QList<TasteFeedbackLogic::TaughtTerm> taught = m_state.taughtTerms;
    if (taughtTerm)
        taught = TasteFeedbackLogic::recordingTaughtTerm(*taughtTerm, conversationID, now, taught);
    const QList<TasteFeedbackLogic::TaughtTerm> adopted = TasteFeedbackLogic::adoptedTerms(typed, taught, conversationID);
    for (const TasteFeedbackLogic::TaughtTerm &entry : adopted)
        recorded.append({ now, conversationID, TasteFeedbackLogic::Kind::adoptedTerm,
            TasteFeedbackLogic::Source::vocabulary, BrainLogic::terms(entry.term) });
    if (!recorded.isEmpty()) {
        for (const TasteFeedbackLogic::Event &event : std::as_const(recorded))
            recordReaction(event);
        // Recomputed from the state's own list instead of assigning the copy, because before the
        // load this change is replayed on the list the file holds.
        change([taughtTerm, adopted, conversationID, now](State &state) {
            if (taughtTerm)
                state.taughtTerms
                    = TasteFeedbackLogic::recordingTaughtTerm(*taughtTerm, conversationID, now, state.taughtTerms);
            for (const TasteFeedbackLogic::TaughtTerm &entry : adopted)
                state.taughtTerms.removeIf([&](const TasteFeedbackLogic::TaughtTerm &t) { return t.term == entry.term; });
        }, false);
        // One save covers the reactions and the terms, which were applied with saving off.
        if (m_isLoaded)
            save();
    }
    const QMap<Dimension, Value> defaults = effectiveDefaults();
    const std::optional<IntelligenceTasteLogic::Profile> &profile = m_state.profile;
    const std::optional<QString> block = IntelligenceTasteLogic::styleInstructions(
        defaults, profile ? profile->fluentTopics : QStringList(), profile ? profile->newTopics : QStringList());
    const std::optional<QString> sentence = IntelligenceTasteLogic::sessionOverrideText(override_);
    QStringList parts;
    if (block)
        parts.append(*block);
    if (sentence)
        parts.append(*sentence);
    if (!parts.isEmpty())
        turn.text = parts.join(u'\n');
    // Pins alone can produce a block, so the profile must hold something learned before the turn
    // counts for an announcement.
    turn.announce = block && profile
        && (!profile->defaults.isEmpty() || !profile->fluentTopics.isEmpty() || !profile->newTopics.isEmpty());
    return turn;
}

void IntelligenceTaste::recordReaction(const TasteFeedbackLogic::Event &event)
{
    change([event](State &state) {
        // Newest first: the new event leads the list, which is then pruned against that event's
        // time.
        QList<TasteFeedbackLogic::Event> events { event };
        events.append(state.pendingEvents);
        state.pendingEvents = TasteFeedbackLogic::prunedEvents(events, event.at);
    }, false);
    qCInfo(lcTaste, "Taste reaction: %s via %s.", qPrintable(TasteFeedbackLogic::kindName(event.kind)),
        qPrintable(TasteFeedbackLogic::sourceName(event.source)));
}

QCoro::Task<QList<TasteSourceBlocklist>> IntelligenceTaste::blocklists()
{
    if (!m_blocklists)
        co_return {};
    SourceBlocklists lists = m_blocklists;
    co_return co_await lists();
}

// App names match whole and without regard to case. A blocked domain also covers its subdomains:
// "example.com" blocks "docs.example.com" but not "myexample.com", because the suffix is compared
// with its leading dot.
bool IntelligenceTaste::isSourceBlocked(const std::optional<QString> &app, const std::optional<QString> &domain,
    const QList<TasteSourceBlocklist> &workspaces)
{
    if ((!app && !domain) || workspaces.isEmpty())
        return false;
    const QString host = domain ? domain->toLower() : QString();
    for (const TasteSourceBlocklist &lists : workspaces) {
        if (app && lists.blockedApps.contains(*app, Qt::CaseInsensitive))
            return true;
        if (!domain)
            continue;
        for (const QString &entry : lists.blockedDomains) {
            const QString blocked = entry.toLower();
            if (host == blocked || host.endsWith(u'.' + blocked))
                return true;
        }
    }
    return false;
}

// Records each matching sample's conversation again as sourceBlocked, with no sample. Nothing is
// saved here; the callers save afterwards.
void IntelligenceTaste::withdrawBlockedSamples(const QList<TasteSourceBlocklist> &workspaces, MemoryTime now)
{
    const QList<IntelligenceTasteLogic::Sample> held = m_state.samples;
    for (const IntelligenceTasteLogic::Sample &sample : held) {
        if (!isSourceBlocked(sample.sourceApp, sample.sourceDomain, workspaces))
            continue;
        const QString id = sample.conversationID;
        change([id, now](State &state) {
            state = IntelligenceTasteLogic::recordConversation(
                id, IntelligenceTasteLogic::Eligibility::sourceBlocked, std::nullopt, std::move(state), now);
        }, false);
        qCInfo(lcTaste, "Taste withdrew a sample whose source is now blocked.");
    }
}

QCoro::Task<void> IntelligenceTaste::conversationEnded(QList<IntelligenceTasteLogic::EndedMessage> messages,
    QString conversationID, bool resumed, bool mailboxRead, std::optional<QString> sourceApp,
    std::optional<QString> sourceDomain)
{
    QPointer<IntelligenceTaste> self(this);
    co_await load();
    if (!self || !isEnabled() || !ensureOwner())
        co_return;
    const QList<TasteSourceBlocklist> lists = co_await blocklists();
    if (!self || !isEnabled() || !ensureOwner())
        co_return;
    const MemoryTime end = MemoryTime::now();
    const bool blocked = isSourceBlocked(sourceApp, sourceDomain, lists);
    const IntelligenceTasteLogic::Eligibility outcome = IntelligenceTasteLogic::decideEligibility(
        mailboxRead, blocked, m_state.provenance, conversationID, resumed);
    // An ineligible conversation is still recorded with its outcome, but without a sample.
    std::optional<IntelligenceTasteLogic::Sample> sample;
    if (outcome == IntelligenceTasteLogic::Eligibility::eligible)
        sample = IntelligenceTasteLogic::prepareSample(messages, conversationID, end, sourceApp, sourceDomain);
    change([=](State &state) {
        state = IntelligenceTasteLogic::recordConversation(conversationID, outcome, sample, std::move(state), end);
    }, false);
    withdrawBlockedSamples(lists, end);
    // Writes the recorded conversation and the withdrawals together, before extraction starts.
    save();
    qCInfo(lcTaste, "Taste conversation ended: %s, sampled %s.",
        qPrintable(IntelligenceTasteLogic::eligibilityName(outcome)), sample ? "true" : "false");
    co_await runExtraction(end);
}

QCoro::Task<void> IntelligenceTaste::runExtraction(MemoryTime now)
{
    if (!isEnabled() || m_isExtracting || !IntelligenceTasteLogic::shouldExtract(m_state, now))
        co_return;
    OnDeviceLanguageModel *onDevice = m_onDevice ? m_onDevice() : nullptr;
    const BackgroundRoute route = MemoryExtractionJob::knowledgeRoute(onDevice);
    if (route == BackgroundRoute::none) {
        qCInfo(lcTaste, "Taste extraction %s.", "skipped — no model reachable");
        co_return;
    }
    const IntelligenceTasteLogic::Runner runner
        = route == BackgroundRoute::onDevice ? IntelligenceTasteLogic::Runner::onDevice : IntelligenceTasteLogic::Runner::hosted;
    QPointer<IntelligenceTaste> self(this);
    const QList<TasteSourceBlocklist> lists = co_await blocklists();
    // Another run may have started during the wait. No suspension lies between this test and
    // setting m_isExtracting, so two runs can't both pass.
    if (!self || !isEnabled() || m_isExtracting || !ensureOwner())
        co_return;
    withdrawBlockedSamples(lists, now);
    save();
    // Asked again because the withdrawal may have changed the samples this decision rests on.
    if (!IntelligenceTasteLogic::shouldExtract(m_state, now))
        co_return;
    m_isExtracting = true;
    // A different epoch later means the samples in hand belong to a state that has since been
    // cleared.
    const qint64 runEpoch = m_state.epoch;
    QList<QList<IntelligenceTasteLogic::Sample>> planned
        = IntelligenceTasteLogic::batches(IntelligenceTasteLogic::pendingSamples(m_state), 12000);
    // At most four batches per run: with six planned, the last two wait for a later run.
    if (planned.size() > 4)
        planned.resize(4);
    qint64 conversations = 0;
    qint64 rejected = 0;
    for (const QList<IntelligenceTasteLogic::Sample> &batch : std::as_const(planned)) {
        if (!isEnabled() || m_state.epoch != runEpoch)
            break;
        const std::optional<QList<IntelligenceTasteLogic::RawEvidence>> evidence = co_await extractBatch(batch, runner);
        if (!self)
            co_return;
        if (!evidence)
            break;
        // The state may have been deleted or reset while the model answered; such evidence must
        // not enter the new state.
        if (!isEnabled() || m_state.epoch != runEpoch) {
            qCInfo(lcTaste, "Taste extraction discarded: state changed while it ran.");
            break;
        }
        const IntelligenceTasteLogic::ReplyExtractions read
            = IntelligenceTasteLogic::extractionsFromReply(*evidence, batch, runner);
        const MemoryTime stored = MemoryTime::now();
        change([=](State &state) {
            state = IntelligenceTasteLogic::applyExtractions(read.extractions, runEpoch, std::move(state), stored);
        }, false);
        // Saved per batch, so a later failure keeps what earlier batches gave.
        save();
        conversations += read.extractions.size();
        rejected += read.rejected;
    }
    qCInfo(lcTaste, "Taste extraction (%s): %lld conversations, %lld records rejected, %lld pending.",
        qPrintable(tasteRouteLabel(route)), static_cast<long long>(conversations), static_cast<long long>(rejected),
        static_cast<long long>(IntelligenceTasteLogic::pendingSamples(m_state).size()));
    // The breaks above lead here; only a destroyed object skips it. A new early return would have
    // to clear the flag, or extraction would stay blocked.
    m_isExtracting = false;
}

// Asks the model for evidence on one batch. An unreadable reply gets one more try with a suffix
// added to the prompt, while a failed or cancelled call gives none at once.
QCoro::Task<std::optional<QList<IntelligenceTasteLogic::RawEvidence>>> IntelligenceTaste::extractBatch(
    QList<IntelligenceTasteLogic::Sample> batch, IntelligenceTasteLogic::Runner runner)
{
    const QString prompt = IntelligenceTasteLogic::extractionPrompt(batch);
    QPointer<IntelligenceTaste> self(this);
    const ChatClients clients = m_clients.value_or(ChatClients::shared());
    OnDeviceLanguageModel *onDevice = m_onDevice ? m_onDevice() : nullptr;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const QString sent = attempt == 1 ? prompt : prompt + IntelligenceTasteLogic::extractionRetrySuffix;
        QString reply;
        std::exception_ptr failure;
        try {
            if (runner == IntelligenceTasteLogic::Runner::onDevice && onDevice)
                reply = co_await onDevice->generate(sent, 1200, 0.0f);
            else
                reply = co_await completeInBackground(sent, AIModel::gpt56Luna, clients);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return std::nullopt;
        if (failure) {
            if (isCancellation(failure))
                qCInfo(lcTaste, "Taste extraction cancelled.");
            else
                qCCritical(lcTaste, "Taste extraction model call failed: %s", qPrintable(exceptionMessage(failure, u"The request failed."_s)));
            co_return std::nullopt;
        }
        if (std::optional<IntelligenceTasteLogic::RawEnvelope> envelope = IntelligenceTasteLogic::readReply(reply))
            co_return envelope->evidence;
        qCCritical(lcTaste, "Taste extraction reply was not valid JSON (attempt %d).", attempt);
    }
    co_return std::nullopt;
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
    const MemoryTime now = MemoryTime::now();
    change([conversationID, now](State &state) {
        state = IntelligenceTasteLogic::forgetConversation(conversationID, std::move(state), now);
    });
}

// The fresh State keeps nothing but a raised epoch, so an extraction still running drops its
// evidence. Saving is off in change() because write(true) follows in its place.
void IntelligenceTaste::deleteAll()
{
    change([](State &state) {
        State empty;
        empty.epoch = state.epoch + 1;
        state = empty;
    }, false);
    if (m_isLoaded)
        write(true);
    qCInfo(lcTaste, "Taste deleted.");
}

// Unlike deleteAll(), keeps the owner, the pins and the announced flag; the raised epoch stops a
// running extraction in the same way.
void IntelligenceTaste::resetLearned()
{
    change([](State &state) {
        State reset;
        reset.ownerID = state.ownerID;
        reset.epoch = state.epoch + 1;
        reset.pins = state.pins;
        reset.announced = state.announced;
        state = reset;
    });
    qCInfo(lcTaste, "Taste reset: learned state cleared, settings kept.");
}

void IntelligenceTaste::revertChange(const IntelligenceTasteLogic::Change &recorded)
{
    change([recorded](State &state) { state = IntelligenceTasteLogic::revertChange(recorded, std::move(state)); });
}

QMap<Dimension, Value> IntelligenceTaste::effectiveDefaults() const
{
    return IntelligenceTasteLogic::effectiveDefaults(m_state.profile, m_state.pins);
}

// While the setting is on, true from the first profile until markAnnounced(). The flag outlives
// resetLearned() but not deleteAll().
bool IntelligenceTaste::shouldAnnounce() const
{
    return isEnabled() && m_state.profile && !m_state.announced;
}

void IntelligenceTaste::markAnnounced()
{
    change([](State &state) { state.announced = true; });
}

void IntelligenceTaste::save()
{
    write(false);
}

// Hands the file a snapshot with a rising generation, so later changes don't leak into a save
// under way. With remove set the encoder returns none instead of bytes.
void IntelligenceTaste::write(bool remove)
{
    ++m_saveGeneration;
    ++m_pendingSaves;
    const State snapshot = m_state;
    const qint64 generation = m_saveGeneration;
    QPointer<IntelligenceTaste> self(this);
    std::shared_ptr<SealedFile> file = m_file;
    SealedFile::Encode encodeTaste = [snapshot, remove]() -> std::optional<QByteArray> {
        if (remove)
            return std::nullopt;
        return IntelligenceTasteLogic::encodeState(snapshot);
    };
    QCoro::connect(file->save(std::move(encodeTaste), generation), this, [self, generation](SealedFile::SaveResult result) {
        if (!self)
            return;
        --self->m_pendingSaves;
        // If saves 5 and 6 overlap, the result of 5 only lowers the pending count; the key wait
        // hears of 6, which carries the newest state.
        if (generation == self->m_saveGeneration)
            self->m_keyWait->noteSave(result);
    });
}

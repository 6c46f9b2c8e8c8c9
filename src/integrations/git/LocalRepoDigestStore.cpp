/*
 * Keeps the model's descriptions of checkouts in memory, keyed by path, and mirrors them to a
 * sealed JSON file. Its public coroutines first await load(), which reads the file once, and then
 * work on the shared entry map; changes go out through save(). A refresh compares fingerprints to
 * find new or changed checkouts, then describes them one after another, saving after each. Folder
 * reads run on the store's worker with captured copies, so the worker functions touch no member of
 * the store.
 */
#include "integrations/git/LocalRepoDigestStore.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "base/async/SerialExecutor.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/git/LocalRepoDigestLogic.h"
#include "models/OnDeviceLanguageModel.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>

#include <QCoroFuture>

#include <exception>

Q_LOGGING_CATEGORY(lcLocalRepoDigest, "tamsorvell.pravel.LocalRepoDigest")

using namespace Qt::StringLiterals;
using LocalRepoLogic::LocalRepo;

LocalRepoDigestStore::LocalRepoDigestStore(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open,
    SealedFile::HasKey hasKey, Settings *settings)
    : m_file(std::make_shared<SealedFile>(std::move(path), std::move(seal), std::move(open),
          u"repository descriptions"_s,
          SealedFile::LogLines { &lcLocalRepoDigest(), "repository descriptions", "the repository descriptions" },
          std::move(hasKey)))
    , m_settings(settings)
    , m_worker(std::make_unique<SerialExecutor>(u"repository evidence"_s))
{
}

LocalRepoDigestStore::~LocalRepoDigestStore() = default;

LocalRepoDigestStore &LocalRepoDigestStore::shared()
{
    static LocalRepoDigestStore store(
        AppPaths::dataFile(fileName), [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); });
    return store;
}

// An entry without a digest is written with its fingerprint alone. That records an attempt that
// gave no description, so it is not repeated after a restart.
QByteArray LocalRepoDigestStore::encode(const QHash<QString, Entry> &entries)
{
    QJsonObject root;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QJsonObject entry { { u"fingerprint"_s, it->fingerprint } };
        if (it->digest) {
            QJsonObject digest { { u"summary"_s, it->digest->summary } };
            if (it->digest->stack)
                digest.insert(u"stack"_s, *it->digest->stack);
            entry.insert(u"digest"_s, digest);
        }
        root.insert(it.key(), entry);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// All or nothing: one malformed entry makes the whole text invalid. A missing or null digest or
// stack is valid and means there is none.
std::optional<QHash<QString, LocalRepoDigestStore::Entry>> LocalRepoDigestStore::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, Entry> entries;
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonObject object = it.value().toObject();
        const QJsonValue fingerprint = object.value(u"fingerprint"_s);
        if (!it.value().isObject() || !fingerprint.isString())
            return std::nullopt;
        Entry entry { fingerprint.toString(), std::nullopt };
        const QJsonValue digest = object.value(u"digest"_s);
        if (!digest.isUndefined() && !digest.isNull()) {
            const QJsonValue summary = digest.toObject().value(u"summary"_s);
            const QJsonValue stack = digest.toObject().value(u"stack"_s);
            if (!digest.isObject() || !summary.isString() || !(stack.isUndefined() || stack.isNull() || stack.isString()))
                return std::nullopt;
            entry.digest = RepoDigest { summary.toString(),
                stack.isString() ? std::optional<QString>(stack.toString()) : std::nullopt };
        }
        entries.insert(it.key(), entry);
    }
    return entries;
}

QCoro::Task<void> LocalRepoDigestStore::load()
{
    // This test must come before the one on m_loaded, which is already true while the file is
    // being read; the other way round, a second caller would go on with an empty map. Waiters keep
    // their own copy of the future, because m_loading is reset before they resume.
    if (m_loading) {
        QFuture<void> waiting = *m_loading;
        co_await waiting;
        co_return;
    }
    if (m_loaded)
        co_return;
    // Marked before reading, so a file that fails is not read again in this process.
    m_loaded = true;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_loading = promise->future();
    // The decoded entries land here first and replace m_entries only after the wait; if decoding
    // fails, the map stays as it was.
    auto read = std::make_shared<std::optional<QHash<QString, Entry>>>();
    SealedFile::Decode decodeFile = [read](const QByteArray &json) {
        *read = decode(json);
        return read->has_value();
    };
    std::shared_ptr<SealedFile> file = m_file;
    auto loading = file->load(std::move(decodeFile));
    co_await loading;
    if (*read)
        m_entries = std::move(**read);
    // Cleared before finish(), so that a waiter resumed by the promise no longer finds a load in
    // progress.
    m_loading.reset();
    promise->finish();
}

QCoro::Task<void> LocalRepoDigestStore::save()
{
    // The map is turned into JSON before the first suspension, so changes made while the file is
    // being written belong to a later save. Each save also carries a higher generation number than
    // the one before.
    const QByteArray json = encode(m_entries);
    SealedFile::Encode encodeFile = [json]() -> std::optional<QByteArray> { return json; };
    std::shared_ptr<SealedFile> file = m_file;
    auto saving = file->save(std::move(encodeFile), ++m_generation);
    co_await saving;
}

// The list is taken by value because the coroutine still needs it after suspending; a reference
// could outlive the caller's list. Paths whose last attempt gave no description are left out of
// the result.
QCoro::Task<QHash<QString, RepoDigest>> LocalRepoDigestStore::stored(QStringList paths)
{
    co_await load();
    QHash<QString, RepoDigest> found;
    for (const QString &path : std::as_const(paths)) {
        const auto it = m_entries.constFind(path);
        if (it != m_entries.cend() && it->digest)
            found.insert(path, *it->digest);
    }
    co_return found;
}

// Forgets every path not in the list, so an empty list clears the store. The file is written only
// if an entry was removed.
QCoro::Task<void> LocalRepoDigestStore::prune(QStringList keep)
{
    co_await load();
    const QSet<QString> kept(keep.cbegin(), keep.cend());
    const qsizetype before = m_entries.size();
    m_entries.removeIf([&](const QHash<QString, Entry>::iterator it) { return !kept.contains(it.key()); });
    if (m_entries.size() != before) {
        auto saving = save();
        co_await saving;
    }
}

QCoro::Task<void> LocalRepoDigestStore::refresh(
    QList<LocalRepo> repos, std::function<void(QString, RepoDigest)> apply, std::stop_token stop)
{
    Settings &settings = m_settings ? *m_settings : Settings::shared();
    if (!settings.value(SettingsKeys::localLLMInstalled))
        co_return;
    co_await load();
    LocalRepoLogic::sortByActivity(repos);
    // The fingerprints read the checkouts' folders: off the main thread.
    auto fingerprintAll = [repos] {
        QStringList all;
        for (const LocalRepo &repo : repos)
            all.append(LocalRepoDigestLogic::fingerprint(repo));
        return all;
    };
    auto fingerprinting = m_worker->run(fingerprintAll);
    const QStringList fingerprints = co_await fingerprinting;
    QList<LocalRepo> selected;
    for (qsizetype i = 0; i < repos.size(); ++i) {
        const auto it = m_entries.constFind(repos.at(i).path);
        // Picks checkouts with no entry or a different fingerprint; an entry without a digest but
        // with the same fingerprint counts as done.
        if (it == m_entries.cend() || it->fingerprint != fingerprints.at(i))
            selected.append(repos.at(i));
    }
    if (selected.isEmpty())
        co_return;
    qCInfo(lcLocalRepoDigest, "Describing %lld repositories on device", qlonglong(selected.size()));
    for (const LocalRepo &repo : std::as_const(selected)) {
        // A stop takes effect between checkouts: the one in progress is finished and saved, and
        // earlier results stay.
        if (stop.stop_requested())
            break;
        // Another refresh is describing this one.
        if (m_inFlight.contains(repo.path))
            continue;
        // Set before the first suspension in this round, so an overlapping refresh that reaches
        // the same path skips it.
        m_inFlight.insert(repo.path);
        auto fingerprintOne = [repo] { return LocalRepoDigestLogic::fingerprint(repo); };
        auto fingerprinting = m_worker->run(fingerprintOne);
        // Taken afresh, since describing the earlier checkouts may have taken a while, and before
        // the evidence is read: a README changed in between leaves an older fingerprint in the
        // entry, and the next refresh picks the checkout again.
        const QString fingerprint = co_await fingerprinting;
        auto describing = describe(repo);
        const std::optional<RepoDigest> digest = co_await describing;
        // Stored even without a digest, otherwise each refresh would ask the model again about a
        // checkout it cannot describe.
        m_entries.insert(repo.path, Entry { fingerprint, digest });
        auto saving = save();
        co_await saving;
        if (digest && apply)
            apply(repo.path, *digest);
        m_inFlight.remove(repo.path);
    }
}

QCoro::Task<std::optional<RepoDigest>> LocalRepoDigestStore::describe(LocalRepo repo)
{
    auto gather = [repo] { return LocalRepoDigestLogic::evidence(repo); };
    auto gathering = m_worker->run(gather);
    const LocalRepoDigestLogic::Evidence evidence = co_await gathering;
    // Without a README excerpt and with two visible names or fewer there is too little to go on,
    // so the model is not asked.
    if (!evidence.readmeExcerpt && evidence.topLevelNames.size() <= 2)
        co_return std::nullopt;
    const QString prompt = LocalRepoDigestLogic::prompt(evidence);
    QString reply;
    try {
        OnDeviceLanguageModel *model = OnDeviceLanguageModel::shared();
        // Thrown inside the try so that a missing model takes the same path as a failed
        // generation: a warning and no digest.
        if (!model)
            throw std::runtime_error("The on-device model isn't available.");
        auto generating = model->generate(prompt, maxTokens, temperature);
        reply = co_await generating;
    } catch (const std::exception &error) {
        qCWarning(lcLocalRepoDigest, "Digest failed for %s: %s", qPrintable(repo.folderName()), error.what());
        co_return std::nullopt;
    }
    co_return LocalRepoDigestLogic::parseReply(reply);
}

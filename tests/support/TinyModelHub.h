// A tiny real model served by a local hub, and the on-device model options that download it: the
// set-up of the tests that run a background job through llama.cpp.
#pragma once

#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"

#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMTier.h"

#include <QtCore/QCryptographicHash>

namespace TinyGgufModel {

/// Serves `model` as "<repo>/resolve/main/tiny-Q4_K_M.gguf" with the commit and checksum headers the
/// hub sends; the file the options below download.
inline LocalLLMTiers::HubFile serveOnHub(FakeHttpServer &server, const QString &repo, const QByteArray &model)
{
    const LocalLLMTiers::HubFile file { repo, QStringLiteral("main"), QStringLiteral("tiny-Q4_K_M.gguf") };
    server.on("*", QLatin1Char('/') + repo + QStringLiteral("/resolve/main/") + file.fileName)
        .reply(FakeHttpResponse::bytesWithRanges(model)
                   .withHeader("X-Repo-Commit", "0123456789abcdef0123456789abcdef01234567")
                   .withHeader("X-Linked-Etag",
                       '"' + QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex() + '"'));
    return file;
}

/// The compact tier, downloading `file` into `cacheRoot`; `clock` (null: the system clock) runs the
/// idle unload.
inline LocalLLM::Options localOptions(const QString &cacheRoot, const LocalLLMTiers::HubFile &file, Clock *clock = nullptr)
{
    LocalLLM::Options options;
    options.clock = clock;
    options.hubCacheRoot = cacheRoot;
    options.hubFile = [file](LocalLLMTier) { return file; };
    options.currentTier = [] { return LocalLLMTier::compact; };
    return options;
}

} // namespace TinyGgufModel

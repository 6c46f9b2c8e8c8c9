// The one door to the cloud language models: streamed chat, background completion and its route.
#pragma once

#include "models/ChatStreamingClient.h"

#include "base/async/Clock.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

/// Where a background job runs.
enum class BackgroundRoute { onDevice, ownKey, relay, none };

/// The reply to `request` from whichever client serves its model now, watched for stalls.
///
/// Tools are dropped when the model's route takes none. The route is read at the call: a key
/// (team first) sends it to the provider's client, else a signed-in user goes through the relay,
/// else the stream fails at once with ManagedClientError::locked. Only the inputs a client takes are
/// passed to it. Returns at once; the request starts at the first iteration, and destroying the
/// stream stops it. Stopping `cancel` aborts the request and ends the stream at once with
/// CancelledError, even while no chunk arrives. Main thread.
[[nodiscard]] QCoro::AsyncGenerator<AssistantStreamChunk> streamChat(ChatRequest request,
    ChatClients clients = ChatClients::shared(), Clock &clock = systemClock(), std::stop_token cancel = {});

/// The sentence for a model that no route serves now.
[[nodiscard]] QString unavailableModelText(AIModel model);

/// The whole answer of a cloud model for a background job. With no model, or one that is not
/// reachable, falls back to GPT-6 Luna when an OpenAI key is present, else to the default model;
/// throws ManagedClientError::locked when none is reachable. A direct route uses the provider's
/// one-shot completion; the relay is read as a chat stream whose text pieces are joined. Throws the
/// client's or the stream's error unchanged; a stop asked through `stop` ends the request. Main thread.
QCoro::Task<QString> completeInBackground(QString prompt, std::optional<AIModel> model = std::nullopt,
    ChatClients clients = ChatClients::shared(), Clock &clock = systemClock(), std::stop_token stop = {});

/// The route of a background job: the on-device model when the caller found it usable, else a
/// key of the user's, else the relay when signed in, else none.
[[nodiscard]] BackgroundRoute backgroundRoute(bool onDeviceUsable);

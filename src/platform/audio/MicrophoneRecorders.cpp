#include "platform/audio/MicrophoneRecorders.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QSet>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

#include <memory>

namespace MicrophoneRecorders {

namespace {

struct Listing {
    QSet<uint32_t> monitorSources;
    bool sourcesDone = false;
    QList<std::pair<uint32_t, Recorder>> outputs;
    bool outputsDone = false;
};

QString property(pa_proplist *properties, const char *key)
{
    const char *value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

void onSource(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    if (eol != 0 || !info) {
        listing->sourcesDone = true;
        return;
    }
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        listing->monitorSources.insert(info->index);
}

void onSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    if (eol != 0 || !info) {
        listing->outputsDone = true;
        return;
    }
    if (info->corked)
        return;
    Recorder recorder;
    recorder.pid = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toInt();
    recorder.applicationId = property(info->proplist, PA_PROP_APPLICATION_ID);
    recorder.processBinary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    listing->outputs.append({ info->source, recorder });
}

struct LoopDeleter {
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// Runs the loop until `done` or the deadline; false when the deadline came first.
template <typename Done> bool runUntil(pa_mainloop *loop, const QDeadlineTimer &deadline, Done done)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        const qint64 left = std::max<qint64>(1, deadline.remainingTime());
        if (pa_mainloop_prepare(loop, int(std::min<qint64>(left, 100)) * 1000) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

QList<Recorder> list(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    std::unique_ptr<pa_mainloop, LoopDeleter> loop(pa_mainloop_new());
    if (!loop)
        return {};
    pa_proplist *names = pa_proplist_new();
    pa_proplist_sets(names, PA_PROP_APPLICATION_NAME, "Quorvel call monitor");
    pa_context *raw = pa_context_new_with_proplist(pa_mainloop_get_api(loop.get()), "Quorvel", names);
    pa_proplist_free(names);
    if (!raw)
        return {};
    std::unique_ptr<pa_context, ContextDeleter> context(raw);
    // No server means no recorders: never start one.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return {};
    const auto settled = [&] {
        const pa_context_state_t state = pa_context_get_state(context.get());
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!runUntil(loop.get(), deadline, settled) || pa_context_get_state(context.get()) != PA_CONTEXT_READY)
        return {};

    Listing listing;
    pa_operation *sources = pa_context_get_source_info_list(context.get(), onSource, &listing);
    pa_operation *outputs = pa_context_get_source_output_info_list(context.get(), onSourceOutput, &listing);
    const bool finished = runUntil(loop.get(), deadline, [&] {
        return (listing.sourcesDone && listing.outputsDone) || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context.get()));
    });
    if (sources) {
        if (pa_operation_get_state(sources) == PA_OPERATION_RUNNING)
            pa_operation_cancel(sources);
        pa_operation_unref(sources);
    }
    if (outputs) {
        if (pa_operation_get_state(outputs) == PA_OPERATION_RUNNING)
            pa_operation_cancel(outputs);
        pa_operation_unref(outputs);
    }
    if (!finished || !listing.sourcesDone || !listing.outputsDone)
        return {};
    QList<Recorder> recorders;
    for (const auto &[source, recorder] : std::as_const(listing.outputs)) {
        if (!listing.monitorSources.contains(source))
            recorders.append(recorder);
    }
    return recorders;
}

} // namespace MicrophoneRecorders

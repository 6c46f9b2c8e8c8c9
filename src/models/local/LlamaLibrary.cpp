// Built only with llama.cpp (its headers come with the definition).
#ifdef QUORVEL_HAVE_LLAMA

#include "models/local/LlamaLibrary.h"

#include "models/local/LocalLLMLogging.h"
#include "platform/libraries/RuntimeLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace {

/// The library, opened once for the process by its file name: found beside the application (or in
/// the build's folder of it) or on the library path; its own ggml libraries come from its folder.
void *handle()
{
    static void *const opened = [] {
        QByteArray error;
        void *h = RuntimeLibrary::open(QUORVEL_LLAMA_LIBRARY, &error);
        if (!h)
            qCWarning(lcLocalLLM) << "The on-device model's library is not available:" << error;
        return h;
    }();
    return opened;
}

std::unique_ptr<LlamaLibrary> load()
{
    void *const library = handle();
    if (!library)
        return nullptr;
    auto functions = std::make_unique<LlamaLibrary>();
    bool complete = true;
#define QUORVEL_LLAMA_RESOLVE(name)                                                                                    \
    functions->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                      \
    if (!functions->name) {                                                                                            \
        qCWarning(lcLocalLLM) << "The on-device model's library lacks" << #name;                                       \
        complete = false;                                                                                              \
    }
    QUORVEL_LLAMA_FUNCTIONS(QUORVEL_LLAMA_RESOLVE)
#undef QUORVEL_LLAMA_RESOLVE
    return complete ? std::move(functions) : nullptr;
}

} // namespace

const LlamaLibrary *LlamaLibrary::get()
{
    static const std::unique_ptr<LlamaLibrary> library = load();
    return library.get();
}

void *LlamaLibrary::symbol(const char *name)
{
    void *const library = handle();
    return library ? dlsym(library, name) : nullptr;
}

#endif

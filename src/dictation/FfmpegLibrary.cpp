/*
 * Opens four FFmpeg libraries at run time and fills a table of function pointers from them. The
 * table is all or nothing: one missing library or function makes get() return null, so callers
 * need one null check rather than one for each function.
 */
#include "dictation/FfmpegLibrary.h"

#include "dictation/DictationLogging.h"

#include <QByteArray>

#include <memory>

#include <dlfcn.h>

namespace {

/// The library by its file name of this build's major version, which it keeps open for the process.
void *openLibrary(const char *stem, int major)
{
    // For the stem avutil and a major version of 59 this gives libavutil.so.59.
    const QByteArray file = QByteArray("lib") + stem + ".so." + QByteArray::number(major);
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qCWarning(lcDictation) << "FFmpeg is not available:" << dlerror();
    return handle;
}

std::unique_ptr<FfmpegLibrary> load()
{
    void *const avutil = openLibrary("avutil", LIBAVUTIL_VERSION_MAJOR);
    void *const swresample = openLibrary("swresample", LIBSWRESAMPLE_VERSION_MAJOR);
    void *const avcodec = openLibrary("avcodec", LIBAVCODEC_VERSION_MAJOR);
    void *const avformat = openLibrary("avformat", LIBAVFORMAT_VERSION_MAJOR);
    // Checked before any lookup, because dlsym() with a null handle searches the whole process
    // instead of failing.
    if (!avutil || !swresample || !avcodec || !avformat)
        return nullptr;
    auto library = std::make_unique<FfmpegLibrary>();
    // A missing function does not end the loop of lookups, so the log names each one that is
    // lacking.
    bool complete = true;
#define QUORVEL_FFMPEG_RESOLVE(handle, name)                                                                           \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                         \
    if (!library->name) {                                                                                              \
        qCWarning(lcDictation) << "FFmpeg lacks" << #name;                                                             \
        complete = false;                                                                                              \
    }
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_RESOLVE)
#undef QUORVEL_FFMPEG_RESOLVE
    return complete ? std::move(library) : nullptr;
}

} // namespace

const FfmpegLibrary *FfmpegLibrary::get()
{
    // The static is initialised once even with several threads calling, and a failed load is kept
    // too: null stays null until the process ends.
    static const std::unique_ptr<FfmpegLibrary> library = load();
    return library.get();
}

/*
 * Opens the Tesseract shared library at run time and fills a table of function pointers from it.
 * The header's macro list drives both the table's members and the lookups here, so the two stay in
 * step.
 */
#include "platform/ocr/TesseractLibrary.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <tesseract/version.h>

#include <dlfcn.h>

#include <memory>

Q_LOGGING_CATEGORY(lcTextRecognition, "tamsorvell.pravel.TextRecognition")

namespace {

std::unique_ptr<TesseractLibrary> load()
{
    // Kept open for the process, as the engine it makes is.
    const QByteArray file = "libtesseract.so." + QByteArray::number(TESSERACT_MAJOR_VERSION);
    // Major version 5 gives "libtesseract.so.5". RTLD_NOW makes an unresolved symbol fail here,
    // not at a later call.
    void *const handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcTextRecognition) << "Tesseract is not available:" << dlerror();
        return nullptr;
    }
    auto library = std::make_unique<TesseractLibrary>();
    // One miss drops the whole table, but the lookups go on so that the log names each missing
    // function.
    bool complete = true;
#define QUORVEL_TESSERACT_RESOLVE(name)                                                                                \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                         \
    if (!library->name) {                                                                                              \
        qCWarning(lcTextRecognition) << "Tesseract lacks" << #name;                                                    \
        complete = false;                                                                                              \
    }
    QUORVEL_TESSERACT_FUNCTIONS(QUORVEL_TESSERACT_RESOLVE)
#undef QUORVEL_TESSERACT_RESOLVE
    return complete ? std::move(library) : nullptr;
}

} // namespace

const TesseractLibrary *TesseractLibrary::get()
{
    // A failed load is kept too: the null stays and later calls do not retry.
    static const std::unique_ptr<TesseractLibrary> library = load();
    return library.get();
}

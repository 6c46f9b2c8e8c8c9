// The Tesseract functions text recognition uses (its C interface), looked up the first time text is
// recognised rather than linked: linked, Tesseract, Leptonica and the image libraries they depend
// on are mapped into every start (about 5 MiB resident) for a recognition that may never happen.
#pragma once

#include <tesseract/capi.h>

#define QUORVEL_TESSERACT_FUNCTIONS(F)                                                                                 \
    F(TessBaseAPICreate)                                                                                               \
    F(TessBaseAPIDelete)                                                                                               \
    F(TessBaseAPIInit2)                                                                                                \
    F(TessBaseAPISetPageSegMode)                                                                                       \
    F(TessBaseAPISetVariable)                                                                                          \
    F(TessBaseAPISetImage)                                                                                             \
    F(TessBaseAPISetSourceResolution)                                                                                  \
    F(TessBaseAPIRecognize)                                                                                            \
    F(TessBaseAPIGetIterator)                                                                                          \
    F(TessBaseAPIClear)                                                                                                \
    F(TessResultIteratorGetPageIterator)                                                                               \
    F(TessResultIteratorGetUTF8Text)                                                                                   \
    F(TessResultIteratorConfidence)                                                                                    \
    F(TessResultIteratorNext)                                                                                          \
    F(TessResultIteratorDelete)                                                                                        \
    F(TessPageIteratorIsAtBeginningOf)                                                                                 \
    F(TessPageIteratorBoundingBox)                                                                                     \
    F(TessDeleteText)

/// @brief Tesseract's C functions, called through the members of the same names.
struct TesseractLibrary {
#define QUORVEL_TESSERACT_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_TESSERACT_FUNCTIONS(QUORVEL_TESSERACT_MEMBER)
#undef QUORVEL_TESSERACT_MEMBER

    /// The functions, loaded on the first call (from any thread); null when the library of the
    /// version this build was made against, or one of its functions, is missing (logged once).
    [[nodiscard]] static const TesseractLibrary *get();
};

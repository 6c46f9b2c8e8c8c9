// The PDF library is used from a small module of our own (libquorvel_pdf.so, beside the program) that
// DocumentReaders opens the first time a PDF is read: linked, the library and the ones under it
// would be loaded by every start. This is the module's one entry point, shared by both sides.
#pragma once

#include "context/documents/DocumentReaders.h"

#include <QtCore/QString>

#include <functional>

namespace PdfModule {

/// Takes each page's text in order (empty for a page without text); false stops after that page.
using PageSink = std::function<bool(const QString &text)>;

/// Reads the file at `path`: its first `maxPages` pages into `sink` and, when it is not locked, the
/// outline and the page count into `result` (its pages are left alone). False when the file does
/// not open as a PDF.
using ReadFunction = bool (*)(const QString &path, qsizetype maxPages, const PageSink &sink,
    DocumentReaders::PdfText &result);

inline constexpr char fileName[] = "libquorvel_pdf.so";
inline constexpr char readFunctionName[] = "quorvel_pdf_read";

} // namespace PdfModule

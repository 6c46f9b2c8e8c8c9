#include "platform/ocr/TesseractRecognizer.h"

#include "base/async/Cancellation.h"
#include "platform/ocr/TesseractLibrary.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QtGlobal>

#include <tesseract/ocrclass.h>

#include <memory>
#include <mutex>

namespace {

// Tesseract's OpenMP teams spin on idle cores for a long time after each page; one thread per
// recognition keeps a recognition from starving everything else. Must be set before the engine
// is first used.
void limitThreads()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
            qputenv("OMP_THREAD_LIMIT", "1");
        if (qEnvironmentVariableIsEmpty("OMP_WAIT_POLICY"))
            qputenv("OMP_WAIT_POLICY", "PASSIVE");
        return true;
    }();
    (void)done;
}

struct Engine {
    std::mutex busy;
    const TesseractLibrary *tess = nullptr;
    TessBaseAPI *api = nullptr;
    bool ready = false;
    Engine()
    {
        limitThreads();
        tess = TesseractLibrary::get();
        api = tess ? tess->TessBaseAPICreate() : nullptr;
        ready = api && tess->TessBaseAPIInit2(api, nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (ready)
            tess->TessBaseAPISetPageSegMode(api, tesseract::PSM_AUTO);
    }
    // Made after the library was opened, so ended at exit before the library's own caches, which
    // would otherwise find the model still held.
    ~Engine()
    {
        if (api)
            tess->TessBaseAPIDelete(api);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
};

// One engine for the process, serving one recognition at a time: an engine holds its model (tens
// of megabytes), and one per worker thread kept a model for every thread that ever recognised.
Engine &engine()
{
    static Engine instance;
    return instance;
}

bool cancelRequested(void *token, int)
{
    return static_cast<std::stop_token *>(token)->stop_requested();
}

} // namespace

namespace TesseractRecognizer {

QRectF normalisedBox(const QRect &pixels, const QSize &imageSize)
{
    if (imageSize.isEmpty())
        return {};
    const QRect clipped = pixels.intersected(QRect(QPoint(0, 0), imageSize));
    if (clipped.isEmpty())
        return {};
    const double width = imageSize.width();
    const double height = imageSize.height();
    // Pixel rows run downwards; the box's bottom edge is the row after its last one.
    const double bottomEdge = clipped.y() + clipped.height();
    return QRectF(clipped.x() / width, 1.0 - bottomEdge / height, clipped.width() / width, clipped.height() / height);
}

bool available()
{
    return engine().ready;
}

QList<RecognizedLine> recognize(const QImage &image, RecognitionLevel level, std::stop_token token)
{
    throwIfCancelled(token);
    Engine &e = engine();
    if (!e.ready)
        throw ScreenCaptureError(QStringLiteral("Text recognition is not available: the English model is missing."));
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};

    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double enlarge = 1.0;
    if (level == RecognitionLevel::accurate && gray.height() < 1200) {
        enlarge = 2.0;
        gray = gray.scaled(gray.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const std::lock_guard hold(e.busy);
    const TesseractLibrary &tess = *e.tess;
    TessBaseAPI *const api = e.api;
    // The page's results are let go however the recognition ends, cancelled or not.
    const auto clearPage = qScopeGuard([&tess, api] { tess.TessBaseAPIClear(api); });
    tess.TessBaseAPISetVariable(api, "tessedit_do_invert", level == RecognitionLevel::fast ? "0" : "1");
    tess.TessBaseAPISetImage(
        api, gray.constBits(), gray.width(), gray.height(), 1, static_cast<int>(gray.bytesPerLine()));
    tess.TessBaseAPISetSourceResolution(api, static_cast<int>(96 * enlarge));

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelRequested;
    monitor.cancel_this = &token;
    const int status = tess.TessBaseAPIRecognize(api, &monitor);
    throwIfCancelled(token);
    if (status != 0) {
        throw ScreenCaptureError(QStringLiteral("Text recognition failed."));
    }

    // Walked word by word; a word that begins a text line opens that line first.
    QList<RecognizedLine> lines;
    const QSize size = gray.size();
    const std::unique_ptr<TessResultIterator, void (*)(TessResultIterator *)> it(
        tess.TessBaseAPIGetIterator(api), tess.TessResultIteratorDelete);
    const TessPageIterator *const page = it ? tess.TessResultIteratorGetPageIterator(it.get()) : nullptr;
    // The box of the element at `level` where the walk stands; false when there is none (an empty page).
    const auto boxAt = [&tess, page, &size](TessPageIteratorLevel level, QRectF &box) {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (!tess.TessPageIteratorBoundingBox(page, level, &left, &top, &right, &bottom))
            return false;
        box = normalisedBox(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), size);
        return true;
    };
    const auto textAt = [&tess, &it](TessPageIteratorLevel level) {
        const std::unique_ptr<char, void (*)(const char *)> text(
            tess.TessResultIteratorGetUTF8Text(it.get(), level), tess.TessDeleteText);
        return text ? QString::fromUtf8(text.get()).trimmed() : QString();
    };
    bool lineOpen = false;
    QRectF firstWord;
    if (page && boxAt(tesseract::RIL_WORD, firstWord)) {
        do {
            if (tess.TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_TEXTLINE)) {
                lineOpen = false;
                const QString line = textAt(tesseract::RIL_TEXTLINE);
                if (!line.isEmpty()) {
                    RecognizedLine recognized;
                    recognized.text = line;
                    (void)boxAt(tesseract::RIL_TEXTLINE, recognized.box);
                    recognized.confidence
                        = tess.TessResultIteratorConfidence(it.get(), tesseract::RIL_TEXTLINE) / 100.0f;
                    lines.append(recognized);
                    lineOpen = true;
                }
            }
            if (!lineOpen)
                continue;
            const QString word = textAt(tesseract::RIL_WORD);
            if (word.isEmpty())
                continue;
            RecognizedWord recognized { word, {},
                tess.TessResultIteratorConfidence(it.get(), tesseract::RIL_WORD) / 100.0f };
            (void)boxAt(tesseract::RIL_WORD, recognized.box);
            lines.last().words.append(recognized);
        } while (tess.TessResultIteratorNext(it.get(), tesseract::RIL_WORD));
    }
    return lines;
}

} // namespace TesseractRecognizer

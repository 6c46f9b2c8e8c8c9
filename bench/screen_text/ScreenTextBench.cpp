// Reading a 1200×400 region of rendered text (crop, scale to the capture size, recognition off the
// main thread, reading order) against bare Tesseract on the same scaled image; prints both
// medians and the ratio.
#include "MedianTime.h"

#include "context/screen/ScreenTextCapture.h"
#include "platform/ocr/TesseractRecognizer.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdio>

namespace {

// Fourteen rows with baselines from 26 to 26 + 13 * 27 = 377, inside the 400-pixel height. The
// step of 5 shares no factor with the 8 words, so each row shows all eight and then repeats its
// first four.
QImage renderedRegion()
{
    QImage image(1200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QStringList words { u"harbour"_qs, u"budget"_qs, u"ferry"_qs, u"report"_qs, u"council"_qs, u"tide"_qs,
        u"quarter"_qs, u"review"_qs };
    int n = 0;
    for (int row = 0; row < 14; ++row) {
        QStringList line;
        for (int i = 0; i < 12; ++i)
            line.append(words.at((n++ * 5 + row) % words.size()));
        painter.drawText(QPointF(16, 26 + row * 27), line.join(u' '));
    }
    return image;
}

// Made on the first call and kept until the process ends, so its construction is not paid again on
// later reads. The recognize port is the one set here; the others keep their defaults.
ScreenTextCapture &capture()
{
    static ScreenTextCapture *made = [] {
        ScreenTextCapture::Ports ports;
        // Turns the recogniser's lines into the capture's own line type, carrying over text and
        // box. The level is accurate, which the bare run has to match for the ratio to mean
        // anything.
        ports.recognize = [](const QImage &image) {
            QList<ScreenTextLogic::Line> lines;
            for (const RecognizedLine &line : TesseractRecognizer::recognize(image, RecognitionLevel::accurate, {}))
                lines.append({ line.text, line.box });
            return lines;
        };
        return new ScreenTextCapture(std::move(ports));
    }();
    return *made;
}

// Both runs read this one image, so they work on the same pixels. It is drawn on first use, which
// needs the QGuiApplication to exist.
const QImage &region()
{
    static const QImage image = renderedRegion();
    return image;
}

void runReadText()
{
    const QImage &frame = region();
    // The rectangle covers the whole frame. waitFor runs an event loop until the coroutine
    // finishes, so the measured time spans the complete read and the call needs the application
    // object.
    QString text = QCoro::waitFor(capture().readText(frame, QRect(0, 0, 1200, 400), frame.size(), 1.0));
    benchmark::DoNotOptimize(text);
}

void runBare()
{
    // The image the engine is given on the read path: the capture size, then the recogniser's own
    // doubling of short images for accurate reading, in grey; the same engine settings.
    static const QImage scaled = [] {
        // Prepared once and kept, so after the first call the bare run times the engine without
        // any scaling.
        QImage gray = region()
                          .scaled(ScreenTextLogic::captureSize(QSizeF(1200, 400), 1.0), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
        // An image 800 pixels high becomes 1,600; one of 1,200 or more stays as it is.
        if (gray.height() < 1200)
            gray = gray.scaled(gray.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return gray;
    }();
    // Init loads the language data, which is slow, so the engine is set up once and reused by each
    // later call.
    static tesseract::TessBaseAPI *api = [] {
        auto *made = new tesseract::TessBaseAPI;
        made->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
        made->SetPageSegMode(tesseract::PSM_AUTO);
        made->SetVariable("tessedit_do_invert", "1");
        return made;
    }();
    // Grey pixels take one byte each. The row stride has to come from bytesPerLine(), because
    // QImage pads rows to a multiple of four bytes and the width alone could skew the picture.
    api->SetImage(scaled.constBits(), scaled.width(), scaled.height(), 1, int(scaled.bytesPerLine()));
    // Belongs after SetImage, since it applies to the image currently set.
    api->SetSourceResolution(192);
    api->Recognize(nullptr);
    char *text = api->GetUTF8Text();
    benchmark::DoNotOptimize(text);
    // GetUTF8Text hands over an array made with new[], which the caller must release with
    // delete[].
    delete[] text;
}

void BM_ReadText(benchmark::State &state)
{
    for (auto _ : state)
        runReadText();
}
void BM_BareTesseract(benchmark::State &state)
{
    for (auto _ : state)
        runBare();
}

} // namespace

BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareTesseract)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // These medians are taken after the library's run, which has normally already created the
    // image, the capture and the engine. If a filter skips those benchmarks, the first call here
    // bears that setup.
    const double read = medianMs(runReadText, 5);
    const double bare = medianMs(runBare, 5);
    std::printf("median readText %.1f ms, median bare TessBaseAPI %.1f ms, ratio %.2f\n", read, bare, read / bare);
    return 0;
}

#include "context/documents/DocumentReaders.h"

#include "base/text/Graphemes.h"
#include "context/documents/DocumentSearchLogic.h"
#include "context/documents/DocumentsLogging.h"
#include "base/async/Cancellation.h"
#include "context/documents/PdfReaderWire.h"
#include "platform/libraries/RuntimeLibrary.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <zip.h>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace DocumentReaders {

namespace {

/// The PDF reader program's path, found once; empty when it is missing (logged once).
const QString &pdfReaderProgram()
{
    static const QString program = [] {
        QString found = RuntimeLibrary::findProgram(PdfReaderWire::programName);
        if (found.isEmpty())
            qCWarning(lcDocuments, "PDF reading is not available: %s is missing", PdfReaderWire::programName);
        return found;
    }();
    return program;
}

/// The most bytes of an answer taken from the reader: the pages' text at the caps, in UTF-16, with
/// room for the outline and one page past the character cap.
constexpr qsizetype maxAnswerBytes = 96 * 1024 * 1024;

/// Ends the reader at once and reaps it.
void endReader(QProcess &process)
{
    process.kill();
    process.waitForFinished(-1);
}

struct ZipArchive {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipEntry {
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

} // namespace

std::optional<PdfText> readPdf(const QString &path, std::stop_token stop, const DocumentExtractor::ReadBounds &bounds)
{
    using Error = DocumentExtractor::ExtractionError;
    throwIfCancelled(stop);
    const QString &program = pdfReaderProgram();
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProgram(program);
    process.setArguments({ path, QString::number(DocumentExtractor::maxPages),
        QString::number(DocumentExtractor::maxCharacters) });
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto memory = rlim_t(std::max<qint64>(bounds.memoryBytes, 0));
    // Whole CPU seconds past the wall-clock bound: a last stop should this process not kill it.
    const auto cpuSeconds = rlim_t(std::chrono::ceil<std::chrono::seconds>(bounds.time).count() + 1);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([memory, cpuSeconds, parent] {
        const rlimit space { memory, memory };
        const rlimit cpu { cpuSeconds, cpuSeconds };
        ::setrlimit(RLIMIT_AS, &space);
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The reader ends with the thread that waits for it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(PdfReaderWire::usage);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        qCWarning(lcDocuments, "The PDF reader did not start.");
        return std::nullopt;
    }
    QByteArray answer;
    while (true) {
        if (stop.stop_requested()) {
            endReader(process);
            throw CancelledError();
        }
        if (std::chrono::milliseconds(elapsed.elapsed()) >= bounds.time) {
            endReader(process);
            qCInfo(lcDocuments, "A PDF read passed its time bound and was ended.");
            throw Error(Error::Kind::tookTooLong);
        }
        // Short waits, so that a cancel or the bound is seen at once.
        process.waitForReadyRead(50);
        answer += process.readAllStandardOutput();
        if (answer.size() > maxAnswerBytes) {
            endReader(process);
            throw Error(Error::Kind::neededTooMuchMemory);
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    answer += process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == PdfReaderWire::outOfMemory) {
        qCInfo(lcDocuments, "A PDF read passed its memory bound and was ended.");
        throw Error(Error::Kind::neededTooMuchMemory);
    }
    if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGXCPU)
        throw Error(Error::Kind::tookTooLong);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != PdfReaderWire::done)
        return std::nullopt;
    return PdfReaderWire::read(answer);
}

std::optional<WordText> readWordText(const QString &path)
{
    int error = 0;
    const std::unique_ptr<zip_t, ZipArchive> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipEntry> entry(zip_fopen(archive.get(), "word/document.xml", 0));
    if (!entry)
        return std::nullopt;
    // The entry's declared size is not trusted: read in pieces, and only while the text is wanted.
    // Beyond the characters the extraction keeps, one page more shows where its last page ends.
    DocumentExtractor::WordTextReader reader(DocumentExtractor::maxCharacters + DocumentSearchLogic::pageLength);
    constexpr qsizetype piece = 256 * 1024;
    QByteArray buffer(piece, Qt::Uninitialized);
    qsizetype read = 0;
    bool cut = false;
    while (true) {
        if (read >= DocumentExtractor::maxWordXmlBytes) {
            char next = 0;
            cut = zip_fread(entry.get(), &next, 1) > 0;
            break;
        }
        const qsizetype want = std::min(piece, DocumentExtractor::maxWordXmlBytes - read);
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), zip_uint64_t(want));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        read += qsizetype(got);
        if (!reader.add(QByteArrayView(buffer.constData(), qsizetype(got))))
            break;
    }
    if (read == 0)
        return std::nullopt;
    return WordText { reader.text(cut), cut || reader.full() };
}

} // namespace DocumentReaders

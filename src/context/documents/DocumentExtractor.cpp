#include "context/documents/DocumentExtractor.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

namespace DocumentExtractor {

namespace {

QString describe(ExtractionError::Kind kind, const QString &extension)
{
    switch (kind) {
    case ExtractionError::Kind::unsupportedFormat:
        return u"."_s + extension + u" files are not supported. Attach an image, PDF, DOCX, or text file."_s;
    case ExtractionError::Kind::cannotOpenFile:
        return u"Could not read the document."_s;
    case ExtractionError::Kind::emptyDocument:
        return u"The document appears to be empty."_s;
    case ExtractionError::Kind::cannotDecodeImage:
        return u"Could not read that image."_s;
    }
    return {};
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
    const QByteArray bytes = file.readAll();
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isBlank(const QStringList &pages)
{
    for (const QString &page : pages) {
        if (!page.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

ExtractionError::ExtractionError(Kind kind, const QString &extension)
    : std::runtime_error(describe(kind, extension).toStdString())
    , m_kind(kind)
{
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set { u"png"_s, u"jpg"_s, u"jpeg"_s, u"heic"_s, u"heif"_s, u"gif"_s, u"bmp"_s,
        u"tiff"_s, u"tif"_s, u"webp"_s };
    return set;
}

const QSet<QString> &textExtensions()
{
    static const QSet<QString> set { u"txt"_s, u"text"_s, u"md"_s, u"markdown"_s, u"csv"_s, u"tsv"_s, u"log"_s,
        u"json"_s, u"yaml"_s, u"yml"_s, u"xml"_s, u"html"_s, u"htm"_s, u"css"_s, u"swift"_s, u"js"_s, u"ts"_s,
        u"jsx"_s, u"tsx"_s, u"py"_s, u"rb"_s, u"go"_s, u"rs"_s, u"c"_s, u"h"_s, u"cpp"_s, u"hpp"_s, u"m"_s,
        u"mm"_s, u"java"_s, u"kt"_s, u"sh"_s, u"sql"_s };
    return set;
}

// Plain-text files only for now, one page per file.
Extraction extract(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QString extension = QFileInfo(path).suffix().toLower();
    if (!textExtensions().contains(extension))
        throw ExtractionError(ExtractionError::Kind::unsupportedFormat, extension);
    Extraction extraction;
    extraction.pages = QStringList { readText(path) };
    if (isBlank(extraction.pages))
        throw ExtractionError(ExtractionError::Kind::emptyDocument);
    return extraction;
}

AttachedDocument attachment(const QUrl &url)
{
    const Extraction extraction = extract(url);
    AttachedDocument document;
    document.filename = QFileInfo(url.toLocalFile()).fileName();
    document.text = extraction.pages.join(u"\n\n"_s);
    document.truncated = extraction.truncated;
    document.kind = AttachedDocument::Kind::file;
    return document;
}

AttachedDocument projectAttachment(const QUrl &url)
{
    return attachment(url);
}

} // namespace DocumentExtractor

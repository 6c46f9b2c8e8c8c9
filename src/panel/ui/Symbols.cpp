#include "panel/ui/Symbols.h"

#include "panel/ui/SymbolTable.h"

#include <QResource>
#include <QFontDatabase>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMutex>
#include <QQmlEngine>
#include <QSet>

Q_LOGGING_CATEGORY(lcSymbols, "tamsorvell.pravel.Symbols")

using namespace Qt::StringLiterals;

namespace {

const QString fontResource = u":/qt/qml/Quorvel/icons/materialdesignicons-webfont.ttf"_s;
const QString namesResource = u":/qt/qml/Quorvel/icons/_variables.scss"_s;

/// The bytes of a resource, read in place when it is stored uncompressed (as the icon font is):
/// loaded from its path, the font would be copied onto the heap twice (by the font database and
/// by the glyph renderer), about 4 MiB that every start held.
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}

} // namespace

Symbols::Symbols(QObject *parent)
    : QObject(parent)
{
    const QByteArray font = resourceBytes(fontResource);
    const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        qCWarning(lcSymbols) << "The icon font could not be loaded; symbols show placeholders";
    } else {
        m_fontFamily = families.constFirst();
    }
    if (const QByteArray names = resourceBytes(namesResource); !names.isEmpty()) {
        // Only the glyphs the symbol table names: the list holds thousands, kept for nothing.
        QSet<QString> mapped;
        for (const QString &symbol : SymbolTable::symbols())
            mapped.insert(SymbolTable::iconName(symbol));
        m_codepoints = SymbolTable::parseCodepoints(names, &mapped, &m_listedGlyphNames);
    } else {
        qCWarning(lcSymbols) << "The icon font's name list is missing";
    }
}

Symbols &Symbols::shared()
{
    static Symbols *instance = new Symbols;
    return *instance;
}

Symbols *Symbols::create(QQmlEngine *, QJSEngine *)
{
    Symbols *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool Symbols::hasGlyph(const QString &symbol) const
{
    return !glyph(symbol).isEmpty();
}

QString Symbols::glyph(const QString &symbol) const
{
    if (symbol.isEmpty()) {
        return {};
    }
    const auto codepoint = m_codepoints.constFind(SymbolTable::iconName(symbol));
    if (codepoint == m_codepoints.constEnd()) {
        static QMutex mutex;
        static QSet<QString> warned;
        const QMutexLocker lock(&mutex);
        if (!warned.contains(symbol)) {
            warned.insert(symbol);
            qCWarning(lcSymbols) << "No glyph for the symbol" << symbol;
        }
        return {};
    }
    const char32_t value = *codepoint;
    return QString::fromUcs4(&value, 1);
}

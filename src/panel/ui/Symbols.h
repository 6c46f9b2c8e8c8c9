// The icon font and the glyph of each symbol name, for QML.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief Glyphs of the bundled icon font by symbol name.
///
/// The font and its name list come from the module's resources (copied from the @mdi/font
/// package at build time). A symbol that is not mapped, or whose glyph the font lacks, gives an
/// empty glyph (the Symbol item then draws its placeholder) and one warning per name.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The family name of the loaded icon font; empty when it could not be loaded.
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static Symbols &shared();
    static Symbols *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString fontFamily() const { return m_fontFamily; }
    /// The text that draws `symbol` in fontFamily; empty when it has no glyph.
    Q_INVOKABLE QString glyph(const QString &symbol) const;
    /// True when `symbol` has a glyph.
    [[nodiscard]] bool hasGlyph(const QString &symbol) const;
    /// The number of glyph names the font's list holds (0 when it was not found).
    [[nodiscard]] qsizetype glyphNameCount() const { return m_listedGlyphNames; }

private:
    explicit Symbols(QObject *parent = nullptr);

    QString m_fontFamily;
    /// The code points of the glyph names the symbol table maps to (the only ones ever asked for).
    QHash<QString, char32_t> m_codepoints;
    qsizetype m_listedGlyphNames = 0;
};

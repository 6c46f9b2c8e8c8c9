// The symbol names the screens use, mapped to glyphs of the bundled icon font.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SymbolTable {

/// The icon-font glyph name for a symbol name ("circle.dashed" -> "dots-circle"), empty when the
/// symbol is not mapped.
[[nodiscard]] QString iconName(const QString &symbol);

/// Every mapped symbol name.
[[nodiscard]] QStringList symbols();

/// Reads the font package's name list (lines such as `"account": F0004,`) into name -> code point;
/// with `only`, just those names. `listed`, when given, counts every name the list holds.
[[nodiscard]] QHash<QString, char32_t> parseCodepoints(
    const QByteArray &scssVariables, const QSet<QString> *only = nullptr, qsizetype *listed = nullptr);

} // namespace SymbolTable

#include "panel/markdown/BlockViewLogic.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace BlockViewLogic {

std::optional<QString> codeLanguageDisplayName(const QString &language)
{
    static const QHash<QString, QString> names = {
        { u"py"_s, u"python"_s },
        { u"js"_s, u"javascript"_s },
        { u"ts"_s, u"typescript"_s },
        { u"sh"_s, u"shell"_s },
        { u"bash"_s, u"shell"_s },
        { u"zsh"_s, u"shell"_s },
        { u"rb"_s, u"ruby"_s },
        { u"yml"_s, u"yaml"_s },
        { u"objc"_s, u"objective-c"_s },
        { u"cpp"_s, u"c++"_s },
        { u"cs"_s, u"c#"_s },
        { u"kt"_s, u"kotlin"_s },
        { u"rs"_s, u"rust"_s },
    };
    const auto it = names.constFind(language);
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

LanguageLabel codeLanguageLabel(const std::optional<QString> &language)
{
    if (!language || language->isEmpty())
        return { u"Code"_s, false };
    return { codeLanguageDisplayName(*language).value_or(*language).toLower(), true };
}

QString copyableHeaderLabel(const QString &label)
{
    return label.toUpper();
}

QString tableCell(const QStringList &row, qsizetype column)
{
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

qsizetype tableColumnCount(const MarkdownTable &table)
{
    return table.headers.size();
}

std::optional<BlockActions> blockActions(const TextBlock::Kind &kind)
{
    switch (kind.kind) {
    case TextBlock::Kind::Case::code:
        return BlockActions { kind.text, kind.text, false };
    case TextBlock::Kind::Case::copyable:
        return BlockActions { kind.text, kind.text, true };
    default:
        return std::nullopt;
    }
}

} // namespace BlockViewLogic

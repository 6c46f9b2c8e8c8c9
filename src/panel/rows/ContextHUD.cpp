#include "panel/rows/ContextHUD.h"

#include <array>

using namespace Qt::StringLiterals;

namespace ContextHUD {

namespace {

constexpr std::array kKindNames { "window", "project", "slack", "github", "notes", "linear" };

std::optional<QString> trimmedValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString Chip::rawValue(Kind kind)
{
    return QString::fromLatin1(kKindNames.at(size_t(kind)));
}

std::optional<Chip::Kind> Chip::kindFromRawValue(const QString &raw)
{
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (raw == QLatin1StringView(kKindNames.at(i)))
            return Kind(i);
    }
    return std::nullopt;
}

QList<Chip> chips(const Inputs &inputs)
{
    QList<Chip> out;
    if (const auto name = trimmedValue(inputs.screenAppName)) {
        const QString lead = inputs.fullDocumentCaptured ? u"Scrollable document text from "_s : u"Visible text from "_s;
        out.append({ Chip::Kind::window, *name,
            lead + *name + u" is attached to your next message. Click to read a different window."_s,
            inputs.fullDocumentCaptured ? u"doc.text.magnifyingglass"_s : u"macwindow"_s });
    }
    if (const auto name = trimmedValue(inputs.projectName)) {
        out.append({ Chip::Kind::project, *name,
            u"This conversation belongs to the project \u201C"_s + *name + u"\u201D. Click to switch or close it."_s,
            u"folder"_s });
    }
    if (const auto name = trimmedValue(inputs.slackTeamName)) {
        out.append({ Chip::Kind::slack, *name,
            u"Quorvel posts to "_s + *name
                + u" as you, from your own account. Click to change or disconnect the workspace."_s,
            u"number"_s });
    }
    if (const auto login = trimmedValue(inputs.githubLogin)) {
        out.append({ Chip::Kind::github, u"@"_s + *login,
            u"Pull requests and issues are read and written as @"_s + *login
                + u". Click to change or disconnect the account."_s,
            u"chevron.left.forwardslash.chevron.right"_s });
    }
    if (const auto name = trimmedValue(inputs.vaultName)) {
        out.append({ Chip::Kind::notes, *name,
            u"Notes are recalled from and saved into the \u201C"_s + *name
                + u"\u201D vault. Click to change or disconnect it."_s,
            u"book.closed"_s });
    }
    if (const auto name = trimmedValue(inputs.linearWorkspace)) {
        out.append({ Chip::Kind::linear, *name,
            u"Issues and comments are filed in \u201C"_s + *name
                + u"\u201D as you. Click to change or disconnect the workspace."_s,
            u"square.stack.3d.down.right"_s });
    }
    return out;
}

} // namespace ContextHUD

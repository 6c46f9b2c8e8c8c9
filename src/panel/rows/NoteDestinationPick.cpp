#include "panel/rows/NoteDestinationPick.h"

#include "vault/ObsidianVault.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace NoteDestinationPick {

namespace {

/// The path with symbolic links resolved; for a path that does not exist yet, its nearest existing
/// parent resolved and the rest appended.
QString resolvedPath(const QString &path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!clean.isEmpty()) {
        const QString canonical = QFileInfo(clean).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
        const qsizetype slash = clean.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        rest = rest.isEmpty() ? clean.mid(slash + 1) : clean.mid(slash + 1) + u'/' + rest;
        clean = clean.left(slash);
    }
    return QDir::cleanPath(path);
}

} // namespace

std::optional<NoteDestination> destination(const QString &picked, const QString &vaultRoot, bool chooseFolder)
{
    if (picked.isEmpty() || vaultRoot.isEmpty())
        return std::nullopt;
    const QString root = resolvedPath(vaultRoot);
    const QString path = resolvedPath(picked);
    if (path == root) {
        if (!chooseFolder)
            return std::nullopt;
        return NoteDestination { NoteDestination::Kind::folder, QString(), QString() };
    }
    // The vault's own inside test, on the resolved paths: a sibling sharing the prefix or a link
    // out of the vault stays outside.
    const std::optional<QString> relative = ObsidianVault::relativePath(path, root);
    if (!relative)
        return std::nullopt;
    return NoteDestination { chooseFolder ? NoteDestination::Kind::folder : NoteDestination::Kind::note, *relative,
        QString() };
}

QString outsideMessage(const QString &vaultRoot)
{
    return u"Notes have to be saved inside "_s + QFileInfo(QDir::cleanPath(vaultRoot)).fileName()
        + u" so Quorvel can index and link them. Pick something in that folder, or connect a different vault in "
          u"Settings ▸ Integrations ▸ Obsidian."_s;
}

} // namespace NoteDestinationPick

// The file of the clipboard history, "clipboard-history.enc": the list sealed in the at-rest envelope.
#pragma once

#include "account/SealedFile.h"
#include "composer/clipboard/ClipboardEntry.h"

#include <QCoroTask>

#include <memory>

/// @brief One owner of the history file: reads and writes run one at a time on a worker, and a
/// save older than one already handled does nothing.
class ClipboardHistoryFile {
public:
    using Seal = SealedFile::SealBytes;
    using HasKey = SealedFile::HasKey;

    static constexpr QLatin1StringView fileName { "clipboard-history.enc" };

    /// The file at `path` (empty: nothing is read or written), sealed and opened with the two
    /// functions; `hasKey` tells whether their key is there now (unset: always).
    ClipboardHistoryFile(QString path, Seal seal, Seal open, HasKey hasKey = {});
    ~ClipboardHistoryFile();

    /// The file in the data folder, sealed with the process's at-rest key.
    [[nodiscard]] static std::shared_ptr<ClipboardHistoryFile> standard();

    [[nodiscard]] QString path() const { return m_file.path(); }

    /// The list in the file; empty when it is missing or cannot be read. A file that is there but
    /// does not open or decode is set aside first (see SealedFile), so that the save that ends
    /// the load does not destroy what another key may still open. None while there is no key: the
    /// file stays as it is, saves are refused, and a later load reads it.
    QCoro::Task<std::optional<QList<ClipboardEntry>>> load();
    /// Writes the list when `generation` is newer than the last save handled; an empty list
    /// removes the file. Failures are logged.
    QCoro::Task<SealedFile::SaveResult> save(QList<ClipboardEntry> entries, qint64 generation);

private:
    SealedFile m_file;
};

// What the open panel for attached and project files offers: its message and the kinds of file
// the document reader understands.
#pragma once

#include <QString>
#include <QStringList>

namespace FilePickerLogic {

/// "Choose images, PDF, Word, or text files", or without images "Choose PDF, Word, or text files".
[[nodiscard]] QString message(bool includeImages);
/// The confirm button's title: "Add".
[[nodiscard]] QString acceptLabel();
/// The folder the panel opens in: the home folder (never the process's working folder).
[[nodiscard]] QString startFolder();
/// The file patterns, in order: pdf, docx, txt, md (what people attach most), the other
/// plain-text extensions (alphabetical), then the image extensions when
/// `includeImages`.
[[nodiscard]] QStringList patterns(bool includeImages);
/// The dialog's one name filter: a label and every pattern ("PDF, Word, or text files (*.txt …)").
[[nodiscard]] QStringList nameFilters(bool includeImages);

} // namespace FilePickerLogic

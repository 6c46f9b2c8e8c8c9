// Logging category of attached documents and the document library.
#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Documents": extraction and the document library (counts and file names only).
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)

// Logging categories shared by the base layer. Features declare their own in their folders,
// named "tamsorvell.pravel.<Category>". Log counts, file names and short labels only.
#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Transport": HTTP requests, retries and streams.
Q_DECLARE_LOGGING_CATEGORY(lcTransport)
/// "tamsorvell.pravel.Base": settings, data folders and the other shared pieces.
Q_DECLARE_LOGGING_CATEGORY(lcBase)
/// "tamsorvell.pravel.Memory": memory extraction and the other background learners.
Q_DECLARE_LOGGING_CATEGORY(lcMemory)

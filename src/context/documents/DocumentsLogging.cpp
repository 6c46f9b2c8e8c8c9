/*
 * Defines the category once, so code including the header can link.
 */
#include "context/documents/DocumentsLogging.h"

Q_LOGGING_CATEGORY(lcDocuments, "tamsorvell.pravel.Documents")

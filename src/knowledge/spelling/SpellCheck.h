// The system dictionary's verdict on one word.
#pragma once

#include <QtCore/QString>

/// True when the Hunspell dictionary of the system language (else en_US) accepts the whole word.
/// Without a dictionary no word is accepted. Safe on any thread.
[[nodiscard]] bool spellCheckWord(const QString &word);

/// The dictionary in use, e.g. "/usr/share/hunspell/en_US"; empty when none was found.
[[nodiscard]] QString spellCheckDictionary();

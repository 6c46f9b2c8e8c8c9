// A connector search's second chance: the typed query respelled towards the names the user's own
// services use, leaving alone what the dictionary accepts.
#pragma once

#include "knowledge/spelling/QuerySpelling.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class Clock;

namespace TolerantSearch {

enum class Source { slack, mail, notion, linear };

/// Gathers the raw names of one source (people, channels, titles…); a failing call gives none.
using NameSource = std::function<QCoro::Task<QStringList>()>;

/// Registers the name gathering of one source (its integration does this); none gathers nothing.
void setNameSource(Source source, NameSource names);
/// Whether the source's integration registered its name gathering.
[[nodiscard]] bool hasNameSource(Source source);
/// The clock the vocabulary's age is read on (the system clock unless a test sets one).
void setClock(Clock *clock);

/// The respelled query; none when nothing needs respelling. Main thread.
QCoro::Task<std::optional<QuerySpelling::Correction>> search(QString query, Source source);
/// The preamble of a respelled search's result text.
[[nodiscard]] QString respellingNotice(const QuerySpelling::Correction &correction, bool foundResults);

/// Makes the source's vocabulary fresh (gathered less than 900 seconds ago); an empty gathering
/// keeps the old entry.
QCoro::Task<void> refreshVocabulary(Source source);
QCoro::Task<QStringList> sourceNames(Source source);
/// The candidates the dictionary accepts.
[[nodiscard]] QSet<QString> acceptedWords(const QSet<QString> &candidates);
/// The lower-cased words of names without digits, of 3 or more characters, with their 3-or-more
/// character pieces between ".", "_" and "-".
[[nodiscard]] QSet<QString> vocabularyWords(const QStringList &names);

/// The cached words of a source; none before its first gathering.
[[nodiscard]] std::optional<QSet<QString>> cachedWords(Source source);
/// Tests only: forgets every cached vocabulary and name source.
void resetForTests();

} // namespace TolerantSearch

/*
 * Maps each category to its raw name and its folder name, and text back to a category. The two
 * switches are the only tables; the name lists and the lookups walk all(). A new category
 * therefore needs an entry in all() and in both switches: left out of all(), it would have names
 * but no lookup would find it.
 */
#include "organizer/MemoryCategory.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace MemoryCategories {

const QList<MemoryCategory> &all()
{
    static const QList<MemoryCategory> categories { MemoryCategory::project, MemoryCategory::person,
        MemoryCategory::company, MemoryCategory::decision, MemoryCategory::task, MemoryCategory::meeting,
        MemoryCategory::idea, MemoryCategory::reference, MemoryCategory::preference, MemoryCategory::event };
    return categories;
}

QString rawName(MemoryCategory category)
{
    switch (category) {
    case MemoryCategory::project:
        return u"project"_s;
    case MemoryCategory::person:
        return u"person"_s;
    case MemoryCategory::company:
        return u"company"_s;
    case MemoryCategory::decision:
        return u"decision"_s;
    case MemoryCategory::task:
        return u"task"_s;
    case MemoryCategory::meeting:
        return u"meeting"_s;
    case MemoryCategory::idea:
        return u"idea"_s;
    case MemoryCategory::reference:
        return u"reference"_s;
    case MemoryCategory::preference:
        return u"preference"_s;
    case MemoryCategory::event:
        return u"event"_s;
    }
    // Reached only by a value that is none of the enumerators, which gets an empty name.
    return {};
}

QString folderName(MemoryCategory category)
{
    switch (category) {
    case MemoryCategory::project:
        return u"Projects"_s;
    case MemoryCategory::person:
        return u"People"_s;
    case MemoryCategory::company:
        return u"Companies"_s;
    case MemoryCategory::decision:
        return u"Decisions"_s;
    case MemoryCategory::task:
        return u"Tasks"_s;
    case MemoryCategory::meeting:
        return u"Meetings"_s;
    case MemoryCategory::idea:
        return u"Ideas"_s;
    case MemoryCategory::reference:
        return u"References"_s;
    case MemoryCategory::preference:
        return u"Preferences"_s;
    case MemoryCategory::event:
        return u"Events"_s;
    }
    return {};
}

std::optional<MemoryCategory> fromRawName(const QString &name)
{
    // The comparison is case-sensitive, so "Project" finds nothing here; parse() lower-cases its
    // text before it asks.
    for (MemoryCategory category : all()) {
        if (rawName(category) == name)
            return category;
    }
    return std::nullopt;
}

const QStringList &rawNames()
{
    // Filled from all() on the first call and kept, which is why a reference can be returned here
    // while folderNames() builds a new list for each call.
    static const QStringList names = [] {
        QStringList list;
        for (MemoryCategory category : all())
            list.append(rawName(category));
        return list;
    }();
    return names;
}

QStringList folderNames()
{
    QStringList names;
    for (MemoryCategory category : all())
        names.append(folderName(category));
    return names;
}

std::optional<MemoryCategory> parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString lowered = text->trimmed().toLower();
    if (lowered.isEmpty())
        return std::nullopt;
    if (const auto exact = fromRawName(lowered))
        return exact;
    // Only the one letter is cut: "tasks" becomes "task" and matches, while "companies" becomes
    // "companie", matches nothing and goes on to the folder names below.
    if (lowered.endsWith(u's')) {
        if (const auto singular = fromRawName(lowered.chopped(1)))
            return singular;
    }
    for (MemoryCategory category : all()) {
        if (folderName(category).toLower() == lowered)
            return category;
    }
    return std::nullopt;
}

} // namespace MemoryCategories

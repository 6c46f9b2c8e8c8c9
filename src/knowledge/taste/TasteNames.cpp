/*
 * Translates the taste enums to the names used in stored JSON and back, and says which values
 * belong to which dimension. Each enum has one name list whose positions stand for the enum's
 * numeric values, so both directions share a single table. The order of a list must therefore
 * follow the enum's declaration. Changing a name makes files that hold the old one unreadable,
 * because the JSON readers refuse unknown names.
 */
#include "knowledge/taste/IntelligenceTasteLogic.h"

using namespace Qt::StringLiterals;

namespace {

// The position found is cast straight to the enum: "shorter" is at index 2 of the kind names and
// becomes Kind::shorter. The comparison is exact and case-sensitive, so "Shorter" gives nullopt.
template <typename E>
std::optional<E> tasteFromNames(const QStringList &names, const QString &raw)
{
    const qsizetype index = names.indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return E(index);
}

// Built once on the first call and then handed out by reference. A new Kind needs its name at the
// same position here, otherwise later names shift to the wrong enumerator.
const QStringList &tasteKindNames()
{
    static const QStringList names { u"simpler"_s, u"moreTechnical"_s, u"shorter"_s, u"longer"_s, u"explainBasics"_s,
        u"skipBasics"_s, u"adoptedTerm"_s };
    return names;
}
const QStringList &tasteSourceNames()
{
    static const QStringList names { u"button"_s, u"phrase"_s, u"vocabulary"_s };
    return names;
}
const QStringList &tasteDimensionNames()
{
    static const QStringList names { u"tone"_s, u"length"_s, u"vocabulary"_s, u"basics"_s, u"bullets"_s, u"steps"_s,
        u"examples"_s, u"code_first"_s, u"analogies"_s, u"familiarity"_s };
    return names;
}
// One list serves the values of all dimensions, so a name alone does not show whether it suits a
// given dimension; allowedValues answers that.
const QStringList &tasteValueNames()
{
    static const QStringList names { u"casual"_s, u"neutral"_s, u"formal"_s, u"short"_s, u"medium"_s, u"long"_s,
        u"plain"_s, u"everyday"_s, u"technical"_s, u"explain"_s, u"skip"_s, u"prefer"_s, u"avoid"_s, u"fluent"_s,
        u"new"_s };
    return names;
}
const QStringList &tasteEvidenceNames()
{
    static const QStringList names { u"explicit_statement"_s, u"explicit_feedback"_s, u"observation"_s };
    return names;
}
const QStringList &tasteScopeNames()
{
    static const QStringList names { u"global"_s, u"conversation"_s, u"artifact"_s, u"topic"_s };
    return names;
}
const QStringList &tasteRunnerNames()
{
    static const QStringList names { u"on-device"_s, u"hosted"_s };
    return names;
}

} // namespace

namespace TasteFeedbackLogic {

// at() needs an index inside the list, so an enumerator without a name breaks the call instead of
// yielding an empty string. The other name functions rely on the same rule.
QString kindName(Kind kind)
{
    return tasteKindNames().at(int(kind));
}
std::optional<Kind> kindFromName(const QString &raw)
{
    return tasteFromNames<Kind>(tasteKindNames(), raw);
}
QString sourceName(Source source)
{
    return tasteSourceNames().at(int(source));
}
std::optional<Source> sourceFromName(const QString &raw)
{
    return tasteFromNames<Source>(tasteSourceNames(), raw);
}

} // namespace TasteFeedbackLogic

namespace IntelligenceTasteLogic {

QString dimensionName(Dimension dimension)
{
    return tasteDimensionNames().at(int(dimension));
}
std::optional<Dimension> dimensionFromName(const QString &raw)
{
    return tasteFromNames<Dimension>(tasteDimensionNames(), raw);
}
QString valueName(Value value)
{
    return tasteValueNames().at(int(value));
}
std::optional<Value> valueFromName(const QString &raw)
{
    return tasteFromNames<Value>(tasteValueNames(), raw);
}
QString evidenceTypeName(EvidenceType type)
{
    return tasteEvidenceNames().at(int(type));
}
std::optional<EvidenceType> evidenceTypeFromName(const QString &raw)
{
    return tasteFromNames<EvidenceType>(tasteEvidenceNames(), raw);
}
QString scopeName(Scope scope)
{
    return tasteScopeNames().at(int(scope));
}
std::optional<Scope> scopeFromName(const QString &raw)
{
    return tasteFromNames<Scope>(tasteScopeNames(), raw);
}
QString runnerName(Runner runner)
{
    return tasteRunnerNames().at(int(runner));
}
std::optional<Runner> runnerFromName(const QString &raw)
{
    return tasteFromNames<Runner>(tasteRunnerNames(), raw);
}

// The legacy migration uses this to drop pins whose value belongs to another dimension.
QList<Value> allowedValues(Dimension dimension)
{
    switch (dimension) {
    case Dimension::tone:
        return { Value::casual, Value::neutral, Value::formal };
    case Dimension::length:
        return { Value::short_, Value::medium, Value::long_ };
    case Dimension::vocabulary:
        return { Value::plain, Value::everyday, Value::technical };
    case Dimension::basics:
        return { Value::explain, Value::skip };
    case Dimension::familiarity:
        return { Value::fluent, Value::new_ };
    // These five are yes-or-no habits and share the pair after the switch. Listing them instead of
    // using a default lets compilers warn when a new dimension is not handled.
    case Dimension::bullets:
    case Dimension::steps:
    case Dimension::examples:
    case Dimension::codeFirst:
    case Dimension::analogies:
        break;
    }
    return { Value::prefer, Value::avoid };
}

} // namespace IntelligenceTasteLogic

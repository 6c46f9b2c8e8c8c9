// The made-up memory sentences the memory benchmarks share.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace MemoryBenchText {

// Builds repeatable filler text: sentence() walks the fixed 22-word list below by index, so the
// same arguments give the same string in every program that uses it.
inline const QStringList &words()
{
    static const QStringList list { QStringLiteral("kafka"), QStringLiteral("atlas"), QStringLiteral("deploys"),
        QStringLiteral("review"), QStringLiteral("quarterly"), QStringLiteral("berlin"), QStringLiteral("figma"),
        QStringLiteral("design"), QStringLiteral("python"), QStringLiteral("roadmap"), QStringLiteral("pricing"),
        QStringLiteral("hiring"), QStringLiteral("budget"), QStringLiteral("launch"), QStringLiteral("customer"),
        QStringLiteral("support"), QStringLiteral("latency"), QStringLiteral("mobile"), QStringLiteral("android"),
        QStringLiteral("postgres"), QStringLiteral("coffee"), QStringLiteral("running") };
    return list;
}

/// `opening` followed by `count` numbered words picked from the seed.
inline QString sentence(const QString &opening, int seed, int count)
{
    QStringList picked;
    // Step 13 shares no factor with 22, so 22 picks in a row are all different words. Seed 1 gives
    // index 7, "design1", then 20, "coffee2". The seed must not be negative, or the index would be
    // too.
    for (int i = 0; i < count; ++i)
        picked.append(words()[(seed * 7 + i * 13) % words().size()] + QString::number((seed + i) % 97));
    return opening + picked.join(QLatin1Char(' '));
}

} // namespace MemoryBenchText

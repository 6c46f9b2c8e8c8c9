// Where a process's resident memory sits, from /proc/self/smaps: resident KiB per mapped file
// (libraries, fonts, databases), the heap, thread stacks and the other anonymous mappings, and of
// each the private dirty part (written pages: relocations, data, heap) that no other process shares
// and the system cannot drop, so that a reading can name what a start brought in.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace ResidentMap {

struct Totals {
    /// Resident KiB per mapping name: a file's name, "[heap]", "[stack]", or "anonymous".
    std::map<QByteArray, qint64> byName;
    /// Private dirty KiB per mapping name.
    std::map<QByteArray, qint64> dirtyByName;
    qint64 fileBacked = 0;
    qint64 anonymous = 0;
    int threads = 0;
};

inline Totals read()
{
    Totals totals;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return totals;
    QByteArray name;
    bool isFile = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's header: "start-end perms offset dev inode [path]"; its fields follow as "Key: N kB".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (!fields.first().endsWith(':')) {
            const QByteArray path = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray();
            isFile = path.startsWith('/');
            name = path.isEmpty() ? QByteArray("anonymous")
                : isFile          ? QFileInfo(QString::fromLocal8Bit(path)).fileName().toLocal8Bit()
                                  : path;
            continue;
        }
        if (fields.size() < 2)
            continue;
        if (fields.first() == "Private_Dirty:") {
            totals.dirtyByName[name] += fields.at(1).toLongLong();
            continue;
        }
        if (fields.first() != "Rss:")
            continue;
        const qint64 kib = fields.at(1).toLongLong();
        totals.byName[name] += kib;
        (isFile ? totals.fileBacked : totals.anonymous) += kib;
    }
    totals.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return totals;
}

/// Prints the `count` largest mappings by resident size, with the file-backed and anonymous totals.
inline void print(const Totals &totals, size_t count)
{
    std::vector<std::pair<qint64, QByteArray>> largest;
    for (const auto &[name, kib] : totals.byName)
        largest.emplace_back(kib, name);
    std::sort(largest.begin(), largest.end(), std::greater<>());
    std::printf("  resident: %.1f MiB in mapped files, %.1f MiB anonymous (heap, stacks, buffers); %d threads\n",
        double(totals.fileBacked) / 1024.0, double(totals.anonymous) / 1024.0, totals.threads);
    std::printf("    resident  private dirty\n");
    for (size_t i = 0; i < std::min(count, largest.size()); ++i) {
        const auto dirty = totals.dirtyByName.find(largest[i].second);
        std::printf("    %7.1f MiB  %7.1f MiB  %s\n", double(largest[i].first) / 1024.0,
            double(dirty == totals.dirtyByName.end() ? 0 : dirty->second) / 1024.0, largest[i].second.constData());
    }
    std::fflush(stdout);
}

} // namespace ResidentMap

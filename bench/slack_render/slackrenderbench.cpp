// Rendering a channel read for the model: a 200-message history reply (40 people mentioned,
// links, channel references, entities, three days, thread marks) through referencedUserIDs,
// messagesText and plainText with a filled name map, against the baseline of parsing the same
// reply and joining the raw texts with "\n". Prints p50 and p95 per call and the ratio.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "integrations/slack/SlackClient.h"
#include "integrations/slack/SlackToolLogic.h"

using namespace Qt::StringLiterals;

namespace {

// peopleCount bounds every ID that historyReply produces and every entry that names() fills in;
// the two have to agree for each mention to find a name.
constexpr int messageCount = 200;
constexpr int peopleCount = 40;

// Pads the number to eight digits, so 7 becomes U00000007.
QString userID(int i)
{
    return u"U%1"_s.arg(i, 8, 10, QChar(u'0'));
}

QByteArray historyReply()
{
    QJsonArray messages;
    const qint64 start = 1721700000; // three days from here, newest first below
    // Counts down so that the newest message comes first. The spacing is 259,200 / 200 = 1,296
    // seconds, which puts the last index, 199, at 257,904 seconds after the start.
    for (int i = messageCount - 1; i >= 0; --i) {
        const qint64 ts = start + qint64(i) * (3 * 86400 / messageCount);
        // Each arg() call fills the lowest remaining marker wherever it occurs, so the index goes
        // into both links. For i = 9 the mentions are U00000009, with a label, and U00000023,
        // without one, as 63 % 40 = 23. Since 7 and 40 share no factor, the second mention also
        // goes through all 40 people.
        QString text = u"Hey <@%1|x>, see <https://docs.example.com/p/%2|the doc> and <#C0421ABCD|eng> &amp; "
                       "<https://ci.example.com/b/%2> &lt;done&gt; <@%3>"_s.arg(userID(i % peopleCount))
                           .arg(i)
                           .arg(userID((i * 7) % peopleCount));
        // The index is the fractional part, which keeps every ts distinct: message 5 gets
        // 1721706480.000005.
        QJsonObject message { { u"ts"_s, u"%1.%2"_s.arg(ts).arg(i, 6, 10, QChar(u'0')) },
            { u"user"_s, userID((i * 3) % peopleCount) }, { u"text"_s, text } };
        // Marks 20 of the 200 messages as having replies.
        if (i % 10 == 0)
            message.insert(u"reply_count"_s, 3);
        // Gives 29 messages a thread_ts one minute before their own ts, so the two values differ.
        // Messages 0, 70 and 140 carry both marks.
        if (i % 7 == 0)
            message.insert(u"thread_ts"_s, u"%1.000000"_s.arg(ts - 60));
        messages.append(message);
    }
    return QJsonDocument(QJsonObject { { u"ok"_s, true }, { u"messages"_s, messages } }).toJson(QJsonDocument::Compact);
}

QHash<QString, QString> names()
{
    QHash<QString, QString> map;
    for (int i = 0; i < peopleCount; ++i)
        map.insert(userID(i), u"Person %1"_s.arg(i));
    return map;
}

// Parsing the reply is part of the cost, as it is in the baseline, so the ratio compares two
// complete paths from bytes to text.
QString render(const QByteArray &reply, const QHash<QString, QString> &map)
{
    QList<QJsonObject> messages;
    for (const QJsonValue &value : QJsonDocument::fromJson(reply).object().value(u"messages"_s).toArray())
        messages.append(value.toObject());
    // The set is not used to build the map, which arrives already filled. DoNotOptimize keeps this
    // step in the measured time.
    const QSet<QString> ids = SlackClient::referencedUserIDs(messages);
    benchmark::DoNotOptimize(ids);
    return SlackToolLogic::messagesText(messages, map, true, QTimeZone::utc());
}

QString baseline(const QByteArray &reply)
{
    QStringList texts;
    for (const QJsonValue &value : QJsonDocument::fromJson(reply).object().value(u"messages"_s).toArray())
        texts.append(value.toObject().value(u"text"_s).toString());
    return texts.join(u'\n');
}

// The reply and the name map are made before the loop, so neither is part of the timing.
void renderHistory(benchmark::State &state)
{
    const QByteArray reply = historyReply();
    const auto map = names();
    for (auto _ : state)
        benchmark::DoNotOptimize(render(reply, map));
}
BENCHMARK(renderHistory)->Unit(benchmark::kMillisecond);

void baselineHistory(benchmark::State &state)
{
    const QByteArray reply = historyReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(reply));
}
BENCHMARK(baselineHistory)->Unit(benchmark::kMillisecond);

/// p50 and p95 in milliseconds over `runs` calls.
template <typename Call> std::pair<double, double> percentiles(int runs, Call call)
{
    std::vector<double> times;
    // Reserved up front so that the list does not reallocate between timed calls.
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The returned string is destroyed at the end of this statement, before the clock is read,
        // so freeing it counts as part of the call.
        benchmark::DoNotOptimize(call());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For 300 runs these are indexes 150 and 285 of the sorted times. There must be at least one
    // run, or both would read past the end.
    return { times[size_t(runs / 2)], times[size_t(runs * 95 / 100)] };
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QByteArray reply = historyReply();
    const auto map = names();
    // A separate measurement from the library's own, because its default report gives a mean time
    // rather than percentiles. Both sides use the same reply bytes.
    const auto rendered = percentiles(300, [&] { return render(reply, map); });
    const auto raw = percentiles(300, [&] { return baseline(reply); });
    std::printf("\nSlack history of %d messages, per call over 300 calls:\n", messageCount);
    std::printf(
        "  rendered (ids, names, markup, day headings): p50 %.3f ms, p95 %.3f ms\n", rendered.first, rendered.second);
    std::printf("  baseline (parse and join raw texts):        p50 %.3f ms, p95 %.3f ms\n", raw.first, raw.second);
    // Divides one percentile by the other; it is not a percentile of call-by-call ratios.
    std::printf("  ratio p50: %.2f, p95: %.2f\n", rendered.first / raw.first, rendered.second / raw.second);
    return 0;
}

// Per keystroke of a scripted search over 500 repositories (five pages from a local fake GitHub
// API): the release sheet's repository screen (ranking, the address check, 8 rows' titles and
// details with relative times, the footer) against the ranking alone on the same list.
#include "readiness/ReadinessFixture.h"
#include "readiness/ui/ReleaseReadinessView.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QJsonObject repoObject(int i)
{
    static const QStringList languages { u"C++"_s, u"Rust"_s, u"Go"_s, u"TypeScript"_s, u"Python"_s };
    return { { u"name"_s, QString(u"service-"_s + QString::number(i)) },
        { u"owner"_s, QJsonObject { { u"login"_s, i % 4 == 0 ? u"acme"_s : u"platform-team"_s } } },
        { u"html_url"_s, QString(u"https://github.com/acme/service-"_s + QString::number(i)) }, { u"default_branch"_s, u"main"_s },
        { u"language"_s, languages.at(i % languages.size()) }, { u"private"_s, bool(i % 3 == 0) }, { u"archived"_s, bool(i % 17 == 0) },
        { u"pushed_at"_s, QDateTime::currentDateTimeUtc().addSecs(-137LL * i).toString(Qt::ISODate) } };
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a display is given: nothing is drawn.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ReadinessFixture::GitHubSide github;
    const QString failure = github.start();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    github.reset();
    // Five pages of 100, linked as GitHub links them.
    github.server.on("GET", u"/user/repos"_s).reply([&github](const RecordedRequest &request) {
        const int page = std::max(1, request.query.queryItemValue(u"page"_s).toInt());
        QJsonArray repos;
        for (int i = (page - 1) * 100; i < page * 100; ++i)
            repos.append(repoObject(i));
        FakeHttpResponse response = FakeHttpResponse::json(repos);
        if (page < 5)
            response.headers.append({ "Link",
                (u"<"_s + github.server.baseUrl().toString() + u"/user/repos?per_page=100&page="_s + QString::number(page + 1)
                    + u">; rel=\"next\""_s).toUtf8() });
        return response;
    });
    ReleaseReadinessModel model;
    model.loadRepositories(true);
    if (!QTest::qWaitFor([&] { return !model.loadingRepos(); }, 20000) || model.repos().size() != 500) {
        std::fprintf(stderr, "the repositories did not load (%lld)\n", qlonglong(model.repos().size()));
        return 1;
    }
    ReleaseReadinessView view;
    view.setModel(&model);

    const QStringList script { u"s"_s, u"se"_s, u"ser"_s, u"serv"_s, u"service-4"_s, u"service-42"_s, u"acme"_s, u"acme/"_s,
        u"acme/service-1"_s, u"plat"_s, u"platform-team/service-3"_s, u"zz"_s, u"https://github.com/acme/api/pull/42"_s,
        u""_s };
    std::vector<double> sheetMs;
    std::vector<double> rankMs;
    qsizetype sink = 0;
    for (int round = 0; round < 20; ++round) {
        for (const QString &query : script) {
            model.setRepoQuery(query);
            QElapsedTimer timer;
            timer.start();
            sink += GitHubRepoLogic::rank(model.repos(), query).size();
            rankMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            sink += view.repositoryScreen().size();
            sheetMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < sheetMs.size(); ++i)
        ratios.push_back(rankMs[i] > 0 ? sheetMs[i] / rankMs[i] : 0);
    double load[3] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("%zu keystrokes over 500 repositories (checksum %lld)\n", sheetMs.size(), qlonglong(sink));
    std::printf("  rank alone          median %.3f ms  p95 %.3f ms\n", percentile(rankMs, 0.5), percentile(rankMs, 0.95));
    std::printf("  repository screen   median %.3f ms  p95 %.3f ms (target <= 2 ms)\n", percentile(sheetMs, 0.5),
        percentile(sheetMs, 0.95));
    std::printf("  median ratio %.2f (target <= 1.5)\n", percentile(ratios, 0.5));
    std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}

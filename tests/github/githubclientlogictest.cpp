// Rate-limit reset times and Link header reading.
#include "integrations/github/GitHubClientLogic.h"
#include "integrations/github/GitHubError.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GitHubClientLogic::Outcome;

namespace {

std::optional<QString> githubOptionalText(const QString &text)
{
    if (text == u"-")
        return std::nullopt;
    return text;
}

} // namespace

class GitHubClientLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rateLimitResets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("remaining"); // "-": absent
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<QString>("reset"); // seconds relative to now, or a word
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("resetIn"); // seconds from now; -1: no reset time

        const int limited = int(Outcome::Kind::rateLimited);
        QTest::newRow("reset 120 s ahead") << 403 << u"0"_s << u"-"_s << u"+120"_s << limited << 120;
        QTest::newRow("reset two hours ahead") << 403 << u"0"_s << u"-"_s << u"+7200"_s << limited << 3600;
        QTest::newRow("reset passed") << 403 << u"000"_s << u"-"_s << u"+-30"_s << limited << -1;
        QTest::newRow("retry-after with spaces") << 429 << u"-"_s << u" 30 "_s << u"-"_s << limited << 30;
        QTest::newRow("retry-after capped") << 429 << u"-"_s << u"7200"_s << u"-"_s << limited << 3600;
        QTest::newRow("retry-after 0") << 429 << u"-"_s << u"0"_s << u"-"_s << limited << 0;
        QTest::newRow("retry-after huge") << 429 << u"-"_s << u"1e400"_s << u"-"_s << limited << 3600;
        QTest::newRow("negative retry-after falls back to reset")
            << 429 << u"-"_s << u"-5"_s << u"+60"_s << limited << 60;
        QTest::newRow("negative retry-after alone") << 429 << u"-"_s << u"-5"_s << u"-"_s << limited << -1;
        QTest::newRow("word retry-after, remaining 0") << 403 << u"+0"_s << u"soon"_s << u"-"_s << limited << -1;
        QTest::newRow("word retry-after alone")
            << 403 << u"-"_s << u"soon"_s << u"-"_s << int(Outcome::Kind::forbidden) << -1;
        QTest::newRow("remaining 5") << 403 << u"5"_s << u"-"_s << u"-"_s << int(Outcome::Kind::forbidden) << -1;
        QTest::newRow("remaining not a number")
            << 403 << u"0x0"_s << u"-"_s << u"-"_s << int(Outcome::Kind::forbidden) << -1;
        QTest::newRow("remaining overflowing")
            << 403 << u"99999999999999999999"_s << u"-"_s << u"-"_s << int(Outcome::Kind::forbidden) << -1;
        QTest::newRow("429 without signs") << 429 << u"-"_s << u"-"_s << u"-"_s << int(Outcome::Kind::other) << -1;
        QTest::newRow("401 with the limit spent")
            << 401 << u"0"_s << u"5"_s << u"-"_s << int(Outcome::Kind::badToken) << -1;
        QTest::newRow("204") << 204 << u"-"_s << u"-"_s << u"-"_s << int(Outcome::Kind::success) << -1;
        QTest::newRow("300") << 300 << u"-"_s << u"-"_s << u"-"_s << int(Outcome::Kind::other) << -1;
        QTest::newRow("304") << 304 << u"-"_s << u"-"_s << u"-"_s << int(Outcome::Kind::notModified) << -1;
        QTest::newRow("422") << 422 << u"-"_s << u"-"_s << u"-"_s << int(Outcome::Kind::validation) << -1;
    }
    void rateLimitResets()
    {
        QFETCH(int, status);
        QFETCH(QString, remaining);
        QFETCH(QString, retryAfter);
        QFETCH(QString, reset);
        QFETCH(int, kind);
        QFETCH(int, resetIn);

        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        std::optional<QString> resetText = githubOptionalText(reset);
        if (resetText && resetText->startsWith(u'+'))
            resetText = QString::number(now.toSecsSinceEpoch() + resetText->mid(1).toLongLong());
        const Outcome got = GitHubClientLogic::outcome(
            status, githubOptionalText(remaining), githubOptionalText(retryAfter), resetText, now);
        QCOMPARE(int(got.kind), kind);
        if (resetIn < 0)
            QVERIFY(!got.resetAt);
        else {
            QVERIFY(got.resetAt);
            QCOMPARE(now.secsTo(*got.resetAt), qint64(resetIn));
        }
    }

    void minutesAreRoundedUpAndNeverFewerThanOne_data()
    {
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 s") << 30 << u"about 1 minute."_s;
        QTest::newRow("61 s") << 61 << u"about 2 minutes."_s;
        QTest::newRow("120 s") << 120 << u"about 2 minutes."_s;
        QTest::newRow("passed") << -300 << u"about 1 minute."_s;
    }
    void minutesAreRoundedUpAndNeverFewerThanOne()
    {
        QFETCH(int, secondsAhead);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QString text = GitHubError::rateLimited(now.addSecs(secondsAhead)).description(now);
        QCOMPARE(text, u"GitHub is rate-limiting this token. Try again in "_s + expected);
    }

    void linkHeaders_data()
    {
        QTest::addColumn<QString>("header"); // "-": absent
        QTest::addColumn<QString>("next"); // "": none
        QTest::addColumn<QString>("last");

        QTest::newRow("next and last")
            << u"<https://api.test/x?page=2>; rel=\"next\", <https://api.test/x?page=9>; rel=\"last\""_s
            << u"https://api.test/x?page=2"_s << u"https://api.test/x?page=9"_s;
        QTest::newRow("comma inside brackets")
            << u"<https://api.test/x?a=1,2>; rel=next"_s << u"https://api.test/x?a=1,2"_s << QString();
        QTest::newRow("capitals and single quotes")
            << u"<https://api.test/2>; REL='NEXT'"_s << u"https://api.test/2"_s << QString();
        QTest::newRow("empty brackets skipped") << u"<>; rel=next"_s << QString() << QString();
        QTest::newRow("no brackets skipped") << u"https://api.test/2; rel=next"_s << QString() << QString();
        QTest::newRow("the later next wins") << u"<https://api.test/2>; rel=next, <https://api.test/3>; rel=next"_s
                                             << u"https://api.test/3"_s << QString();
        QTest::newRow("one relation of two words")
            << u"<https://api.test/2>; rel=\"next last\""_s << QString() << QString();
        QTest::newRow("absent") << u"-"_s << QString() << QString();
        QTest::newRow("blank") << u"  "_s << QString() << QString();
        QTest::newRow("next not a URL") << u"<not a url>; rel=next"_s << QString() << QString();
    }
    void linkHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, next);
        QFETCH(QString, last);
        const auto text = githubOptionalText(header);
        const auto nextURL = GitHubClientLogic::nextPageURL(text);
        QCOMPARE(nextURL ? nextURL->toString() : QString(), next);
        QCOMPARE(GitHubClientLogic::linkRelations(text).value(u"last"_s), last);
    }

    void featureBranches_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("expected");
        QTest::newRow("feature/x") << u"feature/x"_s << true;
        QTest::newRow("main with spaces") << u"  main \n"_s << false;
        QTest::newRow("HEAD") << u"HEAD"_s << false;
        QTest::newRow("head") << u"head"_s << true;
        QTest::newRow("empty") << QString() << false;
    }
    void featureBranches()
    {
        QFETCH(QString, branch);
        QFETCH(bool, expected);
        QCOMPARE(GitHubClientLogic::isFeatureBranch(branch, u"main"_s), expected);
    }
};

QTEST_GUILESS_MAIN(GitHubClientLogicTest)
#include "githubclientlogictest.moc"

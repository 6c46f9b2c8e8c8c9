#include "base/Endpoints.h"

#include "BuildConfig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class EndpointsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsAreSecureOrigins()
    {
        const Endpoints e = Endpoints::defaults();
        QCOMPARE(e.backend, QUrl(QString::fromUtf8(BuildConfig::backendUrl)));
        QCOMPARE(e.anthropic, QUrl(u"https://api.anthropic.com"_s));
        QCOMPARE(e.modelHub, QUrl(u"https://huggingface.co"_s));
        const QList<QUrl> services{e.anthropic, e.openAI, e.gemini, e.deepseek, e.perplexity, e.openRouter,
                                   e.githubAPI, e.githubWeb, e.googleAccounts, e.googleOAuth, e.googleCalendar,
                                   e.gmail, e.linear, e.slack, e.notion, e.granola, e.modelHub};
        for (const QUrl &url : services) {
            QVERIFY2(url.isValid() && url.scheme() == u"https" && !url.host().isEmpty(), qPrintable(url.toString()));
            QVERIFY(!url.hasQuery());
        }
        QVERIFY(e.slack.path().endsWith(u'/'));
        QVERIFY(e.notion.path().endsWith(u"/v1/"));
        QCOMPARE(e.granola.path(), u"/mcp"_s);
    }

    void scopedOverridesRestore()
    {
        const QUrl fake(u"http://127.0.0.1:4567"_s);
        const QUrl original = Endpoints::shared().anthropic;
        {
            Endpoints::ScopedOverride one(&Endpoints::anthropic, fake);
            QCOMPARE(Endpoints::shared().anthropic, fake);
            QCOMPARE(Endpoints::shared().openAI, Endpoints::defaults().openAI);
            {
                Endpoints all = Endpoints::shared();
                all.openAI = fake;
                Endpoints::ScopedOverride nested(all);
                QCOMPARE(Endpoints::shared().openAI, fake);
                QCOMPARE(Endpoints::shared().anthropic, fake);
            }
            QCOMPARE(Endpoints::shared().openAI, Endpoints::defaults().openAI);
        }
        QCOMPARE(Endpoints::shared().anthropic, original);
    }

    void overrideFileReplacesOnlyWhatItNames()
    {
        const Endpoints before = Endpoints::shared();
        qunsetenv(Endpoints::overrideFileVariable);
        QVERIFY(Endpoints::applyOverrideFile().isEmpty());
        QCOMPARE(Endpoints::shared().anthropic, before.anthropic);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"endpoints.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A bad scheme, a bare word and an unknown key are passed over.
        file.write("{\"anthropic\": \"http://127.0.0.1:4567\", \"openAI\": \"file:///etc/passwd\", "
                   "\"gemini\": \"nowhere\", \"nothing\": \"http://127.0.0.1:1\"}");
        file.close();
        qputenv(Endpoints::overrideFileVariable, path.toLocal8Bit());
        const QStringList applied = Endpoints::applyOverrideFile();
        qunsetenv(Endpoints::overrideFileVariable);
        QCOMPARE(applied, QStringList { u"anthropic"_s });
        QCOMPARE(Endpoints::shared().anthropic, QUrl(u"http://127.0.0.1:4567"_s));
        QCOMPARE(Endpoints::shared().openAI, before.openAI);
        QCOMPARE(Endpoints::shared().gemini, before.gemini);

        qputenv(Endpoints::overrideFileVariable, dir.filePath(u"missing.json"_s).toLocal8Bit());
        QVERIFY(Endpoints::applyOverrideFile().isEmpty());
        qunsetenv(Endpoints::overrideFileVariable);
        Endpoints::setShared(before);
    }

    void appendsPaths_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("origin") << QUrl(u"https://api.anthropic.com"_s) << u"/v1/messages"_s
                                << QUrl(u"https://api.anthropic.com/v1/messages"_s);
        QTest::newRow("base with slash") << QUrl(u"https://slack.com/api/"_s) << u"auth.test"_s
                                         << QUrl(u"https://slack.com/api/auth.test"_s);
        QTest::newRow("fake server prefix") << QUrl(u"http://127.0.0.1:9000/fake/"_s) << u"/chat/completions"_s
                                            << QUrl(u"http://127.0.0.1:9000/fake/chat/completions"_s);
        QTest::newRow("encoded id kept") << QUrl(u"https://www.googleapis.com"_s) << u"calendar/v3/events/a%2Fb"_s
                                         << QUrl(u"https://www.googleapis.com/calendar/v3/events/a%2Fb"_s);
        QTest::newRow("query dropped") << QUrl(u"https://x.test/base?k=1"_s) << u"p"_s << QUrl(u"https://x.test/base/p"_s);
    }
    void appendsPaths()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, path);
        QFETCH(QUrl, expected);
        QCOMPARE(Endpoints::appending(base, path), expected);
    }
};

QTEST_GUILESS_MAIN(EndpointsTest)
#include "endpointstest.moc"

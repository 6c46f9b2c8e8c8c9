// The status question test and the block it brings into the system prompt.
#include "models/ProjectStatusPrompt.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ProjectStatusPromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesStatusQuestions_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("status");
        QTest::newRow("capitals") << u"ANY UPDATES on the launch?"_s << true;
        QTest::newRow("apostrophe form") << u"How's it going with the billing rewrite"_s << true;
        QTest::newRow("mid-sentence") << u"can you catch me up before standup"_s << true;
        QTest::newRow("plain request") << u"Summarise this document for me"_s << false;
    }

    void recognisesStatusQuestions()
    {
        QFETCH(QString, request);
        QFETCH(bool, status);
        QCOMPARE(isProjectStatusQuestion(request), status);
    }

    void blockFollowsTheSources()
    {
        QCOMPARE(projectStatusPromptSupplement(true, 0), std::nullopt);

        const QString withCommits = projectStatusPromptSupplement(true, 2).value();
        const QStringList lines = withCommits.split(u'\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(1).startsWith(u"- Landed: "_s));

        const QString without = projectStatusPromptSupplement(false, 2).value();
        QCOMPARE(without.split(u'\n').size(), 4);
        QVERIFY(!without.contains(u"- Landed:"_s));
        QVERIFY(without.startsWith(u"This is a project status question. Answer it as what is true now, newest first, in three groups"_s));
        QVERIFY(without.split(u'\n').at(1).startsWith(u"- In flight: "_s));
    }
};

QTEST_GUILESS_MAIN(ProjectStatusPromptTest)
#include "projectstatusprompttest.moc"

#include "context/screen/ContextBlocks.h"
#include "base/text/TokenEstimate.h"
#include "context/screen/ScreenQuestion.h"

#include <QtTest/QTest>

namespace {

CapturedContext screen(QString text, CapturedContext::Source source = CapturedContext::Source::screenOCR)
{
    CapturedContext context = CapturedContext::empty(u"Editor"_qs);
    context.ocrText = std::move(text);
    context.source = source;
    return context;
}

AttachedDocument document(AttachedDocument::Kind kind, QString filename, QString text)
{
    AttachedDocument d;
    d.kind = kind;
    d.filename = std::move(filename);
    d.text = std::move(text);
    return d;
}

// A text of about the given token estimate (one token per short word), in distinct lines of ten words.
QString linesOfTokens(int tokens)
{
    QStringList lines;
    for (int i = 0; i < tokens / 10; ++i)
        lines.append(QString::number(i) + u" a b c d e f g h i"_qs);
    return lines.join(u'\n');
}

const QString secret = u"sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"_qs;

} // namespace

class ContextBlocksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ScreenQuestion::setServices({}); }

    void condensedDropsRepeatsBlanksAndCapsLines()
    {
        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines.append(i % 50 == 0 ? u"  Footer \t"_qs : u"line "_qs + QString::number(i));
        lines.insert(3, QString());
        const QString condensed = ContextBlocks::condensedScreenText(lines.join(u"\r\n"), 1000, 100000);
        const QStringList kept = condensed.split(u'\n');
        QCOMPARE(kept.size(), 1000);
        QCOMPARE(kept.count(u"Footer"_qs), 1);
        QCOMPARE(kept.first(), u"Footer"_qs);
        QCOMPARE(kept.at(1), u"line 1"_qs);
        QCOMPARE(ContextBlocks::condensedScreenText(u"a"_qs, 10, 0), QString());
    }

    void screenBlockOnlyWhenTheQuestionIsAboutTheScreen()
    {
        const auto context = screen(u"Hello world"_qs);
        const QString with = ContextBlocks::composeUserMessage(u"fix it"_qs, context, {});
        QCOMPARE(with,
            u"The user is working in Editor. The following text is currently visible on their screen:\n\n"
            u"<screen>\nHello world\n</screen>\n\nTheir request:\nfix it"_qs);
        const QString question = u"tell me a story about dragons and knights"_qs;
        QCOMPARE(ContextBlocks::composeUserMessage(question, context, {}), question);
        QCOMPARE(ContextBlocks::composeUserMessage(u"fix it"_qs, screen(u" \n \n"_qs),
                     { document(AttachedDocument::Kind::pasted, u"Pasted from clipboard"_qs, u"x"_qs) }),
            u"Answer the user's question:\nThe user pasted the following content from their clipboard:\n<pasted>\nx\n"
            u"</pasted>\nfix it"_qs);
        QCOMPARE(ContextBlocks::composeUserMessage(u"fix it"_qs, std::nullopt, {}), u"fix it"_qs);
    }

    void oversizedMessageShrinksOnlyTheScreen_data()
    {
        QTest::addColumn<int>("documentTokens");
        QTest::addColumn<qsizetype>("screenBudget");
        // The screen text alone is 9,000 tokens; the document brings the total near 30,000 or past 40,000.
        QTest::newRow("30k total") << 9990 << qsizetype(0);
        QTest::newRow("over 32,744") << 9990 * 3 << qsizetype(1000);
    }
    void oversizedMessageShrinksOnlyTheScreen()
    {
        QFETCH(int, documentTokens);
        QFETCH(qsizetype, screenBudget);
        const QString screenText = linesOfTokens(9000);
        QList<AttachedDocument> documents;
        for (int i = 0; i < documentTokens / 9990; ++i)
            documents.append(document(AttachedDocument::Kind::file, u"f.txt"_qs, linesOfTokens(9990)));
        if (documentTokens == 9990)
            documents.append(document(AttachedDocument::Kind::file, u"g.txt"_qs, linesOfTokens(9990)));
        const QString plain = u"The user is working in Editor. "_qs
            + ContextBlocks::leadLine(CapturedContext::Source::screenOCR) + u"\n\n<screen>\n"_qs
            + ContextBlocks::condensedScreenText(screenText, 1000, 10000) + u"\n</screen>\n"_qs;
        QString documentText;
        for (const auto &d : documents)
            documentText += ContextBlocks::promptBlock(d);
        const QString whole = plain + documentText + u"\nTheir request:\nfix it"_qs;
        const qsizetype total = estimatedTokenCount(whole);
        QVERIFY(total > 24000);
        const qsizetype budget = screenBudget ? screenBudget : 33744 - total;
        const QString message = ContextBlocks::composeUserMessage(u"fix it"_qs, screen(screenText), documents);
        QVERIFY(message.contains(u"\n</screen>\nSome app context was omitted to fit the input budget.\n"_qs));
        const qsizetype start = message.indexOf(u"<screen>\n"_qs) + 9;
        const QString kept = message.mid(start, message.indexOf(u"\n</screen>"_qs) - start);
        QCOMPARE(kept, truncateToTokenBudget(screenText, budget));
        QVERIFY(message.endsWith(QString(documentText + u"\nTheir request:\nfix it"_qs)));
    }

    void documentBlocks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("block");
        QTest::newRow("file")
            << int(AttachedDocument::Kind::file)
            << u"\nThe user has attached a document named \"a.txt\":\n<document>\nkey [REDACTED_ANTHROPIC_KEY]\n</document>"_qs;
        QTest::newRow("pasted")
            << int(AttachedDocument::Kind::pasted)
            << u"\nThe user pasted the following content from their clipboard:\n<pasted>\nkey [REDACTED_ANTHROPIC_KEY]\n</pasted>"_qs;
        QTest::newRow("screen")
            << int(AttachedDocument::Kind::screen)
            << u"\nThe following text is currently visible on the user's screen (a.txt):\n<screen>\nkey [REDACTED_ANTHROPIC_KEY]\n</screen>"_qs;
        QTest::newRow("image") << int(AttachedDocument::Kind::image)
                               << u"\nThe user has attached an image named \"a.txt\" to their message."_qs;
    }
    void documentBlocks()
    {
        QFETCH(int, kind);
        QFETCH(QString, block);
        const auto d = document(AttachedDocument::Kind(kind), u"a.txt"_qs, u"key "_qs + secret);
        const QString made = ContextBlocks::promptBlock(d);
        QCOMPARE(made, block);
    }

    void rereadNotice()
    {
        QCOMPARE(ContextBlocks::rereadNotice(std::nullopt, u"fix it"_qs), std::nullopt);
        QCOMPARE(ContextBlocks::rereadNotice(screen(u"\n\t\n"_qs), u"fix it"_qs), std::nullopt);
        const auto notice
            = ContextBlocks::rereadNotice(screen(u"Page"_qs, CapturedContext::Source::accessibility), u"fix it"_qs);
        QVERIFY(notice);
        QVERIFY(notice->startsWith(u"The user's screen has been re-read for this question. Editor is now showing"_qs));
        QVERIFY(notice->contains(ContextBlocks::leadLine(CapturedContext::Source::accessibility)));
        QVERIFY(notice->endsWith(u"<screen>\nPage\n</screen>"_qs));
    }

    static Project project(const QString &name, const QString &instructions, const QList<ProjectFile> &files = {})
    {
        Project made;
        made.name = name;
        made.instructions = instructions;
        made.files = files;
        return made;
    }

    static ProjectFile file(const QString &filename, const QString &text)
    {
        ProjectFile made;
        made.filename = filename;
        made.text = text;
        return made;
    }

    void projectBlock()
    {
        QCOMPARE(ContextBlocks::projectBlock(std::nullopt), std::nullopt);
        QCOMPARE(ContextBlocks::projectBlock(project(u"P"_qs, u"  \n"_qs)), std::nullopt);
        QCOMPARE(ContextBlocks::projectBlock(project(u"P"_qs, u" Be brief. \n"_qs)),
            u"The user is working inside the \"P\" project.\n\nFollow these project instructions:\nBe brief."_qs);
        const auto withFiles = ContextBlocks::projectBlock(
            project(u"P"_qs, QString(), { file(u"a.md"_qs, u"alpha"_qs), file(u"b.md"_qs, secret) }));
        QVERIFY(withFiles);
        QVERIFY(withFiles->startsWith(u"The user is working inside the \"P\" project.\n\nReference these project files "
                                      u"where relevant:\n<project_files>\n<file name=\"a.md\">\nalpha\n</file>\n\n"
                                      u"<file name=\"b.md\">\n"_qs));
        QVERIFY(!withFiles->contains(secret));
        QVERIFY(withFiles->endsWith(u"</file>\n</project_files>"_qs));
    }
};

QTEST_GUILESS_MAIN(ContextBlocksTest)
#include "contextblockstest.moc"

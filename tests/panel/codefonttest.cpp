// Code in answers shows the characters typed: the monospaced face draws "->", "=>" and "!=" as
// arrows and signs through its contextual alternates, which shaping applies. Inline code (the
// prose document) and code blocks (the code view) are laid out without shaping, so each character
// keeps its own glyph.
#include "AnswerQmlScene.h"

#include "platform/text/AttributedText.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace CodeFontTesting {

/// The glyphs of `text` laid out in `font` as the text views lay it out.
QList<quint32> shapedGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

/// The glyph of each character alone in `font`'s face.
QList<quint32> characterGlyphs(const QString &text, const QFont &font)
{
    return QRawFont::fromFont(font).glyphIndexesForString(text);
}

} // namespace CodeFontTesting

class CodeFontTest : public QObject {
    Q_OBJECT
    AnswerQmlScene m_scene;

    /// The monospaced font, or a skip when this machine's face has no alternates for `text`
    /// (then there is nothing to show).
    static bool faceLigates(const QString &text)
    {
        QFont mono(TextFont::monospaced(13).family());
        mono.setPixelSize(13);
        return CodeFontTesting::shapedGlyphs(text, mono) != CodeFontTesting::characterGlyphs(text, mono);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_scene.prepare()); }
    void init() { m_scene.open(); }
    void cleanup() { m_scene.close(); }

    void inlineCodeKeepsEachCharacter_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("arrow") << u"a -> b"_s;
        QTest::newRow("fat arrow") << u"x => y"_s;
        QTest::newRow("not equal") << u"p != q"_s;
    }

    void inlineCodeKeepsEachCharacter()
    {
        QFETCH(QString, code);
        if (!faceLigates(code))
            QSKIP("the monospaced face here draws these characters one by one anyway");
        AttributedText text(code, TextAttributes { TextFont::monospaced(13), Qt::white, {}, {}, false });
        QTextDocument document;
        text.writeToDocument(&document);
        document.setTextWidth(600);
        (void)document.size(); // lays it out
        QTextBlock block = document.begin();
        QVERIFY(block.isValid() && block.layout()->lineCount() == 1);
        const QFont font = block.begin().fragment().charFormat().font();
        QCOMPARE(font.family(), TextFont::monospaced(13).family());
        // The run's font lays the code out unshaped: one glyph per character.
        QCOMPARE(CodeFontTesting::shapedGlyphs(code, font), CodeFontTesting::characterGlyphs(code, font));
    }

    void codeBlockKeepsEachCharacter()
    {
        const QString code = u"fn main() -> i32 { 0 }"_s;
        if (!faceLigates(code))
            QSKIP("the monospaced face here draws these characters one by one anyway");
        auto block = m_scene.create(QByteArrayLiteral("import Quorvel\nAnswerCodeBlock { width: 600 }"),
            { { u"code"_s, code }, { u"label"_s, u"rust"_s }, { u"labelMonospaced"_s, true } });
        QVERIFY(block);
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = block->findChild<QQuickItem *>(u"codeText"_s)) != nullptr);
        const QFont font = text->property("font").value<QFont>();
        QCOMPARE(font.family(), u"JetBrains Mono"_s);
        // The view lays its text out with the font as set: unshaped, one glyph per character.
        QCOMPARE(CodeFontTesting::shapedGlyphs(code, font), CodeFontTesting::characterGlyphs(code, font));
    }
};

QTEST_MAIN(CodeFontTest)
#include "codefonttest.moc"

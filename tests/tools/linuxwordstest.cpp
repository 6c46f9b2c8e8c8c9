// The texts in src/ speak of the desktop the app runs on: no string literal of the C++ or QML
// sources names a macOS thing (Mac, macOS, Keychain, System Settings, Finder, iCloud, Apple, ⌘),
// except the entries of linuxwordsexceptions.txt, each with its reason.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace linuxwordstest {

enum class Language { cpp, qml };

/// One string as the source spells it: adjacent literals (and literals joined by "+") are one.
struct SourceString {
    int line = 0;
    QString text;
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

/// The string literals of a source file with comments, #include lines, identifiers and numbers
/// passed over. Escapes are undone far enough for matching words (\n, \t, \", \', \\).
class LiteralScanner {
public:
    LiteralScanner(QStringView source, Language language)
        : m_s(source)
        , m_language(language)
    {
    }

    QList<SourceString> scan()
    {
        QList<SourceString> found;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (startsWith(u"//")) {
                skipLine();
            } else if (startsWith(u"/*")) {
                skipBlockComment();
            } else if (m_language == Language::cpp && c == u'#' && atLineStart()) {
                skipDirective();
            } else if (isIdentifierChar(c)) {
                const bool number = c.isDigit();
                const qsizetype start = m_i;
                while (m_i < m_s.size()
                    && (isIdentifierChar(m_s[m_i])
                        || (number && (m_s[m_i] == u'.' || (m_language == Language::cpp && m_s[m_i] == u'\'')))))
                    ++m_i;
                if (!number && m_language == Language::cpp && m_i < m_s.size() && m_s[m_i] == u'"'
                    && isStringPrefix(m_s.sliced(start, m_i - start)))
                    found.append(joinedString(m_s.sliced(start, m_i - start).endsWith(u'R')));
            } else if (isQuote(c)) {
                found.append(joinedString(false));
            } else {
                if (c == u'\n')
                    ++m_line;
                ++m_i;
            }
        }
        return found;
    }

private:
    QStringView m_s;
    Language m_language;
    qsizetype m_i = 0;
    int m_line = 1;

    static bool isStringPrefix(QStringView prefix)
    {
        static const QStringList prefixes { u"u"_s, u"U"_s, u"L"_s, u"u8"_s, u"R"_s, u"uR"_s, u"UR"_s, u"LR"_s,
            u"u8R"_s };
        return prefixes.contains(prefix.toString());
    }

    bool isQuote(QChar c) const
    {
        if (c == u'"' || c == u'\'')
            return true;
        return m_language == Language::qml && c == u'`';
    }

    bool startsWith(QStringView text) const { return m_s.sliced(m_i).startsWith(text); }

    bool atLineStart() const
    {
        for (qsizetype j = m_i - 1; j >= 0 && m_s[j] != u'\n'; --j) {
            if (!m_s[j].isSpace())
                return false;
        }
        return true;
    }

    void advance()
    {
        if (m_s[m_i] == u'\n')
            ++m_line;
        ++m_i;
    }

    void skipLine()
    {
        while (m_i < m_s.size() && m_s[m_i] != u'\n')
            ++m_i;
    }

    void skipBlockComment()
    {
        m_i += 2;
        while (m_i < m_s.size() && !startsWith(u"*/"))
            advance();
        m_i = qMin(m_i + 2, m_s.size());
    }

    // An #include names a file, not a text; other directives are scanned like code.
    void skipDirective()
    {
        qsizetype j = m_i + 1;
        while (j < m_s.size() && (m_s[j] == u' ' || m_s[j] == u'\t'))
            ++j;
        if (m_s.sliced(j).startsWith(u"include"))
            skipLine();
        else
            ++m_i;
    }

    void skipSpaceAndComments()
    {
        while (m_i < m_s.size()) {
            if (m_s[m_i].isSpace())
                advance();
            else if (startsWith(u"//"))
                skipLine();
            else if (startsWith(u"/*"))
                skipBlockComment();
            else
                return;
        }
    }

    // One literal from its opening quote (or raw string's quote) to past its closing one.
    QString literal(bool raw)
    {
        QString text;
        if (raw) {
            const qsizetype open = m_s.indexOf(u'(', m_i);
            if (open < 0) {
                m_i = m_s.size();
                return text;
            }
            const QString close = u")"_s + m_s.sliced(m_i + 1, open - m_i - 1).toString() + u"\""_s;
            m_i = open + 1;
            while (m_i < m_s.size() && !startsWith(close)) {
                text += m_s[m_i];
                advance();
            }
            m_i = qMin(m_i + close.size(), m_s.size());
            return text;
        }
        const QChar quote = m_s[m_i++];
        while (m_i < m_s.size() && m_s[m_i] != quote) {
            if (m_s[m_i] == u'\\' && m_i + 1 < m_s.size()) {
                const QChar escaped = m_s[m_i + 1];
                text += escaped == u'n' ? u'\n' : escaped == u't' ? u'\t' : escaped;
                m_i += 2;
                continue;
            }
            // An unclosed ordinary literal ends at its line.
            if (m_s[m_i] == u'\n' && quote != u'`')
                return text;
            text += m_s[m_i];
            advance();
        }
        ++m_i;
        return text;
    }

    // A literal and those that continue it: adjacent ones in C++, or ones joined by "+".
    SourceString joinedString(bool raw)
    {
        SourceString string { m_line, {} };
        const bool charLiteral = m_language == Language::cpp && m_s[m_i] == u'\'';
        string.text = literal(raw);
        if (charLiteral)
            return string;
        while (m_i < m_s.size()) {
            while (m_i < m_s.size() && isIdentifierChar(m_s[m_i])) // a user-defined literal's suffix
                ++m_i;
            const qsizetype mark = m_i;
            const int markLine = m_line;
            skipSpaceAndComments();
            if (m_i < m_s.size() && m_s[m_i] == u'+') {
                ++m_i;
                skipSpaceAndComments();
            }
            bool nextRaw = false;
            if (m_language == Language::cpp) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isIdentifierChar(m_s[m_i]))
                    ++m_i;
                if (m_i > start && !isStringPrefix(m_s.sliced(start, m_i - start)))
                    m_i = start;
                nextRaw = m_i > start && m_s[m_i - 1] == u'R';
            }
            if (m_i >= m_s.size() || (m_s[m_i] != u'"' && !(m_language == Language::qml && isQuote(m_s[m_i])))) {
                m_i = mark;
                m_line = markLine;
                return string;
            }
            string.text += literal(nextRaw);
        }
        return string;
    }
};

/// The macOS words a text may not use, each a whole word ("machine" and "KeychainStore" do not count).
const QRegularExpression &macWords()
{
    static const QRegularExpression words(
        u"(?<![\\p{L}\\p{N}_])(?:Macs?|Apple|(?i:macos|keychains?|finder|icloud|system\\s+settings))(?![\\p{L}\\p{N}_])"
        "|\u2318"_s);
    return words;
}

/// The words a text uses, in order, joined by ", "; empty when none.
QString macWordsIn(const QString &text)
{
    QStringList hits;
    auto matches = macWords().globalMatch(text);
    while (matches.hasNext())
        hits.append(matches.next().captured(0));
    return hits.join(u", "_s);
}

/// A long text cut to the stretch around its first macOS word.
QString excerpt(const QString &text)
{
    constexpr qsizetype around = 60;
    const qsizetype at = macWords().match(text).capturedStart();
    if (text.size() <= 2 * around || at < 0)
        return text;
    const qsizetype from = qMax<qsizetype>(0, at - around);
    return (from > 0 ? u"…"_s : QString()) + text.mid(from, 2 * around)
        + (from + 2 * around < text.size() ? u"…"_s : QString());
}

struct Exception {
    QString path;
    QString fragment;
    QString reason;
    int line = 0;
    bool used = false;
};

QString sourceRoot()
{
    // The fixtures folder is tests/fixtures of the source tree.
    return QDir::cleanPath(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/../.."_s);
}

} // namespace linuxwordstest

using namespace linuxwordstest;

class LinuxWordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanner_data()
    {
        QTest::addColumn<bool>("qml");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("words");
        QTest::newRow("word in a literal") << false << u"auto t = u\"on this Mac.\"_s;"_s << u"Mac"_s;
        QTest::newRow("comments and code are not texts")
            << false << u"// the Mac way\n/* Keychain */ KeychainStore::save(); int Finder = 1;"_s << QString();
        QTest::newRow("whole words only")
            << false << u"f(\"machine\", \"KeychainStore\", \"MacBook\", \"macroscopic\");"_s << QString();
        QTest::newRow("adjacent literals are one text")
            << false << u"f(u\"Grant it in System \"\n  \"Settings.\"_s);"_s << u"System Settings"_s;
        QTest::newRow("literals joined by plus") << false << u"f(u\"on this \"_s + u\"Mac\"_s);"_s << u"Mac"_s;
        QTest::newRow("raw string") << false << u"f(uR\"re(a \"Finder\" b)re\");"_s << u"Finder"_s;
        QTest::newRow("a quote as a character does not open a string")
            << false << u"if (c == '\"') f(\"Mac\"); g('\\'', \"macOS\");"_s << u"Mac, macOS"_s;
        QTest::newRow("digit separators") << false << u"int n = 1'000'000; f(\"iCloud\");"_s << u"iCloud"_s;
        QTest::newRow("includes name files") << false << u"#include \"account/Finder.h\"\nint x;"_s << QString();
        QTest::newRow("key glyph") << false << u"f(u\"\u2318K\"_s);"_s << u"\u2318"_s;
        QTest::newRow("QML strings of either quote")
            << true << u"Text { text: qsTr('Open Finder') + \" or the Keychain\" } // Mac"_s << u"Finder, Keychain"_s;
        QTest::newRow("QML template string") << true << u"text: `${n} on this Mac`"_s << u"Mac"_s;
    }

    void scanner()
    {
        QFETCH(bool, qml);
        QFETCH(QString, source);
        QFETCH(QString, words);
        QStringList found;
        for (const SourceString &string : LiteralScanner(source, qml ? Language::qml : Language::cpp).scan()) {
            if (const QString hits = macWordsIn(string.text); !hits.isEmpty())
                found.append(hits);
        }
        QCOMPARE(found.join(u", "_s), words);
    }

    // Every entry names a file, a part of one string in it and its reason, and still excuses a string.
    void sourceTextsSpeakLinux()
    {
        const QString root = sourceRoot();
        QVERIFY2(QFileInfo(root + u"/src"_s).isDir(), qPrintable(root));

        QFile list(root + u"/tests/tools/linuxwordsexceptions.txt"_s);
        QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(list.fileName()));
        QList<Exception> exceptions;
        int lineNumber = 0;
        for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n')) {
            ++lineNumber;
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u" | "_s);
            QVERIFY2(fields.size() == 3 && !fields.at(0).trimmed().isEmpty() && !fields.at(1).trimmed().isEmpty()
                    && !fields.at(2).trimmed().isEmpty(),
                qPrintable(u"exceptions line %1 is not \"path | part of the string | reason\""_s.arg(lineNumber)));
            exceptions.append({ fields.at(0).trimmed(), fields.at(1).trimmed(), fields.at(2).trimmed(), lineNumber });
        }

        QStringList failures;
        QDirIterator files(root + u"/src"_s, QDir::Files, QDirIterator::Subdirectories);
        int scanned = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            Language language = Language::cpp;
            if (path.endsWith(u".qml") || path.endsWith(u".js") || path.endsWith(u".mjs"))
                language = Language::qml;
            else if (!path.endsWith(u".cpp") && !path.endsWith(u".h") && !path.endsWith(u".h.in"))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++scanned;
            const QString relative = QDir(root).relativeFilePath(path);
            const QString source = QString::fromUtf8(file.readAll());
            for (const SourceString &string : LiteralScanner(source, language).scan()) {
                const QString hits = macWordsIn(string.text);
                if (hits.isEmpty())
                    continue;
                const auto excused = std::find_if(exceptions.begin(), exceptions.end(),
                    [&](const Exception &e) { return e.path == relative && string.text.contains(e.fragment); });
                if (excused != exceptions.end()) {
                    excused->used = true;
                    continue;
                }
                failures.append(
                    u"%1:%2: \"%3\" names %4"_s.arg(relative).arg(string.line).arg(excerpt(string.text), hits));
            }
        }
        QVERIFY(scanned > 100);
        for (const Exception &e : std::as_const(exceptions)) {
            if (!e.used)
                failures.append(
                    u"exceptions line %1 (%2 | %3) excuses no string any more"_s.arg(e.line).arg(e.path, e.fragment));
        }
        for (const QString &failure : std::as_const(failures))
            qWarning().noquote() << failure;
        QVERIFY2(failures.isEmpty(),
            qPrintable(u"%1 texts name macOS things (listed above): write the Linux words, or add a reasoned "
                       "exception to tests/tools/linuxwordsexceptions.txt"_s.arg(failures.size())));
    }
};

QTEST_GUILESS_MAIN(LinuxWordsTest)
#include "linuxwordstest.moc"

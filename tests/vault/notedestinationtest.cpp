// Destinations as stored text, their menu titles, daily-note names and the date-format
// conversion, and the remembered recent destinations.
#include "vault/notes/NoteDestinationLogic.h"

#include "base/settings/Settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
namespace D = NoteDestinationLogic;

Q_DECLARE_METATYPE(NoteDestination)

class NoteDestinationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<NoteDestination>("expected");
        QTest::addColumn<QString>("title");
        QTest::newRow("auto") << u"auto"_s << D::automatic() << u"File it for me"_s;
        QTest::newRow("empty") << QString() << D::automatic() << u"File it for me"_s;
        QTest::newRow("other case is automatic") << u"Auto"_s << D::automatic() << u"File it for me"_s;
        QTest::newRow("trailing blank is automatic") << u"daily "_s << D::automatic() << u"File it for me"_s;
        QTest::newRow("daily") << u"daily"_s << D::dailyNote() << u"Today's daily note"_s;
        QTest::newRow("note path normalised") << u"note: /Projects/Plan/"_s << D::note(u"Projects/Plan.md"_s)
                                              << u"Projects/Plan"_s;
        QTest::newRow("markdown extension kept") << u"note:A/B.Markdown"_s << D::note(u"A/B.Markdown"_s) << u"A/B"_s;
        QTest::newRow("txt gets md") << u"note:a.txt"_s << D::note(u"a.txt.md"_s) << u"a.txt"_s;
        QTest::newRow("note without path") << u"note:"_s << D::dailyNote() << u"Today's daily note"_s;
        QTest::newRow("note of slashes") << u"note:///"_s << D::dailyNote() << u"Today's daily note"_s;
        QTest::newRow("folder root") << u"folder:/"_s << D::folder(QString()) << u"New note in vault root"_s;
        QTest::newRow("folder trimmed") << u"folder: Projects/Alpha/"_s << D::folder(u"Projects/Alpha"_s)
                                        << u"New note in Projects/Alpha"_s;
        QTest::newRow("notion without bar") << u"notion:abc"_s << D::notionPage(u"abc"_s, u"Notion page"_s)
                                            << u"New page in Notion page"_s;
        QTest::newRow("notion second bar kept") << u"notion:abc|A|B"_s << D::notionPage(u"abc"_s, u"A|B"_s)
                                                << u"New page in A|B"_s;
        QTest::newRow("notion empty title") << u"notion:abc|"_s << D::notionPage(u"abc"_s, QString())
                                            << u"New page in "_s;
        QTest::newRow("notion empty id") << u"notion:|Inbox"_s << D::dailyNote() << u"Today's daily note"_s;
        QTest::newRow("unknown") << u"somewhere"_s << D::automatic() << u"File it for me"_s;
    }
    void decodesStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(NoteDestination, expected);
        QFETCH(QString, title);
        const NoteDestination decoded = D::fromStorage(stored.isNull() ? std::nullopt : std::optional(stored));
        QCOMPARE(decoded, expected);
        QCOMPARE(D::menuTitle(decoded), title);
        // What is stored again reads back the same.
        QCOMPARE(D::fromStorage(D::storageValue(decoded)), decoded);
    }

    void convertsDateFormats_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("default") << u"YYYY-MM-DD"_s << u"yyyy-MM-dd"_s;
        QTest::newRow("weekday and ordinal") << u"dddd, MMMM Do YYYY"_s << u"EEEE, MMMM d'o' yyyy"_s;
        QTest::newRow("bracketed word") << u"[Week] ww gggg"_s << u"'Week' ww YYYY"_s;
        QTest::newRow("unclosed bracket") << u"[Log"_s << u"'[Log'"_s;
        QTest::newRow("apostrophe") << u"YYYY'MM"_s << u"yyyy''MM"_s;
        QTest::newRow("unknown runs are literal") << u"yyyy YYY"_s << u"'yyyy' 'YYY'"_s;
        QTest::newRow("empty brackets") << u"[]"_s << QString();
        QTest::newRow("escape in brackets") << u"[../]YYYY"_s << u"'../'yyyy"_s;
    }
    void convertsDateFormats()
    {
        QFETCH(QString, moment);
        QFETCH(QString, pattern);
        QCOMPARE(D::dateFormat(moment), pattern);
    }

    void namesDailyNotes_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("path");
        QTest::newRow("no file") << QByteArray() << u"2025-03-07.md"_s;
        QTest::newRow("nested folders") << QByteArray(R"({"folder": "/Journal/Daily/ ", "format": " YYYY/MM/DD "})")
                                        << u"Journal/Daily/2025/03/07.md"_s;
        QTest::newRow("number format") << QByteArray(R"({"format": 5})") << u"2025-03-07.md"_s;
        QTest::newRow("blank format") << QByteArray(R"({"format": "  "})") << u"2025-03-07.md"_s;
        QTest::newRow("array") << QByteArray("[1]") << u"2025-03-07.md"_s;
        QTest::newRow("not json") << QByteArray("{folder") << u"2025-03-07.md"_s;
        QTest::newRow("empty result is the UTC date") << QByteArray(R"({"format": "[]"})") << u"2025-03-07.md"_s;
        QTest::newRow("upper-case extension") << QByteArray(R"({"format": "YYYY[.MD]"})") << u"2025.MD.md"_s;
        QTest::newRow("words") << QByteArray(R"({"format": "dddd, MMMM Do YYYY"})") << u"Friday, March 7o 2025.md"_s;
    }
    void namesDailyNotes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, path);
        const auto read = D::dailyNoteSettings(settings.isNull() ? std::nullopt : std::optional(settings));
        const QDateTime moment(QDate(2025, 3, 7), QTime(23, 30), QTimeZone::utc());
        QCOMPARE(D::dailyNoteName(moment, read, QTimeZone::utc()), path);
    }

    void dailyNoteFollowsTheZone()
    {
        const QDateTime lateUTC(QDate(2025, 3, 7), QTime(23, 30), QTimeZone::utc());
        QCOMPARE(D::dailyNoteName(lateUTC, {}, QTimeZone("Europe/Berlin")), u"2025-03-08.md"_s);
    }

    void remembersRecentDestinations()
    {
        QTemporaryDir dir;
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        for (int i = 1; i <= 6; ++i)
            D::remember(D::folder(u"F%1"_s.arg(i)));
        D::remember(D::dailyNote());
        D::remember(D::folder(u"F4"_s));
        const QList<NoteDestination> expected { D::folder(u"F4"_s), D::folder(u"F6"_s), D::folder(u"F5"_s),
            D::folder(u"F3"_s), D::folder(u"F2"_s) };
        QCOMPARE(D::recent(), expected);
        QCOMPARE(D::saved(), D::automatic());
    }
};

QTEST_GUILESS_MAIN(NoteDestinationTest)
#include "notedestinationtest.moc"

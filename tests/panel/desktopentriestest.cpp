// The application index's own desktop-entry reader against GLib's desktop application info on a
// table of entries: translated names by the language list, hidden and per-desktop entries, TryExec
// and Exec programs, escapes, line endings and files GLib rejects. Both must read every entry alike.
#include "panel/composer/DesktopEntries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Writes each row of a table to its own .desktop file, reads it with DesktopEntries::read and with
// DesktopEntries::readThroughGLib, and requires equal results. The expected column then pins the
// outcome itself, so two readers that agree on a wrong answer still fail. The environment is part
// of the input: the current desktops are fixed once in initTestCase, before the first reading,
// while LANGUAGE is set per row and removed again in cleanup.
class DesktopEntriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Both readers read the current desktops once per process.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME:Unity");
        QVERIFY(m_dir.isValid());
    }

    // Runs after each row, failed ones included. Rows with an empty language don't set the
    // variable, so without this they would inherit the one of the row before.
    void cleanup() { qunsetenv("LANGUAGE"); }

    void readsAsGLibDoes_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("body");
        // The name the index gets; "-" for no entry, "!" for a malformed file.
        QTest::addColumn<QString>("expected");

        // Names a program that exists, so the rows built on it are decided by the keys they add
        // and not by Exec.
        const QByteArray head = "[Desktop Entry]\nType=Application\nExec=true\n";
        QTest::newRow("plain") << QByteArray() << head + "Name=Text Editor\nIcon=editor\n" << u"Text Editor"_s;
        // For de_DE@euro the variant that keeps the modifier, de@euro, is preferred to the one
        // that keeps the country, de_DE, so DE wins over DD.
        QTest::newRow("modifier first") << QByteArray("de_DE@euro")
                                        << head + "Name=E\nName[de]=D\nName[de@euro]=DE\nName[de_DE]=DD\n" << u"DE"_s;
        QTest::newRow("country before language") << QByteArray("de_DE.UTF-8")
                                                 << head + "Name=E\nName[de]=D\nName[de_DE]=DD\n" << u"DD"_s;
        // There is no de_AT key, so the country is dropped and de matches; the name for de_DE
        // belongs to another country and is passed over.
        QTest::newRow("language alone") << QByteArray("de_AT") << head + "Name=E\nName[de]=D\nName[de_DE]=DD\n"
                                        << u"D"_s;
        QTest::newRow("second language") << QByteArray("sv:fr") << head + "Name=E\nName[fr]=F\n" << u"F"_s;
        // Parts of a locale are only dropped, not added: sv doesn't match sv_SE, and the
        // untranslated name is used.
        QTest::newRow("no translation") << QByteArray("sv") << head + "Name=E\nName[fr]=F\nName[sv_SE]=S\n"
                                        << u"E"_s;
        QTest::newRow("locale case") << QByteArray("de") << head + "Name=E\nName[DE]=D\n" << u"E"_s;
        QTest::newRow("escapes") << QByteArray() << head + "Name=A\\sB\\tC\\\\\nIcon=/x\\sy.png\n" << u"A B\tC\\"_s;
        QTest::newRow("invalid escape") << QByteArray() << head + "Name=A\\qB\n" << u"A\\qB"_s;
        QTest::newRow("no name") << QByteArray() << head + "Icon=x\n" << u"Unnamed"_s;
        // Blanks around the group header, the key and the equals sign are ignored, but those at
        // the end of a value belong to it, hence the two after "Spaced".
        QTest::newRow("blanks and comments") << QByteArray()
                                             << "# top\n\n  [Desktop Entry]  \n  Type = Application\n# c\n"
                                                "Name  =   Spaced  \nIcon=ic  \nStartupWMClass= wm \n"_ba
                                             << u"Spaced  "_s;
        QTest::newRow("crlf") << QByteArray() << "[Desktop Entry]\r\nType=Application\r\nName=Win\r\n"_ba << u"Win"_s;
        QTest::newRow("action names stay theirs")
            << QByteArray("de") << head + "Name=Main\nActions=new;\n\n[Desktop Action new]\nName=New\nName[de]=Neu\n"
            << u"Main"_s;
        QTest::newRow("other keys translated") << QByteArray("de") << head + "Name=N\nComment[de]=K\nIcon[de]=I\n"
                                               << u"N"_s;
        QTest::newRow("name twice") << QByteArray() << head + "Name=One\nName=Two\n" << u"Two"_s;

        QTest::newRow("NoDisplay") << QByteArray() << head + "Name=N\nNoDisplay=true\n" << u"-"_s;
        QTest::newRow("NoDisplay false") << QByteArray() << head + "Name=N\nNoDisplay=false\n" << u"N"_s;
        // Blanks after the 1 don't keep it from counting as true, whereas "yes" in the next row is
        // no boolean and hides nothing.
        QTest::newRow("NoDisplay 1 blank") << QByteArray() << head + "Name=N\nNoDisplay=1  \n" << u"-"_s;
        QTest::newRow("NoDisplay other") << QByteArray() << head + "Name=N\nNoDisplay=yes\n" << u"N"_s;
        QTest::newRow("Hidden") << QByteArray() << head + "Name=N\nHidden=true\n" << u"-"_s;
        QTest::newRow("OnlyShowIn other") << QByteArray() << head + "Name=N\nOnlyShowIn=KDE;\n" << u"-"_s;
        QTest::newRow("OnlyShowIn second desktop") << QByteArray() << head + "Name=N\nOnlyShowIn=KDE;Unity;\n"
                                                   << u"N"_s;
        // A list that is present but empty names no desktop, so the entry is shown on none.
        QTest::newRow("OnlyShowIn empty") << QByteArray() << head + "Name=N\nOnlyShowIn=\n" << u"-"_s;
        QTest::newRow("NotShowIn") << QByteArray() << head + "Name=N\nNotShowIn=Unity\n" << u"-"_s;
        QTest::newRow("NotShowIn other") << QByteArray() << head + "Name=N\nNotShowIn=KDE;XFCE;\n" << u"N"_s;
        // The desktops are tried in their order, GNOME before Unity. GNOME is found in NotShowIn
        // and settles it, so Unity in OnlyShowIn is not reached.
        QTest::newRow("first desktop decides") << QByteArray()
                                               << head + "Name=N\nOnlyShowIn=Unity;\nNotShowIn=GNOME;\n" << u"-"_s;
        // For one and the same desktop OnlyShowIn is looked at before NotShowIn, so the entry
        // stays.
        QTest::newRow("both lists") << QByteArray() << head + "Name=N\nOnlyShowIn=GNOME;\nNotShowIn=GNOME;\n"
                                    << u"N"_s;
        // The escaped semicolon doesn't split the list: it holds the single name "GNOME;X", which
        // is not the current desktop.
        QTest::newRow("escaped separator") << QByteArray() << head + "Name=N\nOnlyShowIn=GNOME\\;X;\n" << u"-"_s;

        // Has no Exec line, so each row below brings its own program key or shows what happens
        // without one.
        const QByteArray typed = "[Desktop Entry]\nType=Application\nName=N\n";
        QTest::newRow("TryExec found") << QByteArray() << typed + "TryExec=true\n" << u"N"_s;
        QTest::newRow("TryExec missing") << QByteArray() << typed + "TryExec=quorvel-no-such-program\n" << u"-"_s;
        QTest::newRow("TryExec empty") << QByteArray() << typed + "TryExec=\n" << u"N"_s;
        QTest::newRow("no Exec") << QByteArray() << typed << u"N"_s;
        QTest::newRow("Exec with arguments") << QByteArray() << typed + "Exec=true --x %U\n" << u"N"_s;
        QTest::newRow("Exec quoted path") << QByteArray() << typed + "Exec=\"/bin/true\" %f\n" << u"N"_s;
        QTest::newRow("Exec missing") << QByteArray() << typed + "Exec=quorvel-no-such-program %U\n" << u"-"_s;
        QTest::newRow("Exec unparsable") << QByteArray() << typed + "Exec='true\n" << u"-"_s;
        QTest::newRow("Exec after blanks") << QByteArray() << typed + "Exec= \t true\t%U\n" << u"N"_s;
        // The # starts a shell comment, which leaves no program to run, and the entry is dropped.
        // An Exec of nothing but blanks, further down, counts as empty and keeps it.
        QTest::newRow("Exec comment") << QByteArray() << typed + "Exec=#true\n" << u"-"_s;
        QTest::newRow("Exec quoted missing") << QByteArray() << typed + "Exec='quorvel no such' %U\n" << u"-"_s;
        QTest::newRow("Exec blank") << QByteArray() << typed + "Exec=   \n" << u"N"_s;
        QTest::newRow("Exec escaped") << QByteArray() << typed + "Exec=sh -c \"echo\\sa\"\n" << u"N"_s;
        QTest::newRow("Exec invalid escape") << QByteArray() << typed + "Exec=true \\$HOME\n" << u"N"_s;

        QTest::newRow("Type Link") << QByteArray() << "[Desktop Entry]\nType=Link\nName=N\n"_ba << u"-"_s;
        QTest::newRow("no Type") << QByteArray() << "[Desktop Entry]\nName=N\n"_ba << u"-"_s;
        // The first group has to be [Desktop Entry]. The file is well formed all the same, so the
        // result is no entry and not a malformed file.
        QTest::newRow("other group first") << QByteArray() << "[Other]\nA=b\n[Desktop Entry]\nType=Application\n"_ba
                                           << u"-"_s;
        QTest::newRow("empty file") << QByteArray() << QByteArray() << u"-"_s;
        QTest::newRow("key before group") << QByteArray() << "Name=N\n"_ba + head << u"!"_s;
        QTest::newRow("line without equals") << QByteArray() << head + "Name=N\nwhat\n" << u"!"_s;
        // Invalid UTF-8 spoils only this value: the file is still read, and the entry gets the
        // name used when there is none.
        QTest::newRow("not UTF-8") << QByteArray() << head + "Name=N\xff\n" << u"Unnamed"_s;
        QTest::newRow("key with blank") << QByteArray() << head + "Name=N\nX Key=v\n" << u"N"_s;
        QTest::newRow("bad key") << QByteArray() << head + "Name=N\n[x]=v\n" << u"!"_s;
        // A repeated group continues the first one, so its Name replaces the earlier N just as a
        // repeated key does.
        QTest::newRow("group twice") << QByteArray() << head + "Name=N\n[Desktop Entry]\nName=M\n" << u"M"_s;
        QTest::newRow("UTF-8 names") << QByteArray("fr") << head + "Name=Editor\nName[fr]=Éditeur ✎\n"
                                     << u"Éditeur ✎"_s;
    }

    void readsAsGLibDoes()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        if (!language.isEmpty())
            qputenv("LANGUAGE", language);
        // A new number for each row keeps a reading from meeting the file of an earlier one.
        const QString path = m_dir.filePath(u"entry%1.desktop"_s.arg(++m_files));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();

        // Starts empty for each row, is filled by the first reading and handed to the second one
        // at the end.
        DesktopEntries::ProgramLookups programs;
        const DesktopEntries::Reading own = DesktopEntries::read(path, &programs);
        const DesktopEntries::Reading glib = DesktopEntries::readThroughGLib(path);
        QCOMPARE(own.malformed, glib.malformed);
        QCOMPARE(own.entry.has_value(), glib.entry.has_value());
        if (own.entry) {
            QCOMPARE(own.entry->name, glib.entry->name);
            QCOMPARE(own.entry->icon, glib.entry->icon);
            QCOMPARE(own.entry->startupWMClass, glib.entry->startupWMClass);
        }
        // Folds the three outcomes into one string in the notation of the table; malformed is
        // asked first, since such a file has no name to show.
        const QString got = own.malformed ? u"!"_s : own.entry ? own.entry->name : u"-"_s;
        QCOMPARE(got, expected);
        // A second reading with the programs already looked up answers the same.
        QVERIFY(DesktopEntries::read(path, &programs) == own);
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_MAIN(DesktopEntriesTest)
#include "desktopentriestest.moc"

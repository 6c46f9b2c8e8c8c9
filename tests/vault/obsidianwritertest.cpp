// The vault writer on real vault folders: new notes and appended sections, the daily note, paths
// that would leave the vault, notes that are never replaced, folder removal into both trashes,
// and new vaults.
// test-lock: xdg-trash
#include "vault/notes/ObsidianWriter.h"

#include "NoteFixtures.h"

#include <QtCore/QDirIterator>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;
namespace D = NoteDestinationLogic;

// Lets a NoteDestination be stored in a test table column and fetched from it.
Q_DECLARE_METATYPE(NoteDestination)

namespace {

// The `source: quorvel` line in the front matter is what makes the folder audit count a note as
// Quorvel's own.
const QByteArray ourNote = "---\nsource: quorvel\n---\n# Ours\n";

/// The save's path, or the error's sentence prefixed by "!".
QString save(TestVault &vault, const QString &body, const QString &title, const NoteDestination &destination,
    QStringList tags = {}, QStringList links = {})
{
    // `waitFor` blocks until the coroutine has finished, so the file can be checked as soon as
    // this helper returns. Success and failure share one string, which lets a single QCOMPARE
    // cover both.
    const auto [path, error] = QCoro::waitFor(
        NoteFixtures::attempt(ObsidianWriter::saveDraft(vault.services, body, title, tags, links, destination)));
    return path.value_or(error);
}

// Returns the planned folder or the error text. `removal` is filled only on success, so after an
// error it still holds the plan of an earlier call. A folder that may not be removed is no error
// here: the plan succeeds and its verdict carries the refusal.
QString planned(TestVault &vault, const QString &folder, ObsidianWriter::FolderRemoval *removal = nullptr)
{
    const auto [plan, error]
        = QCoro::waitFor(NoteFixtures::attempt(ObsidianWriter::planFolderRemoval(vault.services, folder, std::nullopt)));
    if (!plan)
        return error;
    if (removal)
        *removal = *plan;
    return plan->folder;
}

// Carries the removal out. Here a refusal comes back as error text, unlike in `planned`.
QString removed(TestVault &vault, const QString &folder)
{
    const auto [done, error]
        = QCoro::waitFor(NoteFixtures::attempt(ObsidianWriter::removeFolder(vault.services, folder, std::nullopt)));
    return done ? done->folder : error;
}

} // namespace

class ObsidianWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesNewNotesBesideTakenNames()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Projects/Plan.md"_s, "one"));
        QVERIFY(vault.write(u"Projects/Plan 1.md"_s, "two"));
        // The folder is trimmed of spaces and slashes to `Projects`. `Plan` and `Plan 1` are taken
        // there, so the note becomes `Plan 2`.
        QCOMPARE(save(vault, u"\n Body \n"_s, u"Plan"_s, D::folder(u" /Projects/ "_s), { u"Work"_s }, { u"Road"_s }),
            u"Projects/Plan 2.md"_s);
        // The order is heading, tags, trimmed body, related links, with a blank line between the
        // parts. The tag `Work` is written in lower case.
        QCOMPARE(vault.read(u"Projects/Plan 2.md"_s), QByteArray("# Plan\n\n#work\n\nBody\n\nRelated: [[Road]]\n"));
        QCOMPARE(vault.read(u"Projects/Plan.md"_s), QByteArray("one"));
        // The write refreshed the index.
        QCoro::waitFor(vault.indexer->settled());
        // Two notes written by the test plus the saved one; the test itself asks for no crawl.
        QCOMPARE(vault.indexer->indexedNoteCount(), 3);
        // The preview follows the same naming rule as the save, and by now `Plan 2` is taken as
        // well.
        QCOMPARE(ObsidianWriter::previewPath(vault.services, D::folder(u"Projects"_s), u"Plan"_s),
            std::optional(u"Projects/Plan 3.md"_s));
        // A Notion page has no path in the vault, so there is nothing to preview.
        QCOMPARE(ObsidianWriter::previewPath(vault.services, D::notionPage(u"id"_s, u"T"_s), u"Plan"_s), std::nullopt);
        // With no title the name is built from the fixture's fixed time, with hyphens where the
        // clock has colons, and an empty folder means the vault root.
        QCOMPARE(save(vault, u"x"_s, QString(), D::folder(QString())), u"Quorvel 2025-03-07 09-41-05.md"_s);
    }

    void appendsSections()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Log.md"_s, "\n\nold text\n\n\n\n"));
        // The destination lacks an extension, so `.md` is added before the note is looked up.
        QCOMPARE(save(vault, u"body"_s, u"Plan"_s, D::note(u"Log"_s), { u"a"_s }), u"Log.md"_s);
        // Blank lines at both ends of the old text are removed, so exactly one blank line
        // separates it from the new section.
        QCOMPARE(vault.read(u"Log.md"_s), QByteArray("old text\n\n## Plan — 09:41\n\n#a\n\nbody\n"));
        // A vanished note falls back to today's daily note, which the settings nest in folders.
        QVERIFY(vault.write(u".obsidian/daily-notes.json"_s, R"({"folder": "/Journal/Daily/ ", "format": " YYYY/MM/DD "})"));
        // Spaces and outer slashes are trimmed from both settings. The folder `Journal/Daily` and
        // the format `YYYY/MM/DD` then give `Journal/Daily/2025/03/07.md`, and the missing folders
        // are created.
        QCOMPARE(save(vault, u"b"_s, QString(), D::note(u"Gone.md"_s)), u"Journal/Daily/2025/03/07.md"_s);
        // Without a title the section gets a default heading, and a new daily note starts directly
        // with that section.
        QCOMPARE(vault.read(u"Journal/Daily/2025/03/07.md"_s), QByteArray("## From Quorvel — 09:41\n\nb\n"));
        QCOMPARE(ObsidianWriter::dailyNotesFolder(vault.services), u"Journal/Daily"_s);
    }

    void refusesWhatCantBeWritten_data()
    {
        QTest::addColumn<NoteDestination>("destination");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // A body of nothing but white space counts as empty.
        QTest::newRow("blank body") << D::dailyNote() << u" \n\t"_s << u"Couldn't write to the vault: nothing to write"_s;
        QTest::newRow("notion") << D::notionPage(u"p"_s, u"Inbox"_s) << u"b"_s
                                << u"That note is addressed to Notion, not the vault."_s;
        QTest::newRow("parent note") << D::note(u"../x"_s) << u"b"_s
                                     << u"Couldn't write to the vault: ../x.md isn't inside the vault"_s;
        // The first `..` only cancels `a`; the second one climbs out of the vault.
        QTest::newRow("parent folder") << D::folder(u"a/../../x"_s) << u"b"_s
                                       << u"Couldn't write to the vault: a/../../x/Plan.md isn't inside the vault"_s;
        // `~` is not expanded to the home folder; the path is refused.
        QTest::newRow("home folder") << D::folder(u"~/x"_s) << u"b"_s
                                     << u"Couldn't write to the vault: ~/x/Plan.md isn't inside the vault"_s;
        // `Linked` is a symbolic link out of the vault and `Deeper` does not exist yet, so the
        // check has to look at where the existing part of the path really leads.
        QTest::newRow("linked folder") << D::folder(u"Linked/Deeper"_s) << u"b"_s
                                       << u"Couldn't write to the vault: Linked/Deeper/Plan.md isn't inside the vault"_s;
        QTest::newRow("linked note") << D::note(u"Link.md"_s) << u"b"_s
                                     << u"Couldn't write to the vault: Link.md isn't inside the vault"_s;
    }
    void refusesWhatCantBeWritten()
    {
        QFETCH(NoteDestination, destination);
        QFETCH(QString, body);
        QFETCH(QString, error);
        TestVault vault;
        // Lies in the fixture's directory but outside the vault root, so the links made below
        // point out of the vault.
        const QString outside = vault.dir.filePath(u"Outside"_s);
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, vault.root + u"/Linked"_s));
        QVERIFY(VaultFixtures::writeNote(outside, u"target.md"_s, "theirs"));
        QVERIFY(QFile::link(outside + u"/target.md"_s, vault.root + u"/Link.md"_s));
        // Each row runs with both links in place, although only the last two rows go through them.
        QCOMPARE(save(vault, body, u"Plan"_s, destination), u'!' + error);
        // The refusal has to come before folders are created; otherwise an empty `Deeper` would be
        // left outside the vault.
        QVERIFY(!QFileInfo::exists(outside + u"/Deeper"_s));
        QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { u"target.md"_s });
    }

    void keepsAbsolutePathsInside()
    {
        TestVault vault;
        // A leading slash only marks the vault root: the note lands inside it.
        QCOMPARE(save(vault, u"b"_s, u"P"_s, D::folder(u"/etc"_s)), u"etc/P.md"_s);
        QVERIFY(vault.exists(u"etc/P.md"_s));
        // Square brackets in the date format mark literal text, so this yields `../2025`. The path
        // check must therefore apply to the formatted name and not just to the folder setting.
        QVERIFY(vault.write(u".obsidian/daily-notes.json"_s, R"({"format": "[../]YYYY"})"));
        QCOMPARE(save(vault, u"b"_s, QString(), D::dailyNote()),
            u"!Couldn't write to the vault: ../2025.md isn't inside the vault"_s);
        // This is where `../2025.md` would have landed, one level above the vault root.
        QVERIFY(!QFileInfo::exists(vault.dir.filePath(u"2025.md"_s)));
    }

    void neverReplacesOrMangles()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Plan.md"_s, "0"));
        // With `Plan` and `Plan 1` to `Plan 50` taken, the numbered names run out and the save
        // turns to a name with the date and time. That one is taken too, so the save fails instead
        // of overwriting it.
        for (int n = 1; n <= 50; ++n)
            QVERIFY(vault.write(u"Plan %1.md"_s.arg(n), "n"));
        QVERIFY(vault.write(u"Plan 2025-03-07 09-41-05.md"_s, "theirs"));
        QCOMPARE(save(vault, u"b"_s, u"Plan"_s, D::folder(QString())),
            u"!Couldn't write to the vault: Plan 2025-03-07 09-41-05.md already exists"_s);
        QCOMPARE(vault.read(u"Plan 2025-03-07 09-41-05.md"_s), QByteArray("theirs"));
        // A lone 0xE9 byte is `é` in Latin-1 but not valid UTF-8. Decoding the note and writing it
        // back would damage that byte, so the append is refused and the bytes must stay as they
        // were.
        const QByteArray latin = "caf\xe9 notes\n";
        QVERIFY(vault.write(u"Latin.md"_s, latin));
        QCOMPARE(save(vault, u"b"_s, u"T"_s, D::note(u"Latin.md"_s)),
            u"!Couldn't write to the vault: Latin.md isn't UTF-8 text, so it was left as it is"_s);
        QCOMPARE(vault.read(u"Latin.md"_s), latin);
        // No temporary file is left behind.
        QDirIterator it(vault.root, { u".quorvel-*"_s }, QDir::Files | QDir::Hidden);
        // The Hidden filter is needed to see names that start with a dot. The iterator looks only
        // at the vault root, which is where this test's notes are.
        QVERIFY(!it.hasNext());
    }

    void filesOrganizedNotesAndMovesThem()
    {
        TestVault vault;
        const QDateTime date = NoteFixtures::fixedNow();
        // The calls below return directly and throw on failure, so this turns a WriteError into
        // the same "!" form that `save` uses. Other exceptions pass through and fail the test.
        const auto run = [](auto operation) -> QString {
            try {
                return operation();
            } catch (const ObsidianWriter::WriteError &error) {
                return u'!' + error.text();
            }
        };
        QCOMPARE(ObsidianWriter::writeOrganizedNote(vault.services, u"---\nsource: quorvel\n---\nA\n"_s, u"/People/"_s,
                     u"Ada"_s, std::nullopt, date),
            u"People/Ada.md"_s);
        QCOMPARE(ObsidianWriter::appendOrganizedSection(vault.services, u"## More"_s, u"People/Ada"_s, std::nullopt),
            u"People/Ada.md"_s);
        // An organized note is written as given, with no heading or tag line added. The appended
        // section follows a blank line and ends with a line break.
        QCOMPARE(vault.read(u"People/Ada.md"_s), QByteArray("---\nsource: quorvel\n---\nA\n\n## More\n"));
        // A missing note is an error here; there is no fallback to the daily note as there is when
        // saving a draft.
        QCOMPARE(run([&] { return ObsidianWriter::appendOrganizedSection(vault.services, u"x"_s, u"Gone.md"_s, std::nullopt); }),
            u"!Couldn't write to the vault: Gone.md no longer exists"_s);
        QVERIFY(vault.write(u"Archive/Ada.md"_s, "older"));
        // The target folder already has an `Ada.md`, so the moved note takes the next free number
        // and the older one stays as it was.
        QCOMPARE(ObsidianWriter::move(vault.services, u"People/Ada.md"_s, u"Archive"_s, std::nullopt, date),
            u"Archive/Ada 1.md"_s);
        QCOMPARE(vault.read(u"Archive/Ada.md"_s), QByteArray("older"));
        // Moving a note to the folder it is already in keeps its name: its own file does not count
        // as a taken name, so it does not become `Ada 2`.
        QCOMPARE(ObsidianWriter::move(vault.services, u"Archive/Ada 1.md"_s, u"Archive/"_s, std::nullopt, date),
            u"Archive/Ada 1.md"_s);
        QCOMPARE(run([&] { return ObsidianWriter::move(vault.services, u"Nope.md"_s, u"A"_s, std::nullopt, date); }),
            u"!Couldn't write to the vault: Nope.md doesn't exist"_s);
        QCOMPARE(run([&] { return ObsidianWriter::move(vault.services, u"Archive/Ada.md"_s, u"../out"_s, std::nullopt, date); }),
            u"!Couldn't write to the vault: ../out/Ada.md isn't inside the vault"_s);
    }

    void readsWhoWroteANote_data()
    {
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QString>("source");
        QTest::newRow("plain") << QByteArray("---\nsource: quorvel\n---\n# A\n") << u"quorvel"_s;
        QTest::newRow("crlf, case, quotes") << QByteArray("---\r\nsource: \"Quorvel\"\r\n---\r\nA") << u"quorvel"_s;
        // The byte order mark comes before the opening `---` and must be skipped for the block to
        // be recognised.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF---\nsource: quorvel\n---\n") << u"quorvel"_s;
        // Bytes that are not UTF-8 do not hide the source, although appending to such a note is
        // refused.
        QTest::newRow("latin-1 body") << QByteArray("---\nsource: quorvel\n---\ncaf\xE9\n") << u"quorvel"_s;
        // A block that is not valid UTF-8 is read as Latin-1, where 0xE9 is `é`.
        QTest::newRow("latin-1 block") << QByteArray("---\nsource: caf\xE9\n---\n") << u"caf\u00e9"_s;
        QTest::newRow("unclosed") << QByteArray("---\nsource: quorvel\n") << QString();
        // Front matter counts only from the very first line, so a later block is ordinary text.
        QTest::newRow("not at the top") << QByteArray("# A\n---\nsource: quorvel\n---\n") << QString();
        QTest::newRow("in the body") << QByteArray("---\ntitle: A\n---\nsource: quorvel\n") << QString();
    }

    void readsWhoWroteANote()
    {
        QFETCH(QByteArray, note);
        QFETCH(QString, source);
        TestVault vault;
        QVERIFY(vault.write(u"Job/a.md"_s, note));
        const auto entries = ObsidianWriter::folderEntries(u"Job"_s, vault.root);
        QVERIFY(entries && entries->size() == 1);
        QVERIFY(entries->first().isNote);
        // A missing source and an empty one compare alike here.
        QCOMPARE(entries->first().source.value_or(QString()), source);
    }

    void removesIntoTheVaultTrash()
    {
        TestVault vault;
        // `local` sends deleted files to the vault's own `.trash` folder.
        QVERIFY(vault.write(u".obsidian/app.json"_s, R"({"trashOption": "local"})"));
        QVERIFY(vault.write(u"Old/a.md"_s, ourNote));
        // This file is not a note of Quorvel's, yet it must not change the `quorvelOnly` verdict
        // below.
        QVERIFY(vault.write(u"Old/.DS_Store"_s, "x"));
        QVERIFY(vault.write(u".trash/Old/keep.md"_s, "earlier"));
        ObsidianWriter::FolderRemoval removal;
        QCOMPARE(planned(vault, u" Old/ "_s, &removal), u"Old"_s);
        QCOMPARE(removal.audit.verdict.kind, VaultFolderAudit::Verdict::Kind::quorvelOnly);
        QCOMPARE(removal.route, VaultFolderAudit::TrashRoute::vaultTrash);
        QCOMPARE(removal.vaultName, u"Vault"_s);
        QCOMPARE(removed(vault, u"Old"_s), u"Old"_s);
        QVERIFY(!vault.exists(u"Old"_s));
        // `.trash/Old` exists from an earlier removal, so the folder goes in as `Old 1` and the
        // two are not merged.
        QCOMPARE(vault.read(u".trash/Old 1/a.md"_s), ourNote);
        QCOMPARE(vault.read(u".trash/Old/keep.md"_s), QByteArray("earlier"));
    }

    void removesIntoTheSystemTrash()
    {
        TestVault vault;
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        const QString data = vault.dir.filePath(u"data"_s);
        QVERIFY(QDir().mkpath(data));
        // The system trash is found through XDG_DATA_HOME, so pointing it at a folder of the
        // fixture keeps the user's real trash out of the test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        // A failed QCOMPARE returns from the slot early, so the variable is put back by a scope
        // guard and not by a last statement.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previous); });
        // `none` asks for permanent deletion. The removal uses the system trash all the same and
        // reports this in `overridesVaultSetting`.
        QVERIFY(vault.write(u".obsidian/app.json"_s, R"({"trashOption": "none"})"));
        QVERIFY(vault.write(u"Empty/.hidden"_s, "x"));
        ObsidianWriter::FolderRemoval removal;
        QCOMPARE(planned(vault, u"Empty"_s, &removal), u"Empty"_s);
        // A folder that holds only a hidden file is still judged empty.
        QCOMPARE(removal.audit.verdict.kind, VaultFolderAudit::Verdict::Kind::empty);
        QVERIFY(removal.overridesVaultSetting);
        QCOMPARE(removed(vault, u"Empty"_s), u"Empty"_s);
        QVERIFY(!vault.exists(u"Empty"_s));
        // The trash keeps the item under `files` and its record under `info`; both must be there
        // for a desktop to restore it.
        QVERIFY(QFileInfo(data + u"/Trash/files/Empty"_s).isDir());
        QVERIFY(QFileInfo::exists(data + u"/Trash/info/Empty.trashinfo"_s));

        // A data folder that can't hold a Trash fails the removal and leaves the folder in place
        // (Qt would otherwise trash into the working folder and report success).
        QVERIFY(vault.write(u"Kept/a.md"_s, ourNote));
        // A regular file stands where a parent folder would be needed, so `blocker/data` cannot be
        // created.
        QFile blocker(vault.dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(vault.dir.filePath(u"blocker/data"_s)));
        QCOMPARE(removed(vault, u"Kept"_s), u"!Couldn't write to the vault: Kept couldn't be moved to the Trash (there is no Trash folder)"_s);
        QCOMPARE(vault.read(u"Kept/a.md"_s), ourNote);
    }

    void refusesFoldersItMayNotRemove()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Mixed/ours.md"_s, ourNote));
        QVERIFY(vault.write(u"Mixed/mine.md"_s, "# Mine\n"));
        QVERIFY(vault.write(u"File.md"_s, "x"));
        const QString outside = vault.dir.filePath(u"Outside"_s);
        QVERIFY(VaultFixtures::writeNote(outside, u"user.md"_s, "theirs"));
        QVERIFY(QFile::link(outside, vault.root + u"/Linked"_s));
        QVERIFY(vault.write(u"Wrapper/ours.md"_s, ourNote));
        QVERIFY(QFile::link(outside, vault.root + u"/Wrapper/inner"_s));

        ObsidianWriter::FolderRemoval removal;
        QCOMPARE(planned(vault, u"Mixed"_s, &removal), u"Mixed"_s);
        // The refusal lists just the note without the source mark, not Quorvel's own note beside
        // it.
        QCOMPARE(removal.audit.verdict.refusal->paths, QStringList { u"Mixed/mine.md"_s });
        QVERIFY(removed(vault, u"Mixed"_s).startsWith(u"!\"Mixed\" holds writing that isn't Quorvel's"_s));
        QVERIFY(vault.exists(u"Mixed/mine.md"_s));

        QCOMPARE(planned(vault, u"Linked"_s, &removal), u"Linked"_s);
        // The folder is itself a link that leads out of the vault, so it is refused for its path,
        // whatever it contains.
        QCOMPARE(removal.audit.verdict.refusal->kind, VaultFolderAudit::Refusal::Kind::unsafePath);
        QCOMPARE(removed(vault, u"Linked"_s), u"!\"Linked\" isn't a path inside the vault."_s);
        QVERIFY(QFileInfo::exists(outside + u"/user.md"_s));

        // The link inside is not followed: only the folder's own note is listed.
        QCOMPARE(planned(vault, u"Wrapper"_s, &removal), u"Wrapper"_s);
        QCOMPARE(removal.audit.quorvelNotes, QStringList { u"Wrapper/ours.md"_s });

        // Unlike the refusals above, a file or a missing folder makes the planning itself fail.
        QCOMPARE(planned(vault, u"File.md"_s), u"!Couldn't write to the vault: File.md is a file, not a folder"_s);
        QCOMPARE(planned(vault, u"Nowhere"_s), u"!Couldn't write to the vault: Nowhere doesn't exist"_s);
        QCOMPARE(planned(vault, u".obsidian"_s, &removal), u".obsidian"_s);
        QCOMPARE(removal.audit.verdict.refusal->kind, VaultFolderAudit::Refusal::Kind::hiddenFolder);
    }

    void readsNotesForTheAudit()
    {
        TestVault vault;
        // The source is trimmed and lower-cased, so `Quorvel ` with a trailing space is read as
        // `quorvel`.
        QVERIFY(vault.write(u"A/latin.md"_s, "---\nsource: Quorvel \n---\ncaf\xe9"));
        // The filler alone is one byte more than 2 MiB (2,097,152). A file this large is listed
        // with `isNote` false and no source, although its front matter names quorvel.
        QVERIFY(vault.write(u"A/big.md"_s, "---\nsource: quorvel\n---\n" + QByteArray(2'097'153, 'x')));
        const auto entries = ObsidianWriter::folderEntries(u"A"_s, vault.root);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 2);
        // Entries are matched by path, so the test does not depend on the order of the listing.
        for (const auto &entry : *entries) {
            if (entry.path == u"A/latin.md"_s)
                QCOMPARE(entry, (VaultFolderAudit::Entry { u"A/latin.md"_s, true, u"quorvel"_s }));
            else
                QCOMPARE(entry, (VaultFolderAudit::Entry { u"A/big.md"_s, false, std::nullopt }));
        }
    }

    void createsVaults()
    {
        TestVault vault;
        const QString parent = vault.dir.filePath(u"Vaults"_s);
        const VaultScaffold::VaultLocation chosen { VaultScaffold::VaultLocation::Kind::chosen, parent };
        const auto planned = VaultScaffold::plan(vault.services, u"Job"_s, chosen);
        // `std::get` throws if planning gave something other than a plan, which fails the test at
        // this point.
        const auto plan = std::get<VaultScaffold::Plan>(planned);
        QCOMPARE(NoteFixtures::failureOf(VaultScaffold::create(vault.services, plan)), QString());
        QFile settings(plan.path + u"/.obsidian/app.json"_s);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), QByteArray("{}\n"));
        // `entryList` sorts by name and leaves out hidden folders, so `.obsidian` is absent and
        // `categoryFolders` has to be in name order.
        QCOMPARE(QDir(plan.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot), plan.categoryFolders);
        // Creating a vault does not switch to it: the connected vault is still the fixture's.
        QCOMPARE(vault.vault->location(), std::optional(vault.root));

        // A folder that appeared after the plan is left alone.
        const auto second = std::get<VaultScaffold::Plan>(VaultScaffold::plan(vault.services, u"Late"_s, chosen));
        // Written between planning and creating, so `create` has to check the disk again and
        // cannot rely on the plan.
        QVERIFY(VaultFixtures::writeNote(second.path, u".obsidian/app.json"_s, R"({"theirs": true})"));
        QCOMPARE(NoteFixtures::failureOf(VaultScaffold::create(vault.services, second)), second.path + u" already exists. Pick a different name, or connect that folder if it's already a vault."_s);
        QFile theirs(second.path + u"/.obsidian/app.json"_s);
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray(R"({"theirs": true})"));
        // The refusal comes before any category folder is added.
        QCOMPARE(QDir(second.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(ObsidianWriterTest)
#include "obsidianwritertest.moc"

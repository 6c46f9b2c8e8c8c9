// Which folders may be removed, the refusal sentences, the vault's trash setting, and how a new
// vault is planned and described.
#include "vault/notes/VaultFolderRules.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using VaultFolderAudit::Entry;
using Kind = VaultFolderAudit::Refusal::Kind;

// Checks two sets of pure rules with plain values: VaultFolderAudit, which judges a folder by its
// path and then by its entries, and VaultScaffold, which turns a requested name into either a plan
// or a refusal. Audit entries are made by hand and need no files. Planning does look at the disk,
// so its tests work in a temporary directory. The sentences shown to the user are compared as
// well, so a change of wording has to be made here too.
Q_DECLARE_METATYPE(QList<VaultFolderAudit::Entry>)

namespace {

// The fields are the path, whether the entry is a note, and the source it names. This exact source
// is what makes a note count as the app's own.
Entry ours(const QString &path)
{
    return { path, true, u"quorvel"_s };
}

// A note that names no source, which the audit treats as somebody else's writing.
Entry theirs(const QString &path)
{
    return { path, true, std::nullopt };
}

} // namespace

class VaultFolderRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesUnsafeFolders_data()
    {
        QTest::addColumn<QString>("folder");
        // Enums travel through the table as int and are cast back for the comparison, which spares
        // registering them as meta types.
        QTest::addColumn<int>("kind");
        // An empty name, spaces and bare slashes all come down to nothing once cleaned, and
        // nothing means the vault's root.
        QTest::newRow("empty") << QString() << int(Kind::vaultRoot);
        QTest::newRow("spaces") << u"   "_s << int(Kind::vaultRoot);
        QTest::newRow("double slash") << u"//"_s << int(Kind::vaultRoot);
        QTest::newRow("absolute") << u"/Users/me/Vault/Notes"_s << int(Kind::unsafePath);
        QTest::newRow("home") << u"~/Notes"_s << int(Kind::unsafePath);
        QTest::newRow("parent") << u"../Other"_s << int(Kind::unsafePath);
        // Starts inside the vault but climbs one level more than it descends, so looking at the
        // first segment alone would miss it.
        QTest::newRow("parent inside") << u"Notes/../.."_s << int(Kind::unsafePath);
        QTest::newRow("config") << u".obsidian"_s << int(Kind::hiddenFolder);
        QTest::newRow("trash below") << u".trash/Old"_s << int(Kind::hiddenFolder);
        // A leading dot counts in any segment, not just the first. The ".." rows above also begin
        // with a dot but are reported as unsafe paths, the more exact reason.
        QTest::newRow("hidden deep") << u"Projects/.hidden"_s << int(Kind::hiddenFolder);
    }
    void refusesUnsafeFolders()
    {
        QFETCH(QString, folder);
        QFETCH(int, kind);
        // The single entry is one of the app's own notes, so a refusal here must come from the
        // folder's path and not from its contents.
        const auto result = VaultFolderAudit::audit(folder, { ours(u"x.md"_s) });
        QCOMPARE(result.verdict.kind, VaultFolderAudit::Verdict::Kind::refused);
        QCOMPARE(int(result.verdict.refusal->kind), kind);
        QVERIFY(result.quorvelNotes.isEmpty());
    }

    void judgesContents_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QStringList>("listed");
        // Hidden files don't count as contents, even a hidden note without a source, so this
        // folder is judged empty.
        QTest::newRow("hidden files only") << QList<Entry> { theirs(u"A/.DS_Store"_s), theirs(u"A/.pending.md"_s) }
                                           << int(VaultFolderAudit::Verdict::Kind::empty) << QStringList();
        // Given as b then a and expected as a then b: the audit sorts the notes it lists.
        QTest::newRow("two of ours") << QList<Entry> { ours(u"A/b.md"_s), ours(u"A/a.md"_s) }
                                     << int(VaultFolderAudit::Verdict::Kind::quorvelOnly)
                                     << QStringList { u"A/a.md"_s, u"A/b.md"_s };
        QTest::newRow("other source") << QList<Entry> { Entry { u"A/a.md"_s, true, u"quorvel-import"_s } }
                                      << int(VaultFolderAudit::Verdict::Kind::refused) << QStringList { u"A/a.md"_s };
        QTest::newRow("not a note") << QList<Entry> { Entry { u"A/a.pdf"_s, false, u"quorvel"_s } }
                                    << int(VaultFolderAudit::Verdict::Kind::refused) << QStringList { u"A/a.pdf"_s };
    }
    void judgesContents()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(int, verdict);
        QFETCH(QStringList, listed);
        // The folder is passed with spaces and extra slashes and has to come back as plain "A".
        const auto result = VaultFolderAudit::audit(u" A// "_s, entries);
        QCOMPARE(result.folder, u"A"_s);
        QCOMPARE(int(result.verdict.kind), verdict);
        QCOMPARE(result.quorvelNotes, listed);
    }

    void listsForeignFiles()
    {
        QList<Entry> entries { ours(u"Job/ours.md"_s) };
        // Added from 7 down to 1, so finding user1 first proves sorting. The app's own note in the
        // list is not counted among the seven.
        for (int i = 7; i >= 1; --i)
            entries.append(theirs(u"Job/user%1.md"_s.arg(i)));
        const auto result = VaultFolderAudit::audit(u"Job"_s, entries);
        const auto refusal = *result.verdict.refusal;
        QCOMPARE(refusal.total, 7);
        QCOMPARE(refusal.paths.first(), u"Job/user1.md"_s);
        // The total keeps the full count while the listed paths stop at five; the text below gets
        // its "2 more" from 7 minus 5.
        QCOMPARE(refusal.paths.size(), 5);
        const QString text = VaultFolderAudit::refusalText(refusal, u"Job"_s);
        QVERIFY(text.startsWith(u"\"Job\" holds writing that isn't Quorvel's"_s));
        QVERIFY(text.endsWith(u"- Job/user5.md\n- …and 2 more"_s));
        QCOMPARE(VaultFolderAudit::refusalText({ Kind::unsafePath, {}, 0 }, u"../x"_s),
            u"\"../x\" isn't a path inside the vault."_s);
    }

    void readsTheTrashSetting()
    {
        using VaultFolderAudit::TrashRoute;
        // No settings at all means the system trash, and so does content that can't be parsed, as
        // the last check shows.
        QCOMPARE(VaultFolderAudit::trashSetting(std::nullopt), TrashRoute::systemTrash);
        // The value is trimmed and compared without regard to case, so " Local " still selects the
        // vault's own trash.
        QCOMPARE(VaultFolderAudit::trashSetting(QByteArray(R"({"trashOption": " Local "})")), TrashRoute::vaultTrash);
        // "none" gives no route at all, which callers have to tell apart from the system trash
        // used as the default.
        QCOMPARE(VaultFolderAudit::trashSetting(QByteArray(R"({"trashOption": "none"})")), std::nullopt);
        QCOMPARE(VaultFolderAudit::trashSetting(QByteArray(R"({"trashOption": "system"})")), TrashRoute::systemTrash);
        QCOMPARE(VaultFolderAudit::trashSetting(QByteArray("nonsense")), TrashRoute::systemTrash);
    }

    void plansVaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // empty: refused with `refusal`
        // Compared only when the folder column is empty; the 0 in the rows that succeed is a
        // filler.
        QTest::addColumn<int>("refusal");
        QTest::newRow("plain") << u"Job Search"_s << u"Job Search"_s << 0;
        QTest::newRow("slash") << u"Job/Search"_s << QString() << int(VaultScaffold::Refusal::Kind::nameIsAPath);
        QTest::newRow("backslash") << u"Job\\Search"_s << QString() << int(VaultScaffold::Refusal::Kind::nameIsAPath);
        // Every character is one that cleaning removes, so no name is left to use.
        QTest::newRow("asterisks") << u"***"_s << QString() << int(VaultScaffold::Refusal::Kind::unusableName);
        // The outer spaces go, the colon becomes a hyphen and the trailing question marks are
        // dropped.
        QTest::newRow("cleaned") << u"  My:Vault??  "_s << u"My-Vault"_s << 0;
        QTest::newRow("long") << u"v"_s.repeated(80) << u"v"_s.repeated(60) << 0;
        // The 60th character an emoji (two UTF-16 units) or a letter with its accent: kept whole.
        QTest::newRow("long, emoji at the cut") << u"v"_s.repeated(59) + u"😀w"_s << u"v"_s.repeated(59) + u"😀"_s << 0;
        QTest::newRow("long, accent at the cut")
            << u"v"_s.repeated(59) + u"e\u0301w"_s << u"v"_s.repeated(59) + u"e\u0301"_s << 0;
        // "Main" is the connected vault that the test creates first, so the name is already taken
        // beside it.
        QTest::newRow("taken") << u"Main"_s << QString() << int(VaultScaffold::Refusal::Kind::alreadyExists);
    }
    void plansVaults()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(int, refusal);
        QTemporaryDir dir;
        const QString vaults = dir.filePath(u"Vaults"_s);
        QVERIFY(QDir().mkpath(vaults + u"/Main"_s));
        // "Beside the connected vault" means in that vault's parent, here Vaults. The Documents
        // path is passed too, but with a vault connected it is not used.
        const auto planned = VaultScaffold::plan(name, { VaultScaffold::VaultLocation::Kind::besideConnectedVault, {} },
            vaults + u"/Main"_s, dir.filePath(u"Documents"_s));
        if (folder.isEmpty()) {
            // std::get throws if the plan succeeded after all, so an unexpected success fails the
            // test instead of passing unnoticed.
            QCOMPARE(int(std::get<VaultScaffold::Refusal>(planned).kind), refusal);
            return;
        }
        const auto &plan = std::get<VaultScaffold::Plan>(planned);
        QCOMPARE(plan.name, folder);
        QCOMPARE(plan.path, vaults + u'/' + folder);
        QCOMPARE(plan.categoryFolders.size(), 10);
        // A vault is already connected, so the new one must not take its place.
        QVERIFY(!plan.becomesConnectedVault);
    }

    void describesPlans()
    {
        QTemporaryDir dir;
        // With no connected vault to sit beside, the plan falls back to the Documents folder and
        // the new vault becomes the connected one.
        const auto planned = VaultScaffold::plan(u"Job"_s, { VaultScaffold::VaultLocation::Kind::besideConnectedVault, {} },
            std::nullopt, dir.filePath(u"Documents"_s));
        const auto &plan = std::get<VaultScaffold::Plan>(planned);
        QCOMPARE(plan.path, dir.filePath(u"Documents/Job"_s));
        QVERIFY(plan.becomesConnectedVault);
        // The temporary directory is passed as the home directory, which is why the path is
        // shortened to start with "~".
        QCOMPARE(VaultScaffold::displayPath(plan, dir.path()), u"~/Documents/Job"_s);
        const QString text = VaultScaffold::createdText(plan, u"Job"_s, false, dir.path());
        QVERIFY(text.startsWith(u"Created a vault at ~/Documents/Job. Category folders: Companies, Decisions,"_s));
        QVERIFY(text.contains(u"It is now the connected vault"_s));
        QVERIFY(text.contains(u"IMPORTANT: organized memory is switched off"_s));
        // The same call with no value as its second argument leaves the warning out, so the
        // warning depends on that argument and not on the false after it alone.
        QVERIFY(!VaultScaffold::createdText(plan, std::nullopt, false, dir.path()).contains(u"IMPORTANT"_s));
        QCOMPARE((VaultScaffold::Refusal { VaultScaffold::Refusal::Kind::alreadyExists, u"/x/Job"_s }.text()),
            u"/x/Job already exists. Pick a different name, or connect that folder if it's already a vault."_s);
    }
};

// No windows are involved, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(VaultFolderRulesTest)
#include "vaultfolderrulestest.moc"

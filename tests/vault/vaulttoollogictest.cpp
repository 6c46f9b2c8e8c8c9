#include "vault/VaultToolLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

VaultHit hitWith(QString text, QStringList links = {}, VaultHit::Reason reason = VaultHit::Reason::direct())
{
    return { { u"Projects/Atlas.md"_s, u"Atlas"_s, { u"Goals"_s, u"Q3"_s }, std::move(text), { u"work"_s, u"p/a"_s },
                 std::move(links) },
        1.0, std::move(reason), 0 };
}

} // namespace

class VaultToolLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void specsNameTheThreeTools()
    {
        const QList<QJsonObject> specs = VaultToolLogic::toolSpecs();
        QCOMPARE(specs.size(), 3);
        QCOMPARE(specs[2][u"name"_s].toString(), u"save_note"_s);
        const QJsonObject body = specs[2][u"input_schema"_s][u"properties"_s][u"body"_s].toObject();
        QVERIFY(body[u"description"_s].toString().endsWith(u"Keep it under 2000 characters."_s));
        QCOMPARE(specs[2][u"description"_s].toString().count(u"\n\n"_s), 3);
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("path");
        QTest::newRow("blank query") << QByteArray("{\"query\":\"   \",\"path\":\"  \"}") << QString() << QString() << QString();
        QTest::newRow("tag with hashes and case") << QByteArray("{\"query\":\" atlas \",\"tag\":\" #Design# \"}")
                                                  << u"atlas"_s << u"design"_s << QString();
        QTest::newRow("tag only hashes") << QByteArray("{\"query\":\"x\",\"tag\":\"###\"}") << u"x"_s << QString() << QString();
        QTest::newRow("nested tag keeps slash") << QByteArray("{\"query\":\"x\",\"tag\":\"#Project/\"}") << u"x"_s
                                                << u"project/"_s << QString();
        QTest::newRow("wikilink path") << QByteArray("{\"path\":\"[[Weekly Review]]\"}") << QString() << QString()
                                       << u"Weekly Review"_s;
        QTest::newRow("leading slash") << QByteArray("{\"path\":\"/etc/hosts\"}") << QString() << QString()
                                       << u"etc/hosts"_s;
        QTest::newRow("wrong types") << QByteArray("{\"query\":3,\"path\":[\"a\"]}") << QString() << QString() << QString();
    }
    void readers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, query);
        QFETCH(QString, tag);
        QFETCH(QString, path);
        const QJsonObject input = QJsonDocument::fromJson(json).object();
        const auto search = VaultToolLogic::query(input);
        QCOMPARE(search ? search->query : QString(), query);
        QCOMPARE(search && search->tag ? *search->tag : QString(), tag);
        QCOMPARE(VaultToolLogic::path(input).value_or(QString()), path);
    }

    void saveNoteInput()
    {
        QVERIFY(!VaultToolLogic::saveNoteInput(object("{\"title\":\"Kept\",\"body\":\"  \"}")));
        const QString title(100, u't');
        const QJsonObject input { { u"title"_s, title }, { u"body"_s, QString(2500, u'b') },
            { u"tags"_s, QJsonArray { u"#Deep Work"_s, u"deep work"_s, 7, u""_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
            { u"folder"_s, u" /Projects/Ideas/ "_s } };
        const auto parsed = VaultToolLogic::saveNoteInput(input);
        QVERIFY(parsed);
        QCOMPARE(parsed->title.size(), 80);
        QCOMPARE(parsed->body.size(), 2000);
        QCOMPARE(parsed->tags, (QStringList { u"deep-work"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
        QCOMPARE(parsed->folder, std::optional(u"Projects/Ideas"_s));
        QVERIFY(VaultToolLogic::saveNoteInput(object("{\"body\":\"x\",\"tags\":\"a, b\"}"))->tags.isEmpty());
    }

    void searchResultText()
    {
        QList<VaultHit> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(hitWith(u"text"_s));
        const QString many = VaultToolLogic::searchResultText(twelve, u"atlas"_s, std::nullopt);
        QVERIFY(many.startsWith(u"12 results from the user's vault."_s));
        QCOMPARE(many.count(u"path: Projects/Atlas.md"_s), 6);
        QVERIFY(VaultToolLogic::searchResultText({ hitWith(u"x"_s) }, u"a"_s, std::nullopt)
                    .startsWith(u"1 result from the user's vault."_s));
        QCOMPARE(VaultToolLogic::searchResultText({}, u"atlas"_s, u"work"_s),
            u"No notes in the vault match \"atlas\" with the tag #work. The vault has nothing written on this — say so "
            u"rather than guessing, and answer from general knowledge only if that is still useful."_s);
    }

    void hitBlock()
    {
        QStringList links;
        for (int i = 0; i < 12; ++i)
            links.append(u"L%1"_s.arg(i));
        const QString block = VaultToolLogic::hitBlock(hitWith(u"body"_s, links, VaultHit::Reason::linkedFrom(u"Hub"_s)));
        QCOMPARE(block,
            u"path: Projects/Atlas.md\nnote: Atlas > Goals > Q3\ntags: #work #p/a\nfound via: linked from Hub\n"
            u"links to: [[L0]], [[L1]], [[L2]], [[L3]], [[L4]], [[L5]], [[L6]], [[L7]]\n---\nbody"_s);
        QVERIFY(VaultToolLogic::hitBlock(hitWith(u"b"_s, {}, VaultHit::Reason::backlinkFrom(u"Hub"_s)))
                    .contains(u"found via: this note links to Hub"_s));
    }

    void excerpt()
    {
        QString words;
        while (words.size() < 2000)
            words += u"word "_s;
        const QString cut = VaultToolLogic::excerpt(words);
        QVERIFY(cut.endsWith(u"word…"_s));
        QVERIFY(cut.size() <= 701);
        const QString exact(700, u'x');
        QCOMPARE(VaultToolLogic::excerpt(exact), exact);
    }

    void readNoteText()
    {
        QCOMPARE(VaultToolLogic::readNoteText(u"../secrets.md"_s, {}),
            u"No note at \"../secrets.md\". It may have been renamed or deleted. Use search_vault to find the right one "
            u"rather than guessing a path."_s);
        const QList<ObsidianChunk> chunks {
            { u"n.md"_s, u"N"_s, {}, u"Intro"_s, { u"b"_s, u"a"_s }, { u"X"_s } },
            { u"n.md"_s, u"N"_s, { u"Top"_s, u"Part"_s }, u"One"_s, { u"a"_s }, { u"Y"_s, u"X"_s } },
            { u"n.md"_s, u"N"_s, { u"Top"_s, u"Part"_s }, u"Two"_s, {}, {} },
        };
        QCOMPARE(VaultToolLogic::readNoteText(u"n.md"_s, chunks),
            u"path: n.md\ntitle: N\ntags: #a #b\nlinks to: [[X]], [[Y]]\n---\nIntro\n\n## Part\n\nOne\n\n## Part\n\nTwo"_s);
        const QList<ObsidianChunk> exact { { u"l.md"_s, u"L"_s, {}, QString(6000, u'x'), {}, {} } };
        QVERIFY(!VaultToolLogic::readNoteText(u"l.md"_s, exact).contains(u"[Note truncated"_s));
        const QList<ObsidianChunk> over { { u"l.md"_s, u"L"_s, {}, QString(6001, u'x'), {}, {} } };
        QVERIFY(VaultToolLogic::readNoteText(u"l.md"_s, over)
                    .endsWith(QString(6000, u'x') + u"\n\n[Note truncated — this is the first 6000 characters.]"_s));
    }

    void safePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("parent") << u"../x.md"_s << false;
        QTest::newRow("inner parent") << u"a/../../x.md"_s << false;
        QTest::newRow("absolute") << u"/x.md"_s << false;
        QTest::newRow("home") << u"~/x.md"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dots in a name") << u"a/..b/x..md"_s << true;
    }
    void safePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(VaultToolLogic::isSafeRelativePath(path), safe);
    }
};

QTEST_GUILESS_MAIN(VaultToolLogicTest)
#include "vaulttoollogictest.moc"

// The clipboard history store: which copies are remembered, duplicates and the 200-entry limit,
// monitoring off and on, and its sealed file: round trip, plain JSON, a damaged file set aside,
// copies made while loading, clearing and out-of-order saves.
#include "ClipboardTestSupport.h"

#include "base/json/JsonCoding.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The copies set aside next to the file, by file name.
QStringList clipboardAsideCopies(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({ info.fileName() + u".unreadable-*"_s }, QDir::Files, QDir::Name);
}

ClipboardEntry storedEntry(const QString &text, double secondsSince2001, std::optional<QString> source = {})
{
    return ClipboardEntry { QUuid::createUuid(), text, *JsonCoding::dateFromReferenceSeconds(secondsSince2001),
        std::move(source) };
}

/// Starts the store and waits until the file is read and the save that ends the load is written.
void startAndSettle(ClipboardHistory &history)
{
    history.start();
    QCoro::waitFor(history.idle());
    QVERIFY(history.isLoaded());
}

} // namespace

class ClipboardHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captureRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<bool>("recorded");
        const QStringList plain;
        const QStringList hint { u"x-kde-passwordManagerHint"_s };
        QTest::newRow("plain text") << u"abc"_s << plain << QByteArray() << true;
        QTest::newRow("surrounding whitespace kept") << u"  abc\n"_s << plain << QByteArray() << true;
        QTest::newRow("only spaces and newlines") << u" \n\t \n"_s << plain << QByteArray() << false;
        QTest::newRow("marked secret by a password manager") << u"hunter22"_s << hint << QByteArray("secret") << false;
        QTest::newRow("hint without the secret value") << u"abc"_s << hint << QByteArray("public") << true;
        QTest::newRow("20,000 characters") << QString(20000, u'x') << plain << QByteArray() << true;
        QTest::newRow("20,001 characters") << QString(20001, u'x') << plain << QByteArray() << false;
        // Counted as user-perceived characters: 20,000 accented letters are 40,000 code units.
        QTest::newRow("20,000 decomposed letters")
            << QString(u"e\u0301"_s).repeated(20000) << plain << QByteArray() << true;
        QTest::newRow("password assignment") << u"password: swordfish"_s << plain << QByteArray() << false;
        QTest::newRow("API key inside prose")
            << u"use sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789 here"_s << plain << QByteArray() << false;
        QTest::newRow("only a card number") << u"4111 1111 1111 1111"_s << plain << QByteArray() << true;
    }

    void captureRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, types);
        QFETCH(QByteArray, marker);
        QFETCH(bool, recorded);
        HistoryFixture f;
        f.clipboard.copy(text, types, marker);
        f.history->checkPasteboard();
        QCOMPARE(f.texts(), recorded ? QStringList { text } : QStringList {});
        // Examined once: the next poll without a new copy records nothing either way.
        f.history->checkPasteboard();
        QCOMPARE(f.history->count(), recorded ? 1 : 0);
    }

    void copiesWithoutTextAndOlderContentsAreIgnored()
    {
        HistoryFixture f;
        f.clipboard.copy(u"there before the store"_s);
        f.open({});
        f.history->checkPasteboard();
        f.clipboard.copyWithoutText();
        f.history->checkPasteboard();
        QVERIFY(f.history->entries().isEmpty());
    }

    void duplicatesMoveToTheTopAsNewEntries()
    {
        HistoryFixture f;
        f.setFront(u"Notes"_s);
        f.copy(u"abc"_s);
        const ClipboardEntry first = f.history->entries().first();
        f.copy(u"abc "_s);
        f.copy(u"Abc"_s);
        f.clock.advance(5s);
        f.setFront(u"Mail"_s);
        f.copy(u"abc"_s);
        QCOMPARE(f.texts(), (QStringList { u"abc"_s, u"Abc"_s, u"abc "_s }));
        const ClipboardEntry again = f.history->entries().first();
        QVERIFY(again.id != first.id);
        QCOMPARE(again.sourceApp, u"Mail"_s);
        QCOMPARE(first.copiedAt.secsTo(again.copiedAt), 5);
        QCOMPARE(f.history->entries().at(1).sourceApp, u"Notes"_s);
    }

    void ownCopiesCarryTheDisplayName()
    {
        // The desktop knows this process by its internal class name; the history shows the app's name.
        QGuiApplication::setApplicationDisplayName(u"Quorvel"_s);
        HistoryFixture f;
        f.front = RunningApplication { 1, u"pravel"_s, {}, true };
        f.copy(u"from the panel"_s);
        QCOMPARE(f.history->entries().first().sourceApp, u"Quorvel"_s);
        f.setFront(u"pravel"_s); // another process that happens to share the class name
        f.copy(u"from elsewhere"_s);
        QCOMPARE(f.history->entries().first().sourceApp, u"pravel"_s);
    }

    void keepsTheTwoHundredNewest()
    {
        HistoryFixture f;
        for (int i = 0; i <= 200; ++i)
            f.copy(QString::number(i));
        QCOMPARE(f.history->count(), 200);
        QCOMPARE(f.texts().first(), u"200"_s);
        QCOMPARE(f.texts().last(), u"1"_s);
    }

    void copiesWhileOffAreNeverRecorded()
    {
        HistoryFixture f;
        f.history->setEnabled(true);
        QVERIFY(f.history->isMonitoring());
        f.history->setEnabled(false);
        QVERIFY(!f.history->isMonitoring());
        f.clipboard.copy(u"while off"_s);
        f.history->setEnabled(true);
        f.history->checkPasteboard();
        QVERIFY(f.history->entries().isEmpty());
        f.copy(u"after"_s);
        QCOMPARE(f.texts(), QStringList { u"after"_s });
        f.history->setEnabled(false);
        QCOMPARE(f.texts(), QStringList { u"after"_s }); // turning off keeps what is remembered
    }

    void startFollowsTheSetting()
    {
        HistoryFixture f;
        f.settings.setValue(SettingsKeys::clipboardHistoryEnabled, false);
        f.history->start();
        QVERIFY(!f.history->isMonitoring());
        f.settings.setStoredValue(u"clipboardHistoryEnabled"_s, u"no"_s);
        QVERIFY(ClipboardHistory::isEnabled(f.settings)); // not a Boolean: on
        QCoro::waitFor(f.history->idle());
    }

    void removedEntryComesBackAsNew()
    {
        HistoryFixture f;
        f.copy(u"abc"_s);
        f.copy(u"def"_s);
        const QUuid removed = f.history->entries().at(1).id;
        f.history->remove(removed);
        QCOMPARE(f.texts(), QStringList { u"def"_s });
        f.copy(u"abc"_s);
        QCOMPARE(f.texts(), (QStringList { u"abc"_s, u"def"_s }));
        QVERIFY(f.history->entries().first().id != removed);
    }

    void lastOtherAppIgnoresThisApplication()
    {
        HistoryFixture f;
        f.setFront(u"Editor"_s);
        f.history->start();
        QCOMPARE(f.history->lastOtherApp()->localizedName, u"Editor"_s);
        QCoro::waitFor(f.history->idle());
        f.front = RunningApplication { 1, u"Quorvel"_s, {}, true };
        f.open({});
        f.history->start();
        QVERIFY(!f.history->lastOtherApp());
        QCoro::waitFor(f.history->idle());
    }

    void fileRoundTripIsSealed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        {
            HistoryFixture f(path);
            startAndSettle(*f.history);
            f.setFront(u"Notes"_s);
            f.copy(u"first secret-free text"_s);
            f.front.reset();
            f.copy(u"second"_s);
            QCoro::waitFor(f.history->idle());
            const QByteArray bytes = readAll(path);
            QVERIFY(bytes.startsWith("enc1:"));
            QVERIFY(!bytes.contains("second"));

            const std::optional<QString> opened = AtRestEnvelope::open(QString::fromUtf8(bytes), fixedKey());
            QVERIFY(opened);
            const QJsonArray array = QJsonDocument::fromJson(opened->toUtf8()).array();
            QCOMPARE(array.size(), 2);
            const QJsonObject newest = array.at(0).toObject();
            QCOMPARE(newest.value(u"id"_s).toString(), JsonCoding::uuidText(f.history->entries().first().id));
            QVERIFY(!newest.contains(u"sourceApp"_s));
            QCOMPARE(newest.value(u"copiedAt"_s).toDouble(),
                JsonCoding::secondsSinceReferenceDate(f.history->entries().first().copiedAt));
            QCOMPARE(array.at(1).toObject().value(u"sourceApp"_s).toString(), u"Notes"_s);

            HistoryFixture next(path);
            startAndSettle(*next.history);
            QCOMPARE(next.history->entries(), f.history->entries());
        }
    }

    void plainJsonLoadsAndIsResealed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        const QList<ClipboardEntry> stored { storedEntry(u"kept"_s, 700000000.5, u"Mail"_s) };
        QVERIFY(writeAll(path, ClipboardEntry::encodeList(stored)));
        HistoryFixture f(path);
        startAndSettle(*f.history);
        QCOMPARE(f.history->entries(), stored);
        QVERIFY(readAll(path).startsWith("enc1:"));
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("envelope of another key")
            << AtRestEnvelope::seal(u"[]"_s, *AtRestKey::fromBytes(QByteArray(32, '\x01')))->toUtf8();
        QTest::newRow("bad base64") << QByteArray("enc1:###");
        QTest::newRow("not an array") << QByteArray("{\"id\":1}");
        QTest::newRow("an entry without text")
            << QByteArray("[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"copiedAt\":1}]");
    }

    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        QVERIFY(writeAll(path, bytes));
        HistoryFixture f(path);
        startAndSettle(*f.history);
        QVERIFY(f.history->entries().isEmpty());
        const QStringList aside = clipboardAsideCopies(path);
        QCOMPARE(aside.size(), 1);
        const QString copy = QFileInfo(path).dir().filePath(aside.first());
        QCOMPARE(readAll(copy), bytes);
        f.copy(u"new"_s);
        QCoro::waitFor(f.history->idle());
        QVERIFY(readAll(path).startsWith("enc1:"));
        QCOMPARE(readAll(copy), bytes);

        // A second damaged file gets a name of its own; the first copy stays.
        QVERIFY(writeAll(path, bytes));
        HistoryFixture again(path);
        startAndSettle(*again.history);
        QCOMPARE(clipboardAsideCopies(path).size(), 2);
        QCOMPARE(readAll(copy), bytes);
    }

    void copiesDuringTheLoadGoOnTop()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        const QList<ClipboardEntry> stored { storedEntry(u"abc"_s, 1000), storedEntry(u"old"_s, 900) };
        QVERIFY(writeAll(
            path, AtRestEnvelope::seal(QString::fromUtf8(ClipboardEntry::encodeList(stored)), fixedKey())->toUtf8()));
        HistoryFixture f(path);
        f.history->start();
        f.copy(u"abc"_s);
        f.copy(u"newest"_s);
        QVERIFY(!f.history->isLoaded());
        QCoro::waitFor(f.history->idle());
        QCOMPARE(f.texts(), (QStringList { u"newest"_s, u"abc"_s, u"old"_s }));
        QVERIFY(f.history->entries().at(1).id != stored.first().id);

        HistoryFixture next(path);
        startAndSettle(*next.history);
        QCOMPARE(next.history->entries(), f.history->entries());
    }

    void clearingDeletesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        HistoryFixture f(path);
        startAndSettle(*f.history);
        f.copy(u"abc"_s);
        QCoro::waitFor(f.history->idle());
        QVERIFY(QFile::exists(path));
        f.history->setEntries({});
        f.history->scheduleSave();
        QCoro::waitFor(f.history->idle());
        QVERIFY(!QFile::exists(path));
        HistoryFixture next(path);
        startAndSettle(*next.history);
        QVERIFY(next.history->entries().isEmpty());
    }

    void olderSnapshotNeverOverwritesNewer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clipboard-history.enc"_s);
        auto file = sealedFile(path);
        const QList<ClipboardEntry> newer { storedEntry(u"newer"_s, 2) };
        QCoro::waitFor(file->save(newer, 2));
        QCoro::waitFor(file->save({ storedEntry(u"older"_s, 1) }, 1));
        QCoro::waitFor(file->save({}, 2));
        QCOMPARE(QCoro::waitFor(file->load()), std::optional(newer));
    }
};

QTEST_MAIN(ClipboardHistoryTest)
#include "clipboardhistorytest.moc"

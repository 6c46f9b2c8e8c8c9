// The attachment strip under the composer: what one document's chip shows (icon, name, badge and
// tooltip), when the strip shows beside an open section, and the strip drawn offscreen in the
// compact column and in the chat body, with the "Reading…" chip and a ✕ that removes its document.
#include "../support/QuickItems.h"
#include "RootScreenScene.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/composer/AttachmentStripLogic.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;
using Kind = AttachedDocument::Kind;

namespace {

AttachedDocument document(
    const QString &name, Kind kind = Kind::file, bool truncated = false, std::optional<int> indexedPages = std::nullopt)
{
    AttachedDocument made;
    made.filename = name;
    made.kind = kind;
    made.truncated = truncated;
    if (indexedPages)
        made.indexed = DocumentSearchLogic::DocumentInfo { u"DOC-1"_s, name, *indexedPages };
    return made;
}

} // namespace

class AttachmentStripTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void chipShowsKindNameAndBadge_data()
    {
        QTest::addColumn<AttachedDocument>("document");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("short file read whole")
            << document(u"plan.md"_s) << u"doc.fill"_s << u"plan.md"_s << QString() << QString();
        QTest::newRow("indexed in full")
            << document(u"spec.pdf"_s, Kind::file, false, 12) << u"doc.fill"_s << u"spec.pdf"_s << u"12 pg"_s
            << u"Indexed on this computer — relevant passages are sent with each message, not the whole file."_s;
        QTest::newRow("indexed up to the size limit, no grouping")
            << document(u"book.pdf"_s, Kind::file, true, 1200) << u"doc.fill"_s << u"book.pdf"_s << u"1200 pg"_s
            << u"Indexed on this computer up to page 1200 — the rest was past the size limit. Relevant passages are "
               u"sent with each message."_s;
        QTest::newRow("trimmed, not indexed")
            << document(u"log.txt"_s, Kind::file, true) << u"doc.fill"_s << u"log.txt"_s << u"trimmed"_s
            << u"Past the size limit — only the beginning was read."_s;
        QTest::newRow("pasted text") << document(u"Pasted from clipboard"_s, Kind::pasted) << u"doc.on.clipboard.fill"_s
                                     << u"Pasted from clipboard"_s << QString() << QString();
        QTest::newRow("screen capture") << document(u"Firefox"_s, Kind::screen) << u"viewfinder"_s
                                        << u"Screen · Firefox"_s << QString() << QString();
        QTest::newRow("screen capture without a name")
            << document(QString(), Kind::screen) << u"viewfinder"_s << u"Screen · "_s << QString() << QString();
        QTest::newRow("image") << document(u"shot.png"_s, Kind::image) << u"photo.fill"_s << u"shot.png"_s << QString()
                               << QString();
    }

    void chipShowsKindNameAndBadge()
    {
        QFETCH(AttachedDocument, document);
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QFETCH(QString, tooltip);
        const AttachmentStripLogic::Chip chip = AttachmentStripLogic::chip(document);
        QCOMPARE(chip.symbol, symbol);
        QCOMPARE(chip.name, name);
        QCOMPARE(chip.badge, badge);
        QCOMPARE(chip.badgeTooltip, tooltip);
    }

    void stripShowsBesideSomeSections_data()
    {
        QTest::addColumn<std::optional<SpotlightBodySection>>("section");
        QTest::addColumn<bool>("shows");
        using S = SpotlightBodySection;
        QTest::newRow("no section") << std::optional<S>() << true;
        QTest::newRow("answer") << std::optional<S>(S::response) << true;
        QTest::newRow("history") << std::optional<S>(S::history) << true;
        QTest::newRow("clipboard") << std::optional<S>(S::clipboard) << true;
        QTest::newRow("memory change") << std::optional<S>(S::memoryChange) << true;
        QTest::newRow("calendar deletion") << std::optional<S>(S::calendarDelete) << true;
        QTest::newRow("projects") << std::optional<S>(S::projects) << false;
        QTest::newRow("skills") << std::optional<S>(S::skills) << false;
        QTest::newRow("note") << std::optional<S>(S::note) << false;
        QTest::newRow("repository") << std::optional<S>(S::repo) << false;
        QTest::newRow("actions") << std::optional<S>(S::actions) << false;
        QTest::newRow("release") << std::optional<S>(S::release) << false;
    }

    void stripShowsBesideSomeSections()
    {
        QFETCH(std::optional<SpotlightBodySection>, section);
        QFETCH(bool, shows);
        QCOMPARE(AttachmentStripLogic::showsAttachmentStrip(section, 1, 0), shows);
        // A file still being read, none attached yet, is enough.
        QCOMPARE(AttachmentStripLogic::showsAttachmentStrip(section, 0, 1), shows);
        QVERIFY(!AttachmentStripLogic::showsAttachmentStrip(section, 0, 0));
    }

    void stripDrawsChipsAndRemovesOne()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        ManualClock clock;
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        SpotlightViewModel model(environment);
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QQuickItem *root = scene.root.get();
        const auto visible = [&](const QString &name) { return itemsNamed(root, name, Visibility::VisibleOnly); };

        QVERIFY(visible(u"attachmentStrip"_s).isEmpty());
        QVERIFY(visible(u"attachmentStripHairline"_s).isEmpty());

        const QList<AttachedDocument> documents { document(u"plan.md"_s), document(u"Firefox"_s, Kind::screen),
            document(u"a-very-long-quarterly-report-name-that-will-not-fit-in-the-chip.pdf"_s, Kind::file, true) };
        model.setAttachedDocuments(documents);
        QTRY_COMPARE(visible(u"attachmentStrip"_s).size(), 1);
        QTRY_COMPARE(visible(u"attachmentStrip"_s).first()->opacity(), 1.0);
        QCOMPARE(visible(u"attachmentStripHairline"_s).size(), 1);
        QCOMPARE(textsOf(root, u"documentChipName"_s, Visibility::VisibleOnly),
            (QStringList { u"plan.md"_s, u"Screen · Firefox"_s, documents.at(2).filename }));
        QList<QQuickItem *> names = visible(u"documentChipName"_s);
        QCOMPARE(names.at(2)->width(), 150.0);
        QCOMPARE(visible(u"documentChipBadge"_s).size(), 1);
        QVERIFY(visible(u"readingChip"_s).isEmpty());

        // Typing changes the view's state but leaves the chips as they are.
        QPointer<QQuickItem> firstName(names.at(0));
        model.setQuery(u"summarise these"_s);
        QCoreApplication::processEvents();
        QVERIFY(firstName);

        // The ✕ of the middle chip removes only that document; the others keep their order.
        QList<QQuickItem *> removes = visible(u"documentChipRemoveButton"_s);
        QCOMPARE(removes.size(), 3);
        QTRY_COMPARE(removes.at(1)->opacity(), 1.0);
        QQuickItem *remove = removes.at(1);
        const QPointF centre = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2));
        QTest::mouseClick(&scene.window, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(model.attachedDocuments(), (QList<AttachedDocument> { documents.at(0), documents.at(2) }));
        QTRY_COMPARE(textsOf(root, u"documentChipName"_s, Visibility::VisibleOnly),
            (QStringList { u"plan.md"_s, documents.at(2).filename }));

        // A file being read: the strip ends with one "Reading…" chip, even with nothing attached.
        model.setAttachedDocuments({});
        const QString path = m_dir.filePath(u"notes.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes");
        file.close();
        model.attachFiles(QUrl::fromLocalFile(path));
        model.attachFiles(QUrl::fromLocalFile(path));
        QTRY_COMPARE(visible(u"readingChip"_s).size(), 1);
        QCOMPARE(textsOf(root, u"readingChipText"_s, Visibility::VisibleOnly), QStringList { u"Reading…"_s });
        QCOMPARE(visible(u"attachmentStrip"_s).size(), 1);
        QTRY_COMPARE(model.attachedDocuments().size(), 2);
        QTRY_VERIFY(visible(u"readingChip"_s).isEmpty());
        QTRY_COMPARE(visible(u"documentChipName"_s).size(), 2);
    }

    void chatBodyShowsTheStripUnderTheTranscript()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        ManualClock clock;
        EventBus bus;
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        SpotlightViewModel model(environment);
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        RootScreenScene scene;
        QVERIFY2(scene.createScreen(
                     u"ChatModeBody.qml"_s, { { u"viewState"_s, QVariant::fromValue(static_cast<QObject *>(&view)) } }),
            qPrintable(scene.error));
        QVERIFY(scene.show(QSize(600, 400)));
        QQuickItem *body = scene.root.get();
        const auto visible = [&](const QString &name) { return itemsNamed(body, name, Visibility::VisibleOnly); };

        QVERIFY(visible(u"chatAttachmentStrip"_s).isEmpty());
        QVERIFY(visible(u"chatAttachmentStripHairline"_s).isEmpty());
        // The projects flag does not hide it here.
        model.setProperty("showingProjects", true);
        model.setAttachedDocuments({ document(u"plan.md"_s) });
        QTRY_COMPARE(visible(u"chatAttachmentStrip"_s).size(), 1);
        QCOMPARE(visible(u"chatAttachmentStripHairline"_s).size(), 1);
        QCOMPARE(textsOf(visible(u"chatAttachmentStrip"_s).first(), u"documentChipName"_s, Visibility::VisibleOnly),
            QStringList { u"plan.md"_s });
        model.setAttachedDocuments({});
        QTRY_VERIFY(visible(u"chatAttachmentStrip"_s).isEmpty());
        QVERIFY(visible(u"chatAttachmentStripHairline"_s).isEmpty());
    }
};

QTEST_MAIN(AttachmentStripTest)
#include "attachmentstriptest.moc"

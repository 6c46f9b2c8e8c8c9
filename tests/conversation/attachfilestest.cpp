// Files attached from the composer: the five-item limit that counts files still loading, the read
// of text and image files off the main thread with the extractor's sentences for what fails, and
// the removal of one document.
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QString limitText = u"You can attach up to 5 files per message."_s;

AttachedDocument pasted(const QString &name)
{
    AttachedDocument document;
    document.filename = name;
    document.text = name;
    document.kind = AttachedDocument::Kind::pasted;
    return document;
}

QList<AttachedDocument> pastedDocuments(int count)
{
    QList<AttachedDocument> documents;
    for (int i = 0; i < count; ++i)
        documents.append(pasted(u"note %1"_s.arg(i + 1)));
    return documents;
}

/// Lets the worker threads finish and their results reach the main thread.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class AttachFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.summaries = nullptr;
        return std::make_unique<SpotlightViewModel>(environment);
    }

    QUrl fixture(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        write(u"notes.txt"_s, "Ship the beta on Friday.\n");
        write(u"budget.xlsx"_s, "PK\x03\x04 not really a workbook");
        write(u"broken.png"_s, "this is not a picture");
        write(u"blank.md"_s, "  \n\n ");
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_dir.filePath(u"Shot.PNG"_s), "PNG"));
    }

    void readsOneFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind"); // -1: refused
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const int refused = -1;
        QTest::newRow("text file") << u"notes.txt"_s << int(AttachedDocument::Kind::file)
                                   << u"Ship the beta on Friday.\n"_s << QString();
        QTest::newRow("image file, upper-case extension")
            << u"Shot.PNG"_s << int(AttachedDocument::Kind::image) << QString() << QString();
        QTest::newRow("unsupported format")
            << u"budget.xlsx"_s << refused << QString()
            << u".xlsx files are not supported. Attach an image, PDF, DOCX, or text file."_s;
        QTest::newRow("undecodable image")
            << u"broken.png"_s << refused << QString() << u"Could not read that image."_s;
        QTest::newRow("missing image") << u"gone.jpg"_s << refused << QString() << u"Could not read the document."_s;
        QTest::newRow("blank text") << u"blank.md"_s << refused << QString() << u"The document appears to be empty."_s;
    }

    void readsOneFile()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, error);
        auto viewModel = makeViewModel();
        // An earlier problem is cleared by the new attempt.
        viewModel->setProperty("documentError", u"Could not read that image."_s);

        viewModel->attachFiles(fixture(file));
        QCOMPARE(viewModel->loadingDocumentCount(), 1);
        QVERIFY(viewModel->property("documentError").toString().isEmpty());
        QVERIFY(viewModel->attachedDocuments().isEmpty()); // published later, on the main thread

        QTRY_COMPARE(viewModel->loadingDocumentCount(), 0);
        QCOMPARE(viewModel->property("documentError").toString(), error);
        if (kind < 0) {
            QVERIFY(viewModel->attachedDocuments().isEmpty());
            return;
        }
        QCOMPARE(viewModel->attachedDocuments().size(), 1);
        const AttachedDocument &document = viewModel->attachedDocuments().constFirst();
        QCOMPARE(int(document.kind), kind);
        QCOMPARE(document.filename, file);
        QCOMPARE(document.text, text);
        QVERIFY(!document.truncated);
        QCOMPARE(document.image.has_value(), kind == int(AttachedDocument::Kind::image));
        if (document.image)
            QCOMPARE(document.image->mediaType, u"image/png"_s);
    }

    void limitCountsFilesStillLoading()
    {
        auto viewModel = makeViewModel();
        viewModel->setAttachedDocuments(pastedDocuments(4));
        QVERIFY(viewModel->canAttachMoreDocuments());

        viewModel->attachFiles(fixture(u"notes.txt"_s));
        QCOMPARE(viewModel->loadingDocumentCount(), 1);
        QVERIFY(!viewModel->canAttachMoreDocuments());

        // Four attached and one loading: the next file is refused and the count stays.
        viewModel->attachFiles(fixture(u"Shot.PNG"_s));
        QCOMPARE(viewModel->loadingDocumentCount(), 1);
        QCOMPARE(viewModel->property("documentError").toString(), limitText);

        QTRY_COMPARE(viewModel->loadingDocumentCount(), 0);
        QCOMPARE(viewModel->attachedDocuments().size(), 5);
        QCOMPARE(viewModel->attachedDocuments().constLast().filename, u"notes.txt"_s);
        QCOMPARE(viewModel->property("documentError").toString(), limitText);
        settle();
        QCOMPARE(viewModel->attachedDocuments().size(), 5);
    }

    void fileFinishingAfterTheListFilledIsDropped()
    {
        auto viewModel = makeViewModel();
        viewModel->setAttachedDocuments(pastedDocuments(3));
        viewModel->attachFiles(fixture(u"notes.txt"_s));
        // Another way in fills the list meanwhile (the screen picker does not wait for files).
        viewModel->setAttachedDocuments(pastedDocuments(5));

        QTRY_COMPARE(viewModel->loadingDocumentCount(), 0);
        QCOMPARE(viewModel->attachedDocuments().size(), 5);
        QCOMPARE(viewModel->attachedDocuments().constLast().filename, u"note 5"_s);
        QVERIFY(viewModel->property("documentError").toString().isEmpty());
    }

    void resetOrDestructionStopsReadsInFlight()
    {
        auto viewModel = makeViewModel();
        viewModel->attachFiles(fixture(u"notes.txt"_s));
        viewModel->attachFiles(fixture(u"broken.png"_s));
        QCOMPARE(viewModel->loadingDocumentCount(), 2);
        viewModel->resetConversation();
        QCOMPARE(viewModel->loadingDocumentCount(), 0);
        settle();
        QVERIFY(viewModel->attachedDocuments().isEmpty());
        QVERIFY(viewModel->property("documentError").toString().isEmpty());
        QCOMPARE(viewModel->loadingDocumentCount(), 0);

        // A view model that is gone gets nothing (the sanitizers see any touch).
        viewModel->attachFiles(fixture(u"Shot.PNG"_s));
        viewModel.reset();
        settle();
    }

    void removesOnlyTheDocumentWithThatId()
    {
        auto viewModel = makeViewModel();
        const QList<AttachedDocument> documents = pastedDocuments(3);
        viewModel->setAttachedDocuments(documents);
        QSignalSpy changed(viewModel.get(), &SpotlightViewModel::attachedDocumentsChanged);

        viewModel->removeAttachedDocument(documents.at(1).id);
        QCOMPARE(viewModel->attachedDocuments(), (QList<AttachedDocument> { documents.at(0), documents.at(2) }));
        QCOMPARE(changed.count(), 1);

        viewModel->removeAttachedDocument(QUuid::createUuid());
        QCOMPARE(viewModel->attachedDocuments().size(), 2);
        QCOMPARE(changed.count(), 1);
        QVERIFY(viewModel->canAttachMoreDocuments());
    }
};

QTEST_GUILESS_MAIN(AttachFilesTest)
#include "attachfilestest.moc"

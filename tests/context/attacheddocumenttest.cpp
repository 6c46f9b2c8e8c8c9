#include "context/documents/AttachedDocument.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

class AttachedDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteCarriesMarkerThatScansBack()
    {
        const DocumentSearchLogic::DocumentInfo info { u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs, u"report.pdf"_qs,
            42 };
        const QString note = DocumentSearchLogic::indexedDocumentNote(info);
        QVERIFY(note.startsWith(u"\nThe user has attached a document named \"report.pdf\":\n<document>\n"
                                u"[indexed document id=0F8FAD5B-D9CB-469F-A165-70867728950E pages=42] Too long"_qs));
        QVERIFY(note.endsWith(u"search_document / read_document_pages fetch more.\n</document>"_qs));
        QCOMPARE(DocumentSearchLogic::indexedDocumentIDs({ note }), QStringList { info.id });
    }

    void markerScan()
    {
        const QString a = u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs;
        const QString b = u"11111111-2222-3333-4444-555555555555"_qs;
        const QStringList texts {
            u"[indexed document id="_qs + a + u" pages=3] and [indexed document id="_qs + b + u" pages=1]"_qs,
            u"again [indexed document id="_qs + a.toUpper() + u" pages=3]"_qs,
            u"[indexed document id=not-a-uuid pages=3] [indexed document id="_qs + b + u" pages=]"_qs,
        };
        QCOMPARE(DocumentSearchLogic::indexedDocumentIDs(texts), (QStringList { a.toUpper(), b }));
    }

    void storedDocumentRoundTrip()
    {
        StoredDocument document;
        document.id = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
        document.filename = u"notes.docx"_qs;
        document.pages = { u"one"_qs, u"two"_qs };
        document.outline = { { u"Intro"_qs, 1 }, { u"End"_qs, 2 } };
        document.createdAt = QDateTime::fromSecsSinceEpoch(JsonCoding::referenceDateUnixSeconds + 1000, Qt::UTC);
        const QJsonObject json = document.toJson();
        QCOMPARE(json.value(u"createdAt"_qs).toDouble(), 1000.0);
        QCOMPARE(json.value(u"outline"_qs).toArray().at(1).toObject().value(u"page"_qs).toInt(), 2);
        QCOMPARE(StoredDocument::fromJson(json), document);
    }

    void storedDocumentRequiresEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : { "id", "filename", "pages", "outline", "createdAt" })
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void storedDocumentRequiresEveryKey()
    {
        QFETCH(QString, key);
        StoredDocument document;
        document.id = u"X"_qs;
        document.createdAt = QDateTime::currentDateTimeUtc();
        QJsonObject json = document.toJson();
        json.remove(key);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, StoredDocument::fromJson(json));
    }
};

QTEST_GUILESS_MAIN(AttachedDocumentTest)
#include "attacheddocumenttest.moc"

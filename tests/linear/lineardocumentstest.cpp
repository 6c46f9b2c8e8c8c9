// Every GraphQL document the client sends is valid against a small copy of Linear's schema, as the
// reference GraphQL implementation (the npm package "graphql", run with node) reads it.
#include "integrations/linear/LinearQueries.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// Runs the checker on a JSON list of documents; its exit code, or -1 when it could not run.
int check(const QByteArray &documents, QString &output)
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    const QString fixtures = QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/linear"_s;
    QString modules = qEnvironmentVariable("QUORVEL_NPM_MODULES");
    if (modules.isEmpty())
        modules = QDir(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/../../third_party/npm/node_modules"_s).absolutePath();
    if (node.isEmpty() || !QFileInfo::exists(modules + u"/graphql"_s)) {
        output = u"node and the npm package graphql (under "_s + modules + u") are needed: run scripts/install-deps"_s;
        return -1;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NODE_PATH"_s, modules);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(node, { fixtures + u"/validate-documents.js"_s, fixtures + u"/schema.graphql"_s });
    if (!process.waitForStarted())
        return -1;
    process.write(documents);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

} // namespace

class LinearDocumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyDocumentValidatesAgainstTheSchema()
    {
        const QStringList documents = LinearQueries::all();
        QCOMPARE(documents.size(), 19);
        QString output;
        const int code = check(QJsonDocument(QJsonArray::fromStringList(documents)).toJson(QJsonDocument::Compact), output);
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains(u"19 documents, 0 errors"_s), qPrintable(output));
    }

    // The checker itself refuses a document that does not fit the schema, or reads a deprecated field.
    void aWrongFieldIsCaught_data()
    {
        QTest::addColumn<QByteArray>("documents");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown field") << "[\"query Q { viewer { id nickname } }\"]"_ba << u"nickname"_s;
        QTest::newRow("deprecated field")
            << "[\"query Q { projects(first: 1) { nodes { state } } }\"]"_ba << u"deprecated"_s;
    }
    void aWrongFieldIsCaught()
    {
        QFETCH(QByteArray, documents);
        QFETCH(QString, named);
        QString output;
        QCOMPARE(check(documents, output), 1);
        QVERIFY2(output.contains(named), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(LinearDocumentsTest)
#include "lineardocumentstest.moc"

// The install a desktop finds: `cmake --install` of this build into a fresh prefix lays out the
// program, the libraries it links from outside the system, a desktop entry that its validator accepts
// and an icon in the hicolor theme; the installed program finds every library it needs.
// test-timeout: 300
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class InstallTest : public QObject {
    Q_OBJECT

    static QString sourceDir() { return QDir(QStringLiteral(QUORVEL_FIXTURES_DIR)).absoluteFilePath(u"../.."_s); }

    static QString run(const QString &program, const QStringList &arguments, int *status)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(240000)) {
            *status = -1;
            return u"did not finish"_s;
        }
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

private Q_SLOTS:
    void theDesktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        if (validator.isEmpty())
            QSKIP("needs desktop-file-validate (scripts/install-deps installs it)");
        int status = 0;
        const QString output = run(validator, { sourceDir() + u"/src/app/install/quorvel.desktop"_s }, &status);
        QVERIFY2(status == 0 && output.trimmed().isEmpty(), qPrintable(output));
    }

    void installsWhereTheDesktopFindsIt()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        int status = 0;
        const QString output = run(u"cmake"_s,
            { u"--install"_s, QStringLiteral(QUORVEL_BINARY_DIR), u"--prefix"_s, prefix.path() }, &status);
        QVERIFY2(status == 0, qPrintable(output));
        const QDir root(prefix.path());
        QVERIFY(QFileInfo(root.filePath(u"bin/quorvel"_s)).isExecutable());
        QVERIFY(QFileInfo::exists(root.filePath(u"share/applications/quorvel.desktop"_s)));
        QVERIFY(QFileInfo::exists(root.filePath(u"share/icons/hicolor/scalable/apps/quorvel.svg"_s)));

        // Every library the installed program needs resolves, none from the build folder.
        const QString listing = run(u"ldd"_s, { root.filePath(u"bin/quorvel"_s) }, &status);
        QVERIFY2(status == 0, qPrintable(listing));
        QVERIFY2(!listing.contains(u"not found"_s), qPrintable(listing));
        QVERIFY2(!listing.contains(QStringLiteral(QUORVEL_BINARY_DIR)), qPrintable(listing));

        // The libraries it opens at first use (the on-device runtimes) and the PDF reader it starts
        // lie beside its private libraries, where its run path points, and resolve in turn.
        const QDir privateLibs(root.filePath(u"lib/quorvel"_s));
        QVERIFY(QFileInfo(privateLibs.filePath(u"quorvel-pdf-reader"_s)).isExecutable());
        for (const QString &library :
            privateLibs.entryList({ u"*.so"_s, u"*.so.*"_s, u"quorvel-pdf-reader"_s }, QDir::Files)) {
            const QString needs = run(u"ldd"_s, { privateLibs.filePath(library) }, &status);
            QVERIFY2(status == 0 && !needs.contains(u"not found"_s), qPrintable(library + u": "_s + needs));
        }
    }
};

QTEST_MAIN(InstallTest)
#include "installtest.moc"

// A drawn picture under its answer in the root screen, offscreen over a real view model whose image
// request is answered by a local generator: Copy puts the picture on the clipboard, a save writes
// the received bytes, a save that cannot be written shows its reason until OK is pressed, and the
// save dialog lets the floating panel lose the keyboard only while it is up.
#include "../support/QuickItems.h"
#include "RootScreenScene.h"

#include "account/KeychainStore.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/TurnPorts.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using QuickTesting::Visibility;

namespace {

/// Answers every image request with the same small PNG.
class PictureGenerator : public TurnImageGenerator {
public:
    QByteArray png;
    QCoro::Task<QByteArray> generate(QString, ImageProvider) override
    {
        const QByteArray copy = png;
        co_return copy;
    }
};

QByteArray smallPng()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QQuickItem *shown(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name, Visibility::VisibleOnly);
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

class ImageResultScreenTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    ManualClock m_clock;
    PictureGenerator m_images;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_images.png = smallPng();
    }

    void copyAndSave()
    {
        KeychainStore::saveString(u"sk-proj-openaikey0123456789abcdef"_s, KeychainStore::openAIAPIKeyItem);
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &m_clock;
        env.summaries = nullptr;
        env.images = &m_images;
        SpotlightViewModel model(env);
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show(QSize(700, 700)));
        model.setQuery(u"draw an image of a lighthouse"_s);
        model.send();
        QTRY_VERIFY(!model.turns().isEmpty() && model.turns().last().generatedImage.has_value());
        QQuickItem *root = scene.root.get();
        QTRY_VERIFY(shown(root, u"imageResult"_s) != nullptr);
        QQuickItem *result = shown(root, u"imageResult"_s);
        // Fitted to the full width, keeping its 2:1 shape.
        QQuickItem *picture = shown(result, u"generatedImage"_s);
        QVERIFY(picture);
        QTRY_COMPARE(picture->height(), picture->width() / 2);

        QGuiApplication::clipboard()->setText(u"earlier"_s);
        QVERIFY(QMetaObject::invokeMethod(shown(result, u"imageButton_copy"_s), "clicked"));
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 20));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        // The bytes as received, not a new encoding.
        const QString saved = m_dir.filePath(u"Quorvel Image.png"_s);
        QVERIFY(QMetaObject::invokeMethod(result, "finishSave", Q_ARG(QVariant, true),
            Q_ARG(QVariant, QUrl::fromLocalFile(saved))));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_images.png);
        QVERIFY(!shown(result, u"imageSaveAlert"_s));

        // A folder that does not exist: nothing is written and the reason shows until OK.
        const QString missing = m_dir.filePath(u"gone/Quorvel Image.png"_s);
        QVERIFY(QMetaObject::invokeMethod(result, "finishSave", Q_ARG(QVariant, true),
            Q_ARG(QVariant, QUrl::fromLocalFile(missing))));
        QVERIFY(!QFile::exists(missing));
        QTRY_VERIFY(shown(result, u"imageSaveAlert"_s) != nullptr);
        QVERIFY(!shown(result, u"imageSaveError"_s)->property("text").toString().isEmpty());
        QVERIFY(QMetaObject::invokeMethod(shown(result, u"imageSaveAlertOK"_s), "clicked"));
        QTRY_VERIFY(!shown(result, u"imageSaveAlert"_s));

        // Save opens the dialog at "Quorvel Image.png" for PNG only; the panel may lose the keyboard
        // while it is up, and a cancel writes nothing and gives the keyboard back.
        SpotlightPanel panel(m_clock);
        QVERIFY(QMetaObject::invokeMethod(shown(result, u"imageButton_save"_s), "clicked"));
        QVERIFY(panel.allowsResignKeyWithoutDismiss());
        QObject *dialog = result->findChild<QObject *>(u"imageSaveDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("currentFile").toUrl().fileName(), u"Quorvel Image.png"_s);
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList { u"PNG image (*.png)"_s });
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        QTRY_VERIFY(!panel.allowsResignKeyWithoutDismiss());
        QVERIFY(!shown(result, u"imageSaveAlert"_s));
    }
};

QTEST_MAIN(ImageResultScreenTest)
#include "imageresultscreentest.moc"

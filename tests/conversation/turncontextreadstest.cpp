// The rules that shape a turn's context reads, and the layout screenshot's re-encoding.
#include "conversation/TurnContextReads.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

class ConnectedVault : public TurnMemorySource {
public:
    bool vaultIsConnected() const override { return true; }
};

AnthropicClient::InlineImage png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return { u"image/png"_s, QString::fromLatin1(bytes.toBase64()) };
}

} // namespace

class TurnContextReadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theMemoryReadWaitsForTheScreenOnlyWhenItNeedsThePage_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("compose");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("waits");
        QTest::newRow("a pointing word") << u"What does THIS mean?"_s << false << false << true;
        QTest::newRow("pointing word inside another word") << u"thistle care tips"_s << false << false << false;
        QTest::newRow("no pointing word, not compose") << u"tea recipes please"_s << false << false << false;
        QTest::newRow("compose with one term") << u"reply"_s << true << false << true;
        QTest::newRow("compose with two terms") << u"reply politely"_s << true << false << false;
        QTest::newRow("forced recall never waits") << u"what is this"_s << false << true << false;
    }

    void theMemoryReadWaitsForTheScreenOnlyWhenItNeedsThePage()
    {
        QFETCH(QString, request);
        QFETCH(bool, compose);
        QFETCH(bool, forced);
        const TurnMemorySource memory;
        QTEST(TurnContextReads::memoryWaitsForScreen(memory, request, compose, forced), "waits");
    }

    void vaultRecallNeedsAVaultAndEnoughTerms_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("runs");
        QTest::newRow("no vault, even forced") << false << u"tea recipes"_s << true << true << false;
        QTest::newRow("two terms") << true << u"tea recipes"_s << false << true << true;
        QTest::newRow("one term") << true << u"tea"_s << false << true << false;
        QTest::newRow("switched off") << true << u"tea recipes"_s << false << false << false;
        QTest::newRow("forced with one term, switched off") << true << u"tea"_s << true << false << true;
    }

    void vaultRecallNeedsAVaultAndEnoughTerms()
    {
        QFETCH(bool, connected);
        QFETCH(QString, request);
        QFETCH(bool, forced);
        QFETCH(bool, enabled);
        const TurnMemorySource none;
        const ConnectedVault vault;
        const TurnMemorySource &memory = connected ? static_cast<const TurnMemorySource &>(vault) : none;
        QTEST(TurnContextReads::vaultRecallRuns(memory, request, forced, enabled), "runs");
    }

    void thePreviousExcerptIsTheEndOfTheLastUserMessage()
    {
        const TurnMemorySource memory;
        using Message = AnthropicClient::Message;
        QCOMPARE(
            TurnContextReads::previousUserExcerpt({ Message::plain(u"assistant"_s, u"Hi"_s) }, memory), std::nullopt);
        const QList<Message> messages { Message::plain(u"user"_s, u"old"_s),
            Message::plain(u"user"_s, u"a"_s.repeated(700) + u"Z"_s), Message::plain(u"assistant"_s, u"ok"_s) };
        QCOMPARE(TurnContextReads::previousUserExcerpt(messages, memory), std::optional(u"a"_s.repeated(599) + u"Z"_s));
    }

    void aLayoutScreenshotIsScaledOnlyWhenLarger_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("reencoded");
        QTest::addColumn<QSize>("size");
        QTest::newRow("exactly 1024 wide") << 1024 << 700 << false << QSize(1024, 700);
        QTest::newRow("wider") << 2048 << 1000 << true << QSize(1024, 500);
        QTest::newRow("taller") << 600 << 1600 << true << QSize(384, 1024);
    }

    void aLayoutScreenshotIsScaledOnlyWhenLarger()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, reencoded);
        QFETCH(QSize, size);
        const AnthropicClient::InlineImage original = png(width, height);
        const AnthropicClient::InlineImage sent = QCoro::waitFor(TurnContextReads::layoutScreenshot(original));
        QCOMPARE(sent == original, !reencoded);
        QCOMPARE(sent.mediaType, reencoded ? u"image/jpeg"_s : u"image/png"_s);
        QCOMPARE(QImage::fromData(QByteArray::fromBase64(sent.base64.toLatin1())).size(), size);
    }

    void anUndecodableScreenshotGoesUnchanged()
    {
        const AnthropicClient::InlineImage broken { u"image/png"_s, u"bm90IGFuIGltYWdl"_s };
        QCOMPARE(QCoro::waitFor(TurnContextReads::layoutScreenshot(broken)), broken);
    }
};

QTEST_MAIN(TurnContextReadsTest)
#include "turncontextreadstest.moc"

// Image requests: the intent rule, the provider choice from keys in a real keyring, both services
// against a local server, and their failures.
// test-timeout: 180
#include "ClientTestSupport.h"
#include "platform/PrivateKeyring.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/ImageGeneration.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ClientTesting;

Q_DECLARE_METATYPE(std::optional<ImageProvider>)

namespace {

const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

ImageGenerationError::Case caseOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ImageGenerationError &typed) {
        return typed.kind();
    }
}

} // namespace

class ImageGenerationTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_openAI;
    std::unique_ptr<Endpoints::ScopedOverride> m_gemini;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_openAI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::openAI, m_server->baseUrl());
        m_gemini = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::gemini, m_server->baseUrl());
    }

    void cleanup()
    {
        m_gemini.reset();
        m_openAI.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void intent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("image");
        QTest::newRow("phrase") << u"Draw me a cat"_s << true;
        QTest::newRow("verb and noun") << u"make me a logo"_s << true;
        QTest::newRow("exclusion code") << u"write code that draws an image"_s << false;
        QTest::newRow("api inside rapid") << u"draw a rapid sketch"_s << false;
        QTest::newRow("sketch alone") << u"Sketch"_s << true;
        QTest::newRow("art needs its space") << u"create an artistic banner"_s << false;
        QTest::newRow("art with space") << u"create art for the wall"_s << true;
        QTest::newRow("plain question") << u"what is on my calendar"_s << false;
    }

    void intent()
    {
        QFETCH(QString, text);
        QFETCH(bool, image);
        QCOMPARE(imagePromptIntent(text), image);
    }

    void providerChoice_data()
    {
        QTest::addColumn<bool>("openAIKey");
        QTest::addColumn<bool>("geminiKey");
        QTest::addColumn<int>("model");
        QTest::addColumn<std::optional<ImageProvider>>("provider");
        QTest::newRow("both, gemini model") << true << true << int(AIModel::geminiPro35) << std::optional(ImageProvider::gemini);
        QTest::newRow("both, claude") << true << true << int(AIModel::claudeSonnet) << std::optional(ImageProvider::openAI);
        QTest::newRow("gemini only, gpt") << false << true << int(AIModel::gpt56Sol) << std::optional(ImageProvider::gemini);
        QTest::newRow("openai only, gemini model") << true << false << int(AIModel::geminiFlashLite)
                                                   << std::optional(ImageProvider::openAI);
        QTest::newRow("none") << false << false << int(AIModel::claudeSonnet) << std::optional<ImageProvider>();
    }

    void providerChoice()
    {
        QFETCH(bool, openAIKey);
        QFETCH(bool, geminiKey);
        QFETCH(int, model);
        QFETCH(std::optional<ImageProvider>, provider);
        if (openAIKey)
            KeychainStore::saveString(u"sk-openai"_s, KeychainStore::organizationKeyItem(u"openai"_s));
        if (geminiKey)
            KeychainStore::saveString(u"AIza-gemini"_s, KeychainStore::geminiAPIKeyItem);
        QCOMPARE(availableImageProvider(AIModel::Value(model)), provider);
    }

    void openAIGeneratesWithTheTeamKey()
    {
        KeychainStore::saveString(u"sk-own"_s, KeychainStore::openAIAPIKeyItem);
        KeychainStore::saveString(u"sk-team"_s, KeychainStore::organizationKeyItem(u"openai"_s));
        m_server->on("POST", u"/v1/images/generations"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"data"_s, QJsonArray { QJsonObject { { u"b64_json"_s, QString::fromLatin1(pngBytes.toBase64()) } } } } }));
        const Outcome<QByteArray> image = run(generateImageWithOpenAI(u"  a lighthouse at dusk \n"_s, u"1024x1024"_s));
        QVERIFY2(image, qPrintable(errorText(image.error())));
        QCOMPARE(*image, pngBytes);
        const RecordedRequest sent = m_server->lastRequest();
        QCOMPARE(sent.header("authorization"), "Bearer sk-team"_ba);
        QCOMPARE(sent.body, R"({"model":"gpt-image-1","prompt":"a lighthouse at dusk","size":"1024x1024","n":1})"_ba);
    }

    void geminiTakesTheFirstInlineImage()
    {
        KeychainStore::saveString(u"AIza-own"_s, KeychainStore::geminiAPIKeyItem);
        const QByteArray reply = QByteArray("{'candidates':[{'content':{'parts':[{'text':'Here you go'}]}},"
                                            "{'content':{'parts':[{'text':'x'},{'inlineData':{'mimeType':'image/png','data':'DATA'}}]}}]}")
                                     .replace('\'', '"')
                                     .replace("DATA", pngBytes.toBase64());
        m_server->on("POST", u"/v1beta/models/gemini-2.5-flash-image:generateContent"_s).reply(FakeHttpResponse::json(reply));
        const Outcome<QByteArray> image = run(generateImageWithGemini(u"a fox"_s));
        QVERIFY2(image, qPrintable(errorText(image.error())));
        QCOMPARE(*image, pngBytes);
        QCOMPARE(m_server->lastRequest().header("x-goog-api-key"), "AIza-own"_ba);
        QCOMPARE(m_server->lastRequest().body,
            R"({"contents":[{"parts":[{"text":"a fox"}]}],"generationConfig":{"responseModalities":["TEXT","IMAGE"]}})"_ba);
    }

    void failures()
    {
        // The key is checked before the prompt.
        Outcome<QByteArray> result = run(generateImageWithOpenAI(u"   \n"_s, u"1024x1024"_s));
        QCOMPARE(caseOf(result.error()), ImageGenerationError::Case::missingAPIKey);
        QCOMPARE(errorText(result.error()), u"Add your OpenAI API key in Settings to generate images."_s);

        KeychainStore::saveString(u"sk-own"_s, KeychainStore::openAIAPIKeyItem);
        result = run(generateImageWithOpenAI(u"   \n"_s, u"1024x1024"_s));
        QCOMPARE(caseOf(result.error()), ImageGenerationError::Case::emptyPrompt);
        QVERIFY(m_server->requests().isEmpty());

        m_server->on("POST", u"/v1/images/generations"_s)
            .once()
            .reply(FakeHttpResponse::json(R"({"error":"bad key sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"})", 400));
        result = run(generateImageWithOpenAI(u"a cat"_s, u"1024x1024"_s));
        QCOMPARE(caseOf(result.error()), ImageGenerationError::Case::httpError);
        QVERIFY(errorText(result.error()).startsWith(u"Image generation failed (HTTP 400): "_s));
        QVERIFY2(!errorText(result.error()).contains(u"AbCdEfGhIjKlMnOp"_s), qPrintable(errorText(result.error())));

        // Only the first element counts.
        m_server->on("POST", u"/v1/images/generations"_s)
            .reply(FakeHttpResponse::json(R"({"data":[{"url":"x"},{"b64_json":"iVBORw=="}]})"));
        result = run(generateImageWithOpenAI(u"a cat"_s, u"1024x1024"_s));
        QCOMPARE(caseOf(result.error()), ImageGenerationError::Case::noImageReturned);
    }

    void longPromptsAreCut()
    {
        const QString line = QString(100, u'a') + u' ' + QString(99, u'b') + u'\n';
        QString prompt;
        while (prompt.size() < 40000)
            prompt += line;
        const QString prepared = preparedImagePrompt(prompt);
        QVERIFY(prepared.size() <= 24000);
        QVERIFY2(prepared.endsWith(QString(99, u'b')), "cut at the last line break");
    }
};

QTEST_GUILESS_MAIN(ImageGenerationTest)
#include "imagegenerationtest.moc"

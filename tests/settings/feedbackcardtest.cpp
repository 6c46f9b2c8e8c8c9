// The feedback card against the account backend's feedback table on a local fake server.
#include "settings/cards/FeedbackCard.h"

#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeAccountBackend.h"

#include <QJsonDocument>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

class FeedbackCardTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    std::unique_ptr<FakeAccountBackend> m_backend;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoints;
    std::unique_ptr<AuthManager> m_auth;
    QString m_userId;

    void signIn()
    {
        const QByteArray answer = QJsonDocument(m_backend->issueSession(m_userId)).toJson();
        QVERIFY(m_auth->storeSession(TokenResponse::decode(answer), u"ada@example.com"_s, std::nullopt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        KeychainStore::deleteAuthSession();
        m_backend = std::make_unique<FakeAccountBackend>();
        QVERIFY(m_backend->start());
        m_userId = m_backend->addUser(u"ada@example.com"_s, u"secret-pw"_s, u"Ada"_s);
        m_endpoints = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, m_backend->baseUrl());
        AuthManager::Services services;
        services.publishableKey = FakeAccountBackend::publishableKey();
        m_auth = std::make_unique<AuthManager>(services);
    }

    void cleanup()
    {
        m_auth.reset();
        m_endpoints.reset();
        m_backend.reset();
        KeychainStore::deleteAuthSession();
    }

    void aSentReportEmptiesTheFormAndKeepsTheKind()
    {
        signIn();
        FeedbackCard card(m_auth.get());
        card.setMessage(u" \n  "_s);
        QVERIFY(!card.canSend());
        card.setKind(u"issue"_s);
        QCOMPARE(card.placeholder(), u"What went wrong? Steps to reproduce help a lot."_s);
        card.setMessage(u"  The panel froze after pasting.\n"_s);
        card.setEmail(u"   "_s);
        QVERIFY(card.canSend());
        QCoro::waitFor(card.sendFeedback());
        QCOMPARE(card.resultText(), u"Thanks \u2014 sent!"_s);
        QVERIFY(card.message().isEmpty() && card.email().isEmpty());
        QCOMPARE(card.kind(), u"issue"_s);

        QCOMPARE(m_backend->feedback.size(), 1);
        const QJsonObject row = m_backend->feedback.first();
        QCOMPARE(row.value(u"kind"_s).toString(), u"issue"_s);
        QCOMPARE(row.value(u"message"_s).toString(), u"The panel froze after pasting."_s);
        QCOMPARE(row.value(u"platform"_s).toString(), u"Linux"_s);
        QVERIFY(!row.contains(u"email"_s) || row.value(u"email"_s).isNull());

        // Changing the kind drops the shown outcome; typing alone does not.
        card.setMessage(u"Another one"_s);
        QVERIFY(card.result().has_value());
        card.setKind(u"feature"_s);
        QVERIFY(!card.result());
        QCOMPARE(card.message(), u"Another one"_s);
    }

    // A build with no account backend does not try: it says there is nowhere to send to.
    void aBuildWithoutABackendSaysSo()
    {
        AuthManager unconfigured(AuthManager::Services {});
        QVERIFY(!unconfigured.isBackendConfigured());
        FeedbackCard card(&unconfigured);
        card.setMessage(u"Please add a dark sidebar"_s);
        QCoro::waitFor(card.sendFeedback());
        QCOMPARE(card.result(), std::optional(FeedbackCard::Result::unavailable));
        QCOMPARE(card.resultText(), u"Couldn't send: this build has nowhere to send feedback."_s);
        QCOMPARE(card.message(), u"Please add a dark sidebar"_s);
        QVERIFY(m_backend->feedback.isEmpty());
    }

    void aFailedSendKeepsTheTexts()
    {
        FeedbackCard card(m_auth.get()); // signed out
        card.setMessage(u"Please add a dark sidebar"_s);
        card.setEmail(u"ada@example.com"_s);
        QCoro::waitFor(card.sendFeedback());
        QCOMPARE(card.resultText(), u"Couldn't send. Check your connection and try again."_s);
        QCOMPARE(card.message(), u"Please add a dark sidebar"_s);
        QCOMPARE(card.email(), u"ada@example.com"_s);
        QVERIFY(m_backend->feedback.isEmpty());

        // The next send drops the failure line at once and shows that it is sending.
        signIn();
        card.send();
        QVERIFY(card.isSending() && !card.result());
        QCOMPARE(card.sendTitle(), u"Sending\u2026"_s);
        QCoro::waitFor(card.idle());
        QCOMPARE(card.result(), std::optional<FeedbackCard::Result>(FeedbackCard::Result::sent));
        QCOMPARE(m_backend->feedback.first().value(u"email"_s).toString(), u"ada@example.com"_s);
    }
};

QTEST_GUILESS_MAIN(FeedbackCardTest)
#include "feedbackcardtest.moc"

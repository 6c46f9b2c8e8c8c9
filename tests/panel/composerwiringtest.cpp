// The composer as the application wires it, in the panel over a real GNOME Keyring on a private
// bus: what it offers is known without asking the keyring again at each keystroke and still follows
// a Google account saved or removed, and the vault's commands and mention follow the vault.
// test-env: display
#include "RootScreenScene.h"

#include "platform/PrivateKeyring.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "composer/ComposerVocabularyFeed.h"
#include "app/ComposerWiring.h"
#include "conversation/SpotlightViewModel.h"
#include "composer/ComposerVocabulary.h"
#include "platform/secrets/SecretStorage.h"
#include "vault/ObsidianVault.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

// Runs the composer's wiring against a keyring that the test starts itself. An account is stored
// or deleted through KeychainStore, ComposerVocabularyFeed::follow carries the resulting
// vocabulary into the view state, and SecretStorage::callCount() shows whether typing reached the
// secret storage. The vault test needs no view and asks the wiring's sources directly.
// initTestCase has to come first, because the other tests rely on the keyring it starts.
class ComposerWiringTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateKeyring m_keyring;

    // Stores an account that differs between calls only in its scopes. The expiry lies an hour
    // ahead, so the token is still current while the test runs.
    static void saveGoogleAccount(const QString &scopes)
    {
        KeychainStore::GoogleAccount account;
        account.accessToken = u"ya29.test"_s;
        account.refreshToken = u"1//refresh"_s;
        account.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        account.email = u"ada@example.org"_s;
        account.grantedScopes = scopes;
        QVERIFY(KeychainStore::save(account.toJson(), KeychainStore::googleAccountItem));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The result is the failure as text, so an empty string means the keyring is up and the
        // process can be pointed at it.
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void typingAsksTheKeyringNothing_data()
    {
        QTest::addColumn<QString>("scopes");
        QTest::newRow("no Google account") << QString();
        QTest::newRow("Google account that may send mail") << u"openid https://www.googleapis.com/auth/gmail.send"_s;
    }

    void typingAsksTheKeyringNothing()
    {
        QFETCH(QString, scopes);
        if (scopes.isEmpty())
            KeychainStore::deleteItem(KeychainStore::googleAccountItem);
        else
            saveGoogleAccount(scopes);
        SpotlightViewModel model(SpotlightViewModel::Environment::standard());
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        SpotlightView *state = scene.viewState();
        QVERIFY(state);
        ComposerVocabularyFeed::follow(ComposerWiring::sources(), state,
            [state](ComposerVocabulary vocabulary) { state->setVocabulary(std::move(vocabulary)); });
        QVERIFY(scene.show());
        QCOMPARE(state->currentVocabulary().availability.gmailSendGranted, !scopes.isEmpty());

        // Taken once the view is shown and its first vocabulary checked, so that reads made during
        // start-up don't count.
        const quint64 before = SecretStorage::callCount();
        // Plain words, a mention and a command: each keystroke redraws the suggestions.
        for (const QChar c : u"what is on my calendar today @gmail /note"_s) {
            model.setQuery(model.query() + c);
            // Lets the event loop run, so that work queued by a keystroke happens before the
            // counts are compared.
            QTest::qWait(1);
        }
        QCOMPARE(SecretStorage::callCount(), before);

        // A change of the account is seen at the next keystroke.
        if (scopes.isEmpty())
            saveGoogleAccount(u"openid"_s);
        else
            KeychainStore::deleteItem(KeychainStore::googleAccountItem);
        model.setQuery(model.query() + u'?');
        // The reverse of the start: the row with empty scopes has just saved an account and
        // expects true, the other has deleted its own and expects false. Nothing waits in between,
        // so the change must have arrived when setQuery returns.
        QCOMPARE(state->currentVocabulary().availability.googleAccountStored, scopes.isEmpty());
        QVERIFY(!state->currentVocabulary().availability.gmailSendGranted);
    }

    void vaultCommandsFollowTheVault()
    {
        // Taken once and asked again after each change, so a vault state remembered from its
        // creation would fail the checks below.
        const ComposerVocabularySources sources = ComposerWiring::sources();
        ObsidianVault::shared().disconnect();
        QVERIFY(!sources.availability().vaultConnected);
        QVERIFY(!MentionSources::isAvailable(MentionSource::obsidian, sources.availability()));
        QVERIFY(!SlashCommands::isOffered(SlashCommand::recall, sources.availability()));

        QTemporaryDir vault;
        QVERIFY(vault.isValid());
        ObsidianVault::shared().connectTo(vault.path());
        QVERIFY(sources.availability().vaultConnected);
        QVERIFY(MentionSources::isAvailable(MentionSource::obsidian, sources.availability()));
        QVERIFY(SlashCommands::isOffered(SlashCommand::recall, sources.availability()));
        // Leaves the shared vault disconnected before its temporary directory is removed at the
        // end of the scope.
        ObsidianVault::shared().disconnect();
    }
};

QTEST_MAIN(ComposerWiringTest)
#include "composerwiringtest.moc"

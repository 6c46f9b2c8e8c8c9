// The learned answer style as the application joins it: the settings card over the real taste store,
// with no account backend (the style is this computer's) and with one nobody signed in to.
#include "app/TasteCardPort.h"

#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/TasteTurnAdapter.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QList<IntelligenceTasteLogic::EndedMessage> conversation()
{
    QList<IntelligenceTasteLogic::EndedMessage> messages;
    for (int i = 0; i < 4; ++i) {
        messages.append({ u"user"_s, u"Question "_s + QString::number(i) + u" about the garden plan"_s });
        messages.append({ u"assistant"_s, u"Answer "_s + QString::number(i) });
    }
    return messages;
}

} // namespace

class TasteCardPortTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    int m_file = 0;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        KeychainStore::deleteItem(KeychainStore::sessionItem);
    }

    // Without an account backend the card shows the style, learns from an ended conversation, and a
    // choice made on it reaches the next turn's text; with a backend and nobody signed in it asks
    // to sign in and nothing is learned.
    void theStyleBelongsToThisComputerWithoutAccounts_data()
    {
        QTest::addColumn<bool>("backend");
        QTest::newRow("no account backend") << false;
        QTest::newRow("a backend, nobody signed in") << true;
    }
    void theStyleBelongsToThisComputerWithoutAccounts()
    {
        QFETCH(bool, backend);
        IntelligenceTaste taste(m_dir.filePath(u"taste-"_s + QString::number(++m_file) + u".dat"_s));
        taste.setAccountBackend([backend] { return backend; });
        QCoro::waitFor(taste.load());
        YourStyleCard card(TasteCardPort::over(taste));
        card.appear();
        QCOMPARE(card.signedIn(), !backend);
        QCOMPARE(card.statusText() == u"Sign in to use."_s, backend);

        QSignalSpy redrawn(&card, &YourStyleCard::changed);
        QCoro::waitFor(taste.conversationEnded(conversation(), u"c1"_s, false, false, std::nullopt, std::nullopt));
        QCOMPARE(card.state().sampledConversations, backend ? 0 : 1);
        QCOMPARE(redrawn.isEmpty(), backend);
        if (backend)
            return;
        QVERIFY2(card.statusText().contains(u"(1 so far)"_s), qPrintable(card.statusText()));
        QCOMPARE(taste.state().ownerID, std::optional(IntelligenceTaste::localOwnerID.toString()));

        card.choose(u"length"_s, u"short"_s);
        QCOMPARE(taste.state().pins.value(IntelligenceTasteLogic::Dimension::length),
            IntelligenceTasteLogic::Pin::of(IntelligenceTasteLogic::Value::short_));
        QVERIFY(!card.state().styleInstructions.isEmpty());
        TasteTurnAdapter adapter(taste);
        IntelligenceTasteLogic::SessionOverride chat;
        const TasteTurnText turn = adapter.turnText({ u"plan the beds"_s, std::nullopt, std::nullopt, u"c2"_s, std::nullopt }, chat);
        QVERIFY(turn.text);
        QVERIFY2(turn.text->contains(card.state().styleInstructions), qPrintable(*turn.text));
        QTRY_COMPARE(taste.pendingSaves(), 0);

        // What the card shows was written: a store reading the same file sees the choice.
        IntelligenceTaste again(m_dir.filePath(u"taste-"_s + QString::number(m_file) + u".dat"_s));
        QCoro::waitFor(again.load());
        QCOMPARE(again.state().pins, taste.state().pins);
    }
};

QTEST_MAIN(TasteCardPortTest)
#include "tastecardporttest.moc"

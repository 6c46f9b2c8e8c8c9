// The settings window on the display: one window for every request, hidden on close with its
// frame saved, closed at sign-out; search with the keyboard, and the shortcut recorders fed by
// XTest presses.
// test-env: display
// test-lock: memory-files
// test-timeout: 240
#include "app/AppDelegate.h"
#include "integrations/ConnectionRecords.h"

#include "app/ShellTestSupport.h"
#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/PrivateKeyring.h"
#include "app/UpdaterManager.h"
#include "panel/ui/SpotlightPanel.h"
#include "settings/cards/MemoryCard.h"
#include "settings/cards/PreferenceCards.h"
#include "support/FakeHttpServer.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/SettingsWindowController.h"
#include "settings/ui/ShortcutRecorder.h"
#include "support/AccountTestFixture.h"
#include "support/QuickItems.h"

#include <utility>
#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The views the shell would show, as the shell sees them: what was loaded, raised and closed.
struct SecondaryWindowLog {
    QStringList events;
};

class LoggedWatchPanel final : public WatchPanelWindow {
public:
    LoggedWatchPanel(SecondaryWindowLog &log, QUrl url)
        : m_log(log)
        , m_url(std::move(url))
    {
        m_log.events.append(u"open "_s + m_url.toString());
    }
    QUrl currentURL() const override { return m_url; }
    void load(const QUrl &url) override
    {
        m_log.events.append(u"load "_s + url.toString());
        m_url = url;
    }
    void orderFrontAndMakeKey() override { m_log.events.append(u"front "_s + m_url.toString()); }
    void setHiddenFromCapture(bool hidden) override { hiddenFromCapture = hidden; }
    bool hiddenFromCapture = false;
    void close() override
    {
        m_log.events.append(u"close "_s + m_url.toString());
        if (onClose)
            onClose();
    }

private:
    SecondaryWindowLog &m_log;
    QUrl m_url;
};

class LoggedPicker final : public ScreenPickerWindow {
public:
    explicit LoggedPicker(SecondaryWindowLog &log)
        : m_log(log)
    {
    }
    void orderFrontAndMakeKey() override
    {
        m_visible = true;
        m_log.events.append(u"picker front"_s);
    }
    bool isVisible() const override { return m_visible; }
    void close() override
    {
        m_visible = false;
        m_log.events.append(u"picker close"_s);
        if (onClose)
            onClose();
    }
    std::function<void()> add;
    std::function<void()> cancel;

private:
    SecondaryWindowLog &m_log;
    bool m_visible = false;
};

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;

    SecondaryWindowLog m_windows;
    LoggedPicker *m_picker = nullptr;

    AppDelegate &start(UpdaterManager *updater = nullptr, bool signedIn = true)
    {
        if (signedIn)
            m_account.signIn(3600);
        AppDelegate::Services services;
        services.updater = updater;
        services.makeWatchPanel = [this](const QUrl &url) { return std::make_unique<LoggedWatchPanel>(m_windows, url); };
        services.makeScreenPicker = [this](std::function<void()> onAdd, std::function<void()> onCancel) {
            auto picker = std::make_unique<LoggedPicker>(m_windows);
            picker->add = std::move(onAdd);
            picker->cancel = std::move(onCancel);
            m_picker = picker.get();
            return picker;
        };
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.conversations = &m_conversations->store;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_delegate = std::make_unique<AppDelegate>(*m_engine, services);
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }

    static void settle() { QTest::qWait(50); }

    SettingsWindowController &controller() { return *m_delegate->settingsWindow(); }

    QQuickWindow *openedWindow()
    {
        EventBus::shared().post(EventNames::openSettingsRequested);
        const bool shown = QTest::qWaitFor(
            [this] { return controller().window() && controller().window()->isVisible(); }, 10000);
        return shown ? controller().window() : nullptr;
    }

    // Cards are made asynchronously: an item of one still being made (its bindings not all set) is
    // not there yet.
    static bool beingMade(const QQuickItem *item)
    {
        constexpr int loaderLoading = 2;
        for (const QQuickItem *up = item; up; up = up->parentItem()) {
            if (up->inherits("QQuickLoader") && up->property("status").toInt() == loaderLoading)
                return true;
        }
        return false;
    }

    QQuickItem *find(const QString &name)
    {
        // A page left keeps its cards hidden: the one on the page shown is the one the user sees.
        const QList<QQuickItem *> items = QuickTesting::itemsNamed(controller().window()->contentItem(), name);
        QQuickItem *hidden = nullptr;
        for (QQuickItem *item : items) {
            if (beingMade(item))
                continue;
            if (item->isVisible())
                return item;
            if (!hidden)
                hidden = item;
        }
        return hidden;
    }

    ShortcutRecorder *recorder(const QString &name)
    {
        QObject *button = find(name);
        return button ? button->property("recorder").value<ShortcutRecorder *>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        Settings::shared().clear();
        QVERIFY(m_account.start());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(systemClock());
    }

    void cleanup()
    {
        m_delegate.reset();
        m_engine.reset();
        m_account.stop();
        m_conversations.reset();
    }

    void requestsShareOneWindowUntilSignOut()
    {
        start();
        EventBus::shared().post(EventNames::openSettingsRequested);
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        SettingsView *view = controller().view();
        QCOMPARE(window->title(), u"Quorvel Settings"_s);
        QCOMPARE(window->minimumSize(), QSize(840, 620));
        QCOMPARE(window->size(), QSize(1020, 780));
        QVERIFY(window->flags().testFlag(Qt::WindowStaysOnTopHint));

        // The menu's item and a card request reach the same window.
        m_delegate->showSettingsWindow();
        QCOMPARE(controller().window(), window);
        EventBus::shared().post(EventNames::settingsCardRequested, u"apiKeys"_s);
        QCOMPARE(view->section(), SettingsSection::ai);
        QTRY_VERIFY(find(u"card-apiKeys"_s));

        // Closing hides it with its state and saves the frame.
        window->setPosition(window->x() + 10, window->y());
        window->close();
        settle();
        QCOMPARE(controller().window(), window);
        QVERIFY(!window->isVisible());
        QVERIFY(Settings::shared().contains(SettingsKeys::settingsWindowFrame));
        QCOMPARE(openedWindow(), window);
        QCOMPARE(controller().view(), view);
        QCOMPARE(view->section(), SettingsSection::ai);

        // Sign-out closes it; the next request makes a new one on the account page.
        EventBus::shared().post(EventNames::signOutRequested);
        QTRY_VERIFY(!controller().window());
        m_account.signIn(3600);
        QQuickWindow *fresh = openedWindow();
        QVERIFY(fresh);
        QCOMPARE(controller().view()->section(), SettingsSection::account);
    }

    void aCardRequestRightAfterTheOpenRequestIsApplied()
    {
        start();
        EventBus::shared().post(EventNames::openSettingsRequested);
        EventBus::shared().post(EventNames::settingsCardRequested, u"integration-github"_s);
        QTRY_VERIFY(controller().view());
        QTRY_COMPARE(controller().view()->section(), SettingsSection::integrations);
        QCOMPARE(controller().view()->highlightedCard(), SettingsCard::integrations);

        // A request alone opens nothing, and is not applied at a later opening.
        EventBus::shared().post(EventNames::signOutRequested);
        QTRY_VERIFY(!controller().window());
        EventBus::shared().post(EventNames::settingsSectionRequested, u"general"_s);
        settle();
        m_account.signIn(3600);
        QVERIFY(openedWindow());
        QCOMPARE(controller().view()->section(), SettingsSection::account);
    }

    void searchWithTheKeyboard()
    {
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        ShellTesting::Keyboard keyboard;
        QVERIFY(keyboard.ok());
        keyboard.key(XK_Control_L, true);
        keyboard.tap(XK_f);
        keyboard.key(XK_Control_L, false);
        QTRY_VERIFY(controller().view()->searchFocused());
        keyboard.type(u"git"_s);
        QTRY_COMPARE(controller().view()->searchQuery(), u"git"_s);
        QTRY_VERIFY(find(u"result-integrations/GitHub"_s));
        QCOMPARE(find(u"paneSubtitle"_s)->property("text").toString(),
            u"2 results for \u201Cgit\u201D \u00B7 Return opens the first"_s);
        keyboard.tap(XK_Return);
        QTRY_COMPARE(controller().view()->section(), SettingsSection::integrations);
        QCOMPARE(controller().view()->searchQuery(), QString());
        QCOMPARE(controller().view()->highlightedCard(), SettingsCard::integrations);
        QTRY_VERIFY(find(u"connectedCount"_s));
        QCOMPARE(find(u"connectedCount"_s)->property("text").toString(), u"None connected"_s);
    }

    void recordersTakeKeysFromTheKeyboard()
    {
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        controller().view()->selectSection(SettingsSection::shortcuts);
        QTRY_VERIFY(recorder(u"hotkeyRecorder-1"_s));
        QVERIFY(QTest::qWaitForWindowActive(window));
        ShellTesting::Keyboard keyboard;

        QPointer<ShortcutRecorder> resume = recorder(u"hotkeyRecorder-1"_s);
        QCOMPARE(resume->labelText(), u"Ctrl+Alt+Space"_s);
        resume->toggleRecording();
        QCOMPARE(resume->labelText(), u"Type shortcut\u2026"_s);
        keyboard.key(XK_Shift_L, true);
        keyboard.tap(XK_a);
        keyboard.key(XK_Shift_L, false);
        QTRY_VERIFY(resume->invalidAttempt());
        QCOMPARE(resume->labelText(), u"Add Ctrl, Alt or Super"_s);
        QVERIFY(resume->isRecording());
        keyboard.key(XK_Control_L, true);
        QTRY_COMPARE(resume->labelText(), u"Ctrl+\u2026"_s);
        keyboard.tap(XK_k);
        keyboard.key(XK_Control_L, false);
        QTRY_VERIFY(!resume || !resume->isRecording());
        QTRY_COMPARE(Settings::convert<int>(Settings::shared().storedValue(SettingsKeys::resumeHotkeyCode.name)), 40);
        QCOMPARE(Settings::convert<int>(Settings::shared().storedValue(SettingsKeys::resumeHotkeyModifiers.name)), 4096);
        const auto label = [this](const QString &name) {
            ShortcutRecorder *r = recorder(name);
            return r ? r->labelText() : QString();
        };
        QTRY_COMPARE(label(u"hotkeyRecorder-1"_s), u"Ctrl+K"_s);

        // Escape ends a recording without a change. (A commit rebuilds the rows: look them up anew.)
        settle();
        QPointer<ShortcutRecorder> open = recorder(u"hotkeyRecorder-0"_s);
        QVERIFY(open);
        open->toggleRecording();
        keyboard.tap(XK_Escape);
        QTRY_VERIFY(!open || !open->isRecording());
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::customHotkeyCode), QVariant());

        // A letter another command holds swaps with it.
        settle();
        QPointer<ShortcutRecorder> pin = recorder(u"commandRecorder-pin"_s);
        QVERIFY(pin);
        pin->toggleRecording();
        keyboard.key(XK_Control_L, true);
        keyboard.tap(XK_h);
        keyboard.key(XK_Control_L, false);
        QTRY_VERIFY(!pin || !pin->isRecording());
        QTRY_COMPARE(controller().view()->commandChars().value(u"pin"_s), u"h"_s);
        QCOMPARE(controller().view()->commandChars().value(u"history"_s), u"p"_s);
    }

    void choosersWriteTheClickedSegment()
    {
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto click = [&](const QString &name) {
            // The card may still be on its way in: look again until the one shown is there.
            QQuickItem *segment = nullptr;
            QTRY_VERIFY((segment = find(name)) && segment->isVisible() && segment->width() > 0);
            // The scroll to the card ends once the cards above it are made: click where it rests.
            const auto centreNow = [&] { return segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)); };
            QPointF centre = centreNow();
            const auto resting = [&] {
                const QPointF now = centreNow();
                return std::exchange(centre, now) == now && window->contentItem()->contains(now);
            };
            QTRY_VERIFY_WITH_TIMEOUT(resting(), 15000);
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        };
        controller().view()->openSearchResult(u"appearance"_s);
        QTRY_VERIFY(find(u"searchBarSizeChooser"_s));
        QTest::qWait(600); // the scroll to the card
        click(u"segment-huge"_s);
        QTRY_COMPARE(Settings::shared().value(SettingsKeys::searchBarSize), u"huge"_s);
        QCOMPARE(find(u"searchBarSizeChooser"_s)->property("current").toString(), u"huge"_s);

        controller().view()->openSearchResult(u"dictation"_s);
        QTRY_VERIFY(find(u"dictationKeyChooser"_s));
        QTest::qWait(600);
        click(u"segment-rightControl"_s);
        QTRY_COMPARE(Settings::shared().value(SettingsKeys::dictationHotkey), u"rightControl"_s);
    }

    void everyCardLoadsWithoutScriptErrors()
    {
        QTest::failOnWarning(QRegularExpression(u"(ReferenceError|TypeError|Unable to assign|is not a type)"_s));
        start();
        QVERIFY(openedWindow());
        for (const QString &card : { u"team"_s, u"betaProgram"_s, u"memory"_s, u"dictation"_s, u"magicBubble"_s,
                 u"clipboardHistory"_s, u"feedback"_s, u"hotkeys"_s, u"builtInCommands"_s, u"zuzLinks"_s, u"copilot"_s,
                 u"skills"_s, u"screenContext"_s, u"edgeDocks"_s, u"appearance"_s, u"performance"_s, u"updates"_s,
                 u"vault"_s, u"yourStyle"_s, u"webSearch"_s, u"customInstructions"_s }) {
            controller().view()->openSearchResult(card);
            QTRY_VERIFY2(find(u"card-"_s + card), qPrintable(card));
        }
    }

    // A switch's track lies inside the switch, so the row keeps its gap between the text and it.
    void everySwitchHoldsItsTrack()
    {
        start();
        QVERIFY(openedWindow());
        const std::function<void(QQuickItem *, QList<QQuickItem *> &)> switchesBelow = [&](QQuickItem *root,
                                                                                      QList<QQuickItem *> &found) {
            for (QQuickItem *child : root->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->inherits("QQuickSwitch"))
                    found.append(child);
                switchesBelow(child, found);
            }
        };
        int switches = 0;
        for (const QString &card : { u"betaProgram"_s, u"magicBubble"_s, u"vault"_s }) {
            controller().view()->openSearchResult(card);
            QTRY_VERIFY2(find(u"card-"_s + card) && find(u"card-"_s + card)->isVisible(), qPrintable(card));
            QTest::qWait(200);
            QList<QQuickItem *> found;
            switchesBelow(controller().window()->contentItem(), found);
            for (QQuickItem *item : std::as_const(found)) {
                const auto *track = item->property("indicator").value<QQuickItem *>();
                QVERIFY(track);
                const QString name = card + u' ' + item->objectName();
                // A card made just now may still be laying out on a busy machine.
                QTRY_VERIFY2(track->width() > 0 && item->width() >= track->width(), qPrintable(name));
                QTRY_VERIFY2(track->x() >= 0 && track->x() + track->width() <= item->width() + 0.5, qPrintable(name));
            }
            switches += int(found.size());
        }
        QVERIFY(switches > 0);
    }

    // The screen page holds the second brain's own card over the shared store, its switch on the
    // stored preference.
    void theSecondBrainCardIsOnTheScreenPage()
    {
        QTest::failOnWarning(QRegularExpression(u"(ReferenceError|TypeError|Unable to assign|is not a type)"_s));
        start();
        QVERIFY(openedWindow());
        controller().view()->openSearchResult(u"brain"_s);
        QTRY_VERIFY(find(u"card-brain"_s));
        QQuickItem *toggle = nullptr;
        QTRY_VERIFY((toggle = find(u"enabledSwitch"_s)) && toggle->isVisible());
        QCOMPARE(toggle->property("checked").toBool(), BrainStore::isEnabled());
    }

    // Each provider's masked key field is named on the accessibility bus as its label reads, and
    // stays a password edit.
    void keyFieldsAreNamedAsTheirLabels()
    {
        start();
        QVERIFY(openedWindow());
        EventBus::shared().post(EventNames::settingsCardRequested, u"apiKeys"_s);
        const QStringList names { u"Anthropic API key"_s, u"OpenAI API key"_s, u"Perplexity API key"_s,
            u"Google Gemini API key"_s, u"DeepSeek API key"_s };
        const auto namesOf = [](QQuickItem *field) {
            QStringList named;
            for (QQuickItem *input : QuickTesting::itemsNamed(field, u"keyInput"_s)) {
                for (QQuickItem *part : input->childItems()) {
                    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(part);
                    // Qt blanks the name of a password edit: its label goes out as the description.
                    if (access && access->role() == QAccessible::EditableText && access->state().passwordEdit)
                        named.append(access->text(QAccessible::Description));
                }
            }
            return named;
        };
        for (qsizetype i = 0; i < names.size(); ++i) {
            QQuickItem *field = nullptr;
            QTRY_VERIFY((field = find(u"keyField-%1"_s.arg(i))));
            QTRY_COMPARE(namesOf(field), QStringList { names.at(i) });
        }
    }

    // A request for the vault card (the onboarding's Obsidian Connect) scrolls the integrations page
    // to that card, not to the page's first card.
    void aVaultCardRequestShowsTheVaultCard_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("as the window opens, as the onboarding asks") << true;
        QTest::newRow("to the open window") << false;
    }
    void aVaultCardRequestShowsTheVaultCard()
    {
        QFETCH(bool, opening);
        start();
        if (opening) {
            EventBus::shared().post(EventNames::openSettingsRequested);
            QTest::qWait(200);
        } else {
            QVERIFY(openedWindow());
        }
        EventBus::shared().post(EventNames::settingsCardRequested, u"vault"_s);
        QTRY_VERIFY(controller().window() && controller().window()->isVisible());
        QTRY_COMPARE(controller().view()->section(), SettingsSection::integrations);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = find(u"card-vault"_s)));
        QQuickItem *scroll = find(u"settingsScroll"_s);
        QVERIFY(scroll);
        // Where a scroll to it puts it: its top at the top of the page, or the page at its end.
        const auto top = [&] { return card->mapToItem(scroll, QPointF(0, 0)).y(); };
        const auto shown = [&] {
            const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
            return qAbs(top()) < 2 || (top() >= 0 && qAbs(scroll->property("contentY").toReal() - end) < 2);
        };
        const auto where = [&] {
            return u"the vault card's top is at %1 of a page %2 high, scrolled to %3 of %4"_s.arg(top())
                .arg(scroll->height())
                .arg(scroll->property("contentY").toReal())
                .arg(scroll->property("contentHeight").toReal());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(where()), 8000);
        QTest::qWait(700);
        QVERIFY2(shown(), qPrintable(where()));

        // A card above it that grows a moment later (a connected service's rows arriving from the
        // network) does not push it out of place: the page follows it.
        QQuickItem *above = find(u"card-integrations"_s);
        QVERIFY(above);
        above->setImplicitHeight(above->implicitHeight() + 700);
        QTest::qWait(700);
        QVERIFY2(shown(), qPrintable(u"after the card above grew, "_s + where()));
    }

    void aMentionsConnectButtonLeadsToTheIntegrationsCard()
    {
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        SettingsView *view = controller().view();
        view->openSearchResult(u"builtInCommands"_s);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = find(u"mentionConnect-@slack"_s)) && button->isVisible() && button->width() > 0);
        QTest::qWait(600); // the scroll to the card
        view->setSearchFocused(true);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_COMPARE(view->sectionName(), u"integrations"_s);
        QVERIFY(!view->searchFocused());
        QCOMPARE(view->highlightedCardName(), u"integrations"_s);
    }

    void watchPanelsAndThePickerFollowRequests()
    {
        m_windows.events.clear();
        start();
        for (const char *page : { "https://a.example/", "https://b.example/", "file:///etc/passwd", "https://c.example/",
                 "https://b.example/", "https://d.example/" })
            EventBus::shared().post(EventNames::openWatchRequested, QVariant(QUrl(QString::fromLatin1(page))));
        QTRY_COMPARE(m_delegate->watchPanels().size(), 3);
        // A shown page is only raised; a fourth page reuses the oldest panel, which becomes the newest.
        QCOMPARE(m_windows.events,
            (QStringList { u"open https://a.example/"_s, u"front https://a.example/"_s, u"open https://b.example/"_s,
                u"front https://b.example/"_s, u"open https://c.example/"_s, u"front https://c.example/"_s,
                u"front https://b.example/"_s, u"load https://d.example/"_s, u"front https://d.example/"_s }));
        QCOMPARE(m_delegate->watchPanels().last()->currentURL(), QUrl(u"https://d.example/"_s));
        // The user closes one.
        m_delegate->watchPanels().first()->close();
        QCOMPARE(m_delegate->watchPanels().size(), 2);
        // The screen-share preference reaches the open panels.
        const auto hiddenPanels = [&] {
            int hidden = 0;
            for (WatchPanelWindow *panel : m_delegate->watchPanels())
                hidden += static_cast<LoggedWatchPanel *>(panel)->hiddenFromCapture ? 1 : 0;
            return hidden;
        };
        QCOMPARE(hiddenPanels(), 0);
        Settings::shared().setValue(SettingsKeys::hideFromScreenShare, true);
        EventBus::shared().post(EventNames::screenSharePrivacyChanged);
        QTRY_COMPARE(hiddenPanels(), 2);
        Settings::shared().setValue(SettingsKeys::hideFromScreenShare, false);
        EventBus::shared().post(EventNames::screenSharePrivacyChanged);
        QTRY_COMPARE(hiddenPanels(), 0);

        // Two requests, one picker; Add closes only the picker.
        EventBus::shared().post(EventNames::screenPickerRequested);
        EventBus::shared().post(EventNames::screenPickerRequested);
        QTRY_VERIFY(m_delegate->screenPicker());
        QTRY_COMPARE(m_windows.events.count(u"picker front"_s), 2);
        QVERIFY(m_delegate->panel()->allowsResignKeyWithoutDismiss());
        m_picker->add();
        QVERIFY(!m_delegate->screenPicker());
        QVERIFY(!m_delegate->panel()->allowsResignKeyWithoutDismiss());

        // Cancel closes only the picker too: the main panel stays.
        QTRY_VERIFY(!m_delegate->panel()->isDismissing());
        if (!m_delegate->panel()->isVisible())
            m_delegate->togglePanel(false);
        QTRY_VERIFY(m_delegate->panel()->isVisible());
        EventBus::shared().post(EventNames::screenPickerRequested);
        QTRY_VERIFY(m_delegate->screenPicker());
        m_picker->cancel();
        QVERIFY(!m_delegate->screenPicker());
        QTest::qWait(300);
        QVERIFY(m_delegate->panel()->isVisible());
        QVERIFY(!m_delegate->panel()->isDismissing());
        m_delegate->panel()->dismiss();
        QTRY_VERIFY(!m_delegate->panel()->isVisible());
        // A watch page puts the main panel away.
        m_delegate->togglePanel(false);
        QTRY_VERIFY(m_delegate->panel()->isVisible());
        EventBus::shared().post(EventNames::openWatchRequested, QVariant(QUrl(u"https://b.example/"_s)));
        QTRY_VERIFY(!m_delegate->panel()->isVisible());

        // Sign-out blanks and closes every panel and the picker.
        EventBus::shared().post(EventNames::screenPickerRequested);
        QTRY_VERIFY(m_delegate->screenPicker());
        m_windows.events.clear();
        EventBus::shared().post(EventNames::signOutRequested);
        QTRY_VERIFY(m_delegate->watchPanels().isEmpty());
        QVERIFY(!m_delegate->screenPicker());
        QCOMPARE(m_windows.events,
            (QStringList { u"picker close"_s, u"load about:blank"_s, u"close about:blank"_s, u"load about:blank"_s,
                u"close about:blank"_s, u"load about:blank"_s, u"close about:blank"_s }));
    }

    void theUpdatesCardFollowsTheUpdater()
    {
        FakeHttpServer feed;
        feed.on("GET", u"/feed.json"_s).reply(FakeHttpResponse::json(R"({"version":"1.3"})"_ba));
        UpdaterManager updater(feed.url(u"/feed.json"_s), u"1.3"_s);
        QTRY_VERIFY(updater.canCheckForUpdates());
        start(&updater);
        QVERIFY(openedWindow());
        PreferenceCards &cards = controller().view()->preferenceCards();
        QVERIFY(cards.updateStatusText().startsWith(u"Quorvel checks its update feed"_s));
        QCOMPARE(cards.updateButtonTitle(), u"Check for Updates"_s);
        QVERIFY(cards.updateButtonEnabled());
        QSignalSpy redrawn(&cards, &PreferenceCards::updatesChanged);
        // The button makes the updater's own check.
        cards.checkForUpdates();
        QCOMPARE(updater.status(), UpdateStatus::checking());
        QCOMPARE(cards.updateStatusText(), u"Checking for updates\u2026"_s);
        QVERIFY(!cards.showsUpdateBadge());
        // What the updater then reports is drawn at once.
        updater.setStatus(UpdateStatus::available(u"1.4 (52)"_s));
        QCOMPARE(cards.updateStatusText(), u"Quorvel 1.4 (52) is available."_s);
        QCOMPARE(cards.updateButtonTitle(), u"View Update"_s);
        QVERIFY(cards.showsUpdateBadge());
        QCOMPARE(redrawn.size(), 2);
    }

    void theImportSheetTakesAPaste()
    {
        QTest::failOnWarning(QRegularExpression(u"(ReferenceError|TypeError|Unable to assign|is not a type)"_s));
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        SettingsView *view = controller().view();
        view->memoryCard().setShowImport(true);
        QQuickItem *paste = nullptr;
        QTRY_VERIFY((paste = find(u"importPaste"_s)) && paste->isVisible());
        paste->setProperty("text", u"- Plays the cello\n- Lives on a houseboat\n"_s);
        QTRY_COMPARE(find(u"importConfirm"_s)->property("text").toString(), u"Import 2"_s);
        QCOMPARE(view->memoryCard().importSheet()->parsed().facts.size(), 2);
    }

    // Signed out, the account cards offer nothing that needs an account: no Sign Out, no team
    // forms, the answer-style switch off; the screen-share row offers no switch it can't honour.
    void signedOutCardsOfferNoAccountActions()
    {
        start(nullptr, false);
        QVERIFY(openedWindow());
        const auto shown = [&](const QString &name) {
            QQuickItem *item = find(name);
            return item && item->isVisible();
        };
        controller().view()->openSearchResult(u"account"_s);
        QTRY_VERIFY(find(u"accountName"_s));
        QCOMPARE(find(u"accountName"_s)->property("text").toString(), u"Not signed in"_s);
        QVERIFY(!shown(u"signOutButton"_s));
        controller().view()->openSearchResult(u"team"_s);
        QTRY_VERIFY(shown(u"teamSignedOut"_s));
        QVERIFY(!shown(u"teamCreate"_s));
        QVERIFY(!shown(u"teamJoinCode"_s));
        controller().view()->openSearchResult(u"yourStyle"_s);
        QTRY_VERIFY(find(u"yourStyleSwitch"_s));
        QVERIFY(!find(u"yourStyleSwitch"_s)->property("checked").toBool());
        QVERIFY(!find(u"yourStyleSwitch"_s)->isEnabled());
        controller().view()->openSearchResult(u"dataPrivacy"_s);
        QTRY_VERIFY(find(u"hideFromScreenShareSwitch"_s));
        QCOMPARE(find(u"hideFromScreenShareSwitch"_s)->isVisible(), controller().view()->screenSharePrivacySupported());
    }

    // The instructions typed in the editor are what the requests read; the web-search switch
    // shows the stored default.
    void theInstructionsEditorStoresWhatIsTyped()
    {
        Settings::shared().setValue(SettingsKeys::webSearchAlwaysOn, false);
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        controller().view()->openSearchResult(u"customInstructions"_s);
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = find(u"instructionsEditor"_s)) && editor->isVisible());
        const QList<QQuickItem *> areas = QuickTesting::itemsNamed(editor, u"multilineTextArea"_s);
        QVERIFY(!areas.isEmpty());
        QQuickItem *area = areas.first();
        area->forceActiveFocus();
        for (const QChar c : u"Be brief"_s)
            QTest::keyClick(window, c.toLatin1());
        QTRY_COMPARE(ConnectionRecords::shared().text(SettingsKeys::customInstructions.name), std::optional(u"Be brief"_s));
        controller().view()->openSearchResult(u"webSearch"_s);
        QTRY_VERIFY(find(u"browsingModelsBadge"_s));
        QCOMPARE(find(u"browsingModelsBadge"_s)->property("text").toString(), u"14 of 16"_s);
        QVERIFY(!find(u"webSearchSwitch"_s)->property("checked").toBool());
    }

    void theMemoryCardForgetsWhatIsClicked()
    {
        CloudKitManager::saveMemoriesFile({ { u"tea"_s, u"Likes green tea"_s }, { u"vim"_s, u"Uses Vim daily"_s } });
        const auto cleanFiles = qScopeGuard([] { CloudKitManager::saveMemoriesFile({}); });
        start();
        QQuickWindow *window = openedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto click = [&](const QString &name) {
            QQuickItem *item = nullptr;
            QTRY_VERIFY((item = find(name)) && item->isVisible() && item->width() > 0);
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        };
        controller().view()->openSearchResult(u"memory"_s);
        QTRY_COMPARE(find(u"card-memory"_s) != nullptr, true);
        QTest::qWait(600); // the scroll to the card
        click(u"memoryShowAll"_s);
        QTest::qWait(300);
        // A row reads as the memory's text, not its key.
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = find(u"memoryText-tea"_s)));
        QCOMPARE(text->property("text").toString(), u"Likes green tea"_s);
        click(u"memoryForget-tea"_s);
        QTRY_COMPARE(CloudKitManager::loadMemoriesFile().keys(), QStringList { u"vim"_s });
        QTRY_VERIFY(!find(u"memoryForget-tea"_s));
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "settingswindowtest.moc"

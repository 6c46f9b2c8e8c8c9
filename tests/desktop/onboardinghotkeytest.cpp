// test-env: display
// test-timeout: 300
// A new user leaves the onboarding, by "Skip onboarding" or through its steps: the window goes and
// the panel opens with the keyboard, keeping what is typed into it at once. The hot key then puts
// it away, as the hot key's own doing, and the next one opens it with the keyboard again.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class OnboardingHotkeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void panelAfterOnboardingKeepsKeys_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("skipped") << QStringList { u"Skip onboarding"_s } << QString();
        // The primary button of each step in turn; the last one hands its starter prompt to the panel.
        QTest::newRow("finished through its steps") << QStringList { u"Choose a task"_s, u"Set up"_s, u"Try it"_s,
            u"Try in Quorvel"_s } << u"Summarize what\u2019s on my screen"_s;
    }
    void panelAfterOnboardingKeepsKeys()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, prompt);
        KeychainStore::deleteAll();
        App app;
        app.prepareFirstRun();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"pong"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        for (const QString &name : clicks)
            QVERIFY2(app.clickOn(name), qPrintable(app.failure() + u'\n' + QString::fromUtf8(describe(app.pid()))));
        QVERIFY2(waitFor([&] { return named(app.pid(), u"Skip onboarding"_s).isEmpty(); }, 10000),
            "the onboarding window did not close");

        // The composer's text, when one shows.
        const auto composer = [&](const QString &part) -> std::optional<QString> {
            for (const Element &e : containing(app.pid(), part)) {
                const QString value = e.element->value().value_or(QString());
                if (value.contains(part))
                    return value;
            }
            return std::nullopt;
        };
        const auto failure = [&](const char *what) -> QString {
            return QString::fromLatin1(what) + u"; the program shows:\n"_s + QString::fromUtf8(describe(app.pid()))
                + u'\n' + QString::fromUtf8(app.tail());
        };
        // Typed at once, the keys land in the composer, and the panel is still there a second later.
        const auto typedStays = [&](const QString &word) {
            if (!type(word))
                return false;
            if (!waitFor([&] { return composer(word).has_value(); }, 6000))
                return false;
            QTest::qWait(1000);
            return composer(word).has_value() && app.isActive();
        };

        // A pause, as a person takes once the window goes.
        QTest::qWait(2000);
        QVERIFY2(app.isActive(), qPrintable(failure("the panel does not have the keyboard after the onboarding")));
        QVERIFY2(typedStays(u"hello"_s), qPrintable(failure("the panel does not keep what is typed into it")));
        if (!prompt.isEmpty())
            QVERIFY2(
                composer(u"hello"_s).value_or(QString()).contains(prompt), qPrintable(failure("no starter prompt")));
        shot(u"onboarding-panel-typed"_s);

        // The hot key puts it away; the panel says why once, and only that.
        const qsizetype logBefore = app.log().size();
        QVERIFY(key(u"ctrl+space"_s));
        QVERIFY2(
            waitFor([&] { return !composer(u"hello"_s); }, 5000), qPrintable(failure("the hot key left the panel")));
        QTest::qWait(800);
        const QByteArray sinceClose = app.log().mid(logBefore);
        QVERIFY2(!sinceClose.contains("The panel goes"), sinceClose.constData());

        QVERIFY(key(u"ctrl+space"_s));
        QVERIFY2(
            typedStays(u"again"_s), qPrintable(failure("the next hot key does not open the panel with the keyboard")));
    }
};

QTEST_MAIN(OnboardingHotkeyTest)
#include "onboardinghotkeytest.moc"

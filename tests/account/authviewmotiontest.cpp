// The sign-in window's parts that come and go: notices, the name field, the terms line, the
// browser sign-in's cancel button, the code entry and the headline ease in and out, leave no
// room behind, and take effect at once with reduce motion on. Rendered offscreen.
#include "account/ui/AuthViewModel.h"
#include "platform/ui/AccessibilitySettings.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Trigger { error, info, createAccount, browserSignIn };

AuthViewModel::AccountState configured()
{
    AuthViewModel::AccountState state;
    state.backendConfigured = true;
    state.googleEnabled = true;
    return state;
}

/// Switches the part that `trigger` names on or off through the view model.
void apply(AuthViewModel &model, Trigger trigger, bool on)
{
    AuthViewModel::AccountState state = configured();
    switch (trigger) {
    case Trigger::error:
        state.errorMessage = on ? u"Incorrect email or password."_s : QString();
        model.setAccountState(state);
        break;
    case Trigger::info:
        state.infoMessage = on ? u"Check your inbox."_s : QString();
        model.setAccountState(state);
        break;
    case Trigger::createAccount:
        model.chooseMode(on);
        break;
    case Trigger::browserSignIn:
        state.oauthInProgress = on;
        model.setAccountState(state);
        break;
    }
}

/// Whether a text item under `item` shows `text`.
bool shows(QQuickItem *item, const QString &text)
{
    if (item->inherits("QQuickText") && item->property("text").toString().contains(text))
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem *child) { return shows(child, text); });
}

} // namespace

class AuthViewMotionTest : public QObject {
    Q_OBJECT

    struct View {
        QQmlEngine engine;
        AuthViewModel model;
        QQuickWindow window;
        std::unique_ptr<QQuickItem> root;

        template <typename T = QQuickItem> T *find(const QString &name) const { return root->findChild<T *>(name); }
    };

    std::unique_ptr<View> makeView()
    {
        auto view = std::make_unique<View>();
        QmlEngineSetup::prepare(view->engine);
        view->model.setAccountState(configured());
        QQmlComponent component(&view->engine, QmlEngineSetup::screenUrl(u"AuthView.qml"_s));
        view->root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&view->model) } })));
        if (!view->root) {
            qWarning() << component.errorString();
            return nullptr;
        }
        view->window.resize(860, 600);
        view->root->setParentItem(view->window.contentItem());
        view->root->setSize(QSizeF(860, 600));
        view->window.show();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // A failed binding or an unknown name in the view is a fault.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
    }
    void cleanup() { AccessibilitySettings::shared().setReduceMotion(false); }

    void partsComeAndGo_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reduceMotion");

        for (const bool reduce : { false, true }) {
            const char *suffix = reduce ? ", reduce motion" : "";
            QTest::addRow("error notice%s", suffix)
                << u"errorNotice"_s << Trigger::error << 16.0 << u"Incorrect email or password."_s << reduce;
            QTest::addRow("info notice%s", suffix)
                << u"infoNotice"_s << Trigger::info << 16.0 << u"Check your inbox."_s << reduce;
            QTest::addRow("name field%s", suffix)
                << u"nameField"_s << Trigger::createAccount << 13.0 << u"NAME"_s << reduce;
            QTest::addRow("terms line%s", suffix)
                << u"terms"_s << Trigger::createAccount << 16.0 << u"By continuing"_s << reduce;
            QTest::addRow("cancel button%s", suffix)
                << u"cancelGoogle"_s << Trigger::browserSignIn << 14.0 << u"Cancel and use email instead"_s << reduce;
        }
    }
    void partsComeAndGo()
    {
        QFETCH(QString, part);
        QFETCH(Trigger, trigger);
        QFETCH(double, gap);
        QFETCH(QString, text);
        QFETCH(bool, reduceMotion);
        AccessibilitySettings::shared().setReduceMotion(reduceMotion);

        const auto view = makeView();
        QVERIFY(view);
        auto *reveal = view->find(part);
        QVERIFY(reveal);
        auto *credentials = view->find(u"credentials"_s);
        QVERIFY(credentials);
        QVERIFY(!reveal->isVisible());
        QCOMPARE(reveal->implicitHeight(), 0.0);
        const double formHeight = credentials->implicitHeight();

        apply(view->model, trigger, true);
        QVERIFY(reveal->isVisible());
        QVERIFY(reveal->childItems().first()->isEnabled());
        if (reduceMotion) {
            QCOMPARE(reveal->property("progress").toDouble(), 1.0);
        } else {
            QVERIFY(reveal->property("progress").toDouble() < 1.0);
            QTRY_COMPARE(reveal->property("progress").toDouble(), 1.0);
        }
        // In place, it takes its own height and the gap it brings, nothing more.
        const QQuickItem *content = reveal->childItems().first()->childItems().first();
        QTRY_COMPARE(reveal->implicitHeight(), content->height() + gap);
        QVERIFY(content->height() > 0);
        QVERIFY(shows(reveal, text));

        apply(view->model, trigger, false);
        if (reduceMotion) {
            QVERIFY(!reveal->isVisible());
        } else {
            // Leaving: still drawn, with the text it had, but no longer clickable.
            QVERIFY(reveal->isVisible());
            QVERIFY(!reveal->childItems().first()->isEnabled());
            QVERIFY(shows(reveal, text));
            QTRY_VERIFY(!reveal->isVisible());
        }
        QCOMPARE(reveal->implicitHeight(), 0.0);
        QTRY_COMPARE(credentials->implicitHeight(), formHeight);
    }

    void codeEntryCrossFadesWithTheForm_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduce motion") << true;
    }
    void codeEntryCrossFadesWithTheForm()
    {
        QFETCH(bool, reduceMotion);
        AccessibilitySettings::shared().setReduceMotion(reduceMotion);
        const auto view = makeView();
        QVERIFY(view);
        auto *screens = view->find(u"screens"_s);
        auto *credentials = view->find(u"credentials"_s);
        auto *codeEntry = view->find(u"codeEntry"_s);
        auto *headline = view->find(u"headline"_s);
        QVERIFY(screens && credentials && codeEntry && headline);
        QVERIFY(!codeEntry->isVisible());
        QCOMPARE(screens->implicitHeight(), credentials->implicitHeight());

        AuthViewModel::AccountState state = configured();
        state.awaitingOTP = true;
        state.pendingEmail = u"maya@example.com"_s;
        view->model.setAccountState(state);
        // The code entry is there at once; the form no longer acts.
        QVERIFY(codeEntry->isVisible() && codeEntry->isEnabled());
        QVERIFY(!credentials->isEnabled());
        QCOMPARE(headline->property("text").toString(), u"One last check."_s);
        if (!reduceMotion) {
            QVERIFY(credentials->isVisible());
            QVERIFY(codeEntry->opacity() < 1);
        }
        QTRY_VERIFY(!credentials->isVisible());
        QCOMPARE(codeEntry->opacity(), 1.0);
        QTRY_COMPARE(screens->implicitHeight(), codeEntry->implicitHeight());

        // The old headline fades out over the new one.
        const auto texts = headline->findChildren<QQuickItem *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0)->property("text").toString(), u"Welcome back."_s);
        QTRY_COMPARE(texts.at(0)->opacity(), 0.0);
        QCOMPARE(texts.at(1)->property("text").toString(), u"One last check."_s);
        QCOMPARE(texts.at(1)->opacity(), 1.0);

        view->model.changeEmail();
        QVERIFY(credentials->isVisible() && credentials->isEnabled());
        QTRY_VERIFY(!codeEntry->isVisible());
        QTRY_COMPARE(screens->implicitHeight(), credentials->implicitHeight());
    }
};

QTEST_MAIN(AuthViewMotionTest)
#include "authviewmotiontest.moc"

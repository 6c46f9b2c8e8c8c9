// test-env: display
// test-timeout: 120
// test-unity: off
#include "ScriptedPlatform.h"
#include "TreeElement.h"

#include "base/async/Clock.h"
#include "context/screen/ScreenStructure.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A null title leaves the element's title unset, which the label rules treat differently from a
// title that is blank.
TreePtr control(const char *role, const char *title, std::vector<TreePtr> children = {})
{
    auto element = node(role, std::move(children));
    if (title)
        element->titleText = QString::fromUtf8(title);
    return element;
}

// Changes the given element itself and hands it back, so that calls can be nested while a tree is
// being built.
TreePtr withAttribute(TreePtr element, const QString &name, const QString &value)
{
    element->attributes.insert(name, value);
    return element;
}

// Keeps the walk order, so comparing these lists checks the order of the fields as well as their
// presence.
QStringList ids(const QList<ScreenField> &fields)
{
    QStringList result;
    for (const ScreenField &field : fields)
        result.append(field.id());
    return result;
}

// Each control covers one rule of the reader: the password must be left out, the file button
// counts as a field, and Cancel is no action. The doubled backslash reaches QML as an escape for a
// line break, so the message holds white space only.
const char *formQml = "import QtQuick\n"
                      "import QtQuick.Controls\n"
                      "import QtQuick.Layouts\n"
                      "ApplicationWindow {\n"
                      "  visible: true; width: 420; height: 520; title: 'Sign up form'\n"
                      "  ColumnLayout {\n"
                      "    TextField { placeholderText: 'Email address'; Accessible.name: 'Email' }\n"
                      "    TextField { text: 'Ada'; Accessible.name: 'First name' }\n"
                      "    TextField { echoMode: TextInput.Password; text: 'hunter2'; Accessible.name: 'Password' }\n"
                      "    TextArea { text: ' \\n '; Accessible.name: 'Message' }\n"
                      "    ComboBox { model: ['Red', 'Blue']; Accessible.name: 'Colour' }\n"
                      "    CheckBox { checked: true; text: 'Accept the terms' }\n"
                      "    RadioButton { text: 'Monthly' }\n"
                      "    Button { text: 'Choose file' }\n"
                      "    Button { text: 'Sign up' }\n"
                      "    Button { text: 'Cancel' }\n"
                      "  }\n"
                      "}\n";

} // namespace

// Lets a tree be stored in a QVariant, which the data table needs for its column and its fetch.
Q_DECLARE_METATYPE(TreePtr)

class ScreenStructureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void walksTheFocusedWindow_data()
    {
        QTest::addColumn<TreePtr>("app");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("web");

        auto address = withAttribute(control("AXTextField", "Address and search bar"), u"AXEnabled"_s, u"1"_s);
        // The DOM identifier is trimmed and used alone as the id, giving "email", while elements
        // without one get their kind and label, as in "fileAttach:Upload and send".
        auto page = node("AXWebArea",
            { withAttribute(node("AXTextField"), u"AXDOMIdentifier"_s, u" email "_s),
                control("AXButton", "Upload and send"), control("AXButton", "Resend code") });
        // Once a web area exists, the address field and "Next tab" outside it are dropped. Within
        // the page, the upload button becomes a file field and the other button an action.
        QTest::newRow("browser keeps the page only")
            << application({ address, control("AXButton", "Next tab"), page }) << QStringList { u"email"_s, u"fileAttach:Upload and send"_s }
            << QStringList { u"Resend code"_s } << true;

        // The secure field itself is left out, but the walk still goes into its children, so the
        // check box inside is expected as the first field.
        auto secure = withSubrole(control("AXTextField", "Password", { control("AXCheckBox", "Show password") }),
            "AXSecureTextField");
        auto labelled = node("AXTextField");
        labelled->label = textNode(u"Full name"_s);
        // A label element with blank text does not fall back to its own title, so this text area
        // ends up without a label and is not listed.
        auto blankValueLabel = node("AXTextArea");
        blankValueLabel->label = textNode(u"  "_s);
        blankValueLabel->label->titleText = u"Ignored title"_s;
        // With neither title nor label the placeholder names the field, after trimming: " City "
        // gives "comboBox:City".
        auto placeholderOnly = withAttribute(node("AXComboBox"), u"AXPlaceholderValue"_s, u" City "_s);
        // A title of one space is still a title: the description does not replace it, and the
        // button is expected in neither list. The next button has no title at all and is listed by
        // its description.
        auto blankTitle = control("AXButton", " ");
        blankTitle->descriptionText = u"Submit"_s;
        auto describedOnly = node("AXButton");
        describedOnly->descriptionText = u"Save draft"_s;
        // The bare text field in this tree has nothing to name it, so it is missing from the
        // expected fields, like the one with the blank label.
        QTest::newRow("native window: label rules, secure field, buttons")
            << application({ secure, labelled, blankValueLabel, placeholderOnly, node("AXTextField"), blankTitle,
                   describedOnly, control("AXButton", "Choose File"), control("AXButton", "Sign up") })
            << QStringList { u"checkBox:Show password"_s, u"text:Full name"_s, u"comboBox:City"_s,
                   u"fileAttach:Choose File"_s }
            << QStringList { u"Save draft"_s, u"Sign up"_s } << false;
    }
    void walksTheFocusedWindow()
    {
        QFETCH(TreePtr, app);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, actions);
        QFETCH(bool, web);
        const auto structure = ScreenStructureReader::readOnce(*app, u"App"_s);
        QVERIFY(structure);
        QCOMPARE(ids(structure->fields), fields);
        QCOMPARE(structure->actionButtons, actions);
        QCOMPARE(structure->hasWebContent, web);
        QCOMPARE(structure->appName, u"App"_s);
    }

    void derivedListsAndKindNames()
    {
        // Being disabled takes "Member" out of the fillable fields, although it has a usable title
        // and no value.
        auto disabled = withAttribute(control("AXTextField", "Member"), u"AXEnabled"_s, u"0"_s);
        auto blankArea = control("AXTextArea", "Notes");
        // A value of only spaces, line breaks and tabs counts as empty, so Notes appears in both
        // the fillable and the empty list, while Name with "Ada" is only fillable.
        blankArea->valueText = u" \n\t"_s;
        auto filled = control("AXTextField", "Name");
        filled->valueText = u"Ada"_s;
        // The required flag is accepted in capitals. A check box can be required without being
        // fillable, so Terms appears in the last list alone.
        auto required = withAttribute(control("AXCheckBox", "Terms"), u"AXRequired"_s, u"TRUE"_s);
        auto app = application({ disabled, blankArea, filled, required });
        const auto structure = ScreenStructureReader::readOnce(*app, u"App"_s);
        QVERIFY(structure);
        QCOMPARE(ids(structure->fillableFields()), (QStringList { u"textArea:Notes"_s, u"text:Name"_s }));
        QCOMPARE(ids(structure->emptyFillableFields()), QStringList { u"textArea:Notes"_s });
        QCOMPARE(ids(structure->requiredFields()), QStringList { u"checkBox:Terms"_s });

        QCOMPARE(ScreenStructureReader::kindByRole().size(), 6);
        QCOMPARE(ScreenField::kindFromName(u"popUpButton"_s), ScreenField::Kind::popUpButton);
        // Kind names are matched by exact case, and an unknown one gives no value instead of a
        // default kind.
        QCOMPARE(ScreenField::kindFromName(u"PopUpButton"_s), std::nullopt);
        QCOMPARE(ScreenField::kindFromName(u"fileAttach"_s), ScreenField::Kind::fileAttach);
    }

    void noWindowNoFieldsAndTheElementLimit()
    {
        // An application without a window gives no structure, and neither does a window holding
        // just a button: at least one field is needed.
        QVERIFY(!ScreenStructureReader::readOnce(*node("AXApplication"), u"App"_s));
        QVERIFY(!ScreenStructureReader::readOnce(*application({ control("AXButton", "Submit") }), u"App"_s));

        // A field past the limit is never reached.
        std::vector<TreePtr> filler;
        // The groups alone use up the limit. Early is then put in front and Late behind, so Late
        // comes after elementLimit groups plus one field, however large the limit is.
        for (int i = 0; i < ScreenStructureReader::elementLimit; ++i)
            filler.push_back(node("AXGroup"));
        filler.insert(filler.begin(), control("AXTextField", "Early"));
        filler.push_back(control("AXTextField", "Late"));
        const auto structure = ScreenStructureReader::readOnce(*application(std::move(filler)), u"App"_s);
        QVERIFY(structure);
        QCOMPARE(ids(structure->fields), QStringList { u"text:Early"_s });
    }

    void retriesUntilThePageShowsAWebArea()
    {
        ScriptedPlatform platform;
        // Walks are numbered from one: the first two show only a bare field and the third wraps it
        // in a web area, so the read ends with a count of three.
        platform.tree = [](qint32, int walk) {
            auto field = control("AXTextField", "Query");
            return walk < 3 ? application({ field }) : application({ node("AXWebArea", { field }) });
        };
        auto structure = QCoro::waitFor(
            ScreenStructureReader::read(&platform, 5, u"Browser"_s, true, &systemClock()));
        QVERIFY(structure);
        QVERIFY(structure->hasWebContent);
        QCOMPARE(platform.walks.load(), 3);

        platform.walks = 0;
        // No walk ever shows a web area. The read gives up after ten and returns nothing, although
        // it found a field each time, because the field may belong to the browser's own window.
        platform.tree = [](qint32, int) { return application({ control("AXTextField", "Address") }); };
        QVERIFY(!QCoro::waitFor(ScreenStructureReader::read(&platform, 5, u"Browser"_s, true, &systemClock())));
        QCOMPARE(platform.walks.load(), 10);

        platform.walks = 0;
        // The same tree satisfies a read that does not ask for web content, so the first walk is
        // enough.
        QVERIFY(QCoro::waitFor(ScreenStructureReader::read(&platform, 5, u"Editor"_s, false, &systemClock())));
        QCOMPARE(platform.walks.load(), 1);

        platform.walks = 0;
        // The permission is checked before the tree is touched, hence no walk at all.
        platform.trusted = false;
        QVERIFY(!QCoro::waitFor(ScreenStructureReader::read(&platform, 5, u"Editor"_s, false, &systemClock())));
        QCOMPARE(platform.walks.load(), 0);
    }

    void readsAQmlFormOverAtspi()
    {
        X11ScreenPlatform platform;
        // Skipped rather than failed without a display or accessibility bus, since the form could
        // not be read there.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !platform.accessibilityTrusted())
            QSKIP("The accessibility bus is not running in this session (run under scripts/with-test-session).");
        QQmlApplicationEngine engine;
        engine.loadData(formQml);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The reader works on the application's focused window, so the form has to become active.
        window->requestActivate();

        // Qt Quick hands its placeholder over as the description, which labels the field first.
        // Qt Quick's text area does not say it is multi-line over AT-SPI, so it reads as a text field.
        // Our own tree answers from this thread's event loop: walk on a worker meanwhile.
        const qint32 pid = static_cast<qint32>(QCoreApplication::applicationPid());
        // Lives outside the retried block, so the result of the last attempt is still there for
        // the checks below.
        std::optional<ScreenStructure> structure;
        // The macro calls the lambda again until it returns true or 15 seconds pass, so each
        // attempt is a complete new walk.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto walk = QtConcurrent::run([&platform, pid]() -> std::optional<ScreenStructure> {
                    const auto app = platform.applicationElement(pid, 2000);
                    return app ? ScreenStructureReader::readOnce(*app, u"Form"_s) : std::nullopt;
                });
                // The worker borrows the platform by reference, and this loop does not leave the
                // lambda before the worker is done. Blocking on the result instead would stop the
                // event loop the walk is waiting for.
                while (!walk.isFinished())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                structure = walk.result();
                // Seven is the full number of fields expected below. Fewer means the tree is not
                // completely published yet, so the attempt is repeated.
                return structure && structure->fields.size() >= 7;
            }(),
            15000);
        // The password field is absent, and the combo box reads as a pop-up button.
        QCOMPARE(ids(structure->fields),
            (QStringList { u"text:Email address"_s, u"text:First name"_s, u"text:Message"_s,
                u"popUpButton:Colour"_s, u"checkBox:Accept the terms"_s, u"radioButton:Monthly"_s,
                u"fileAttach:Choose file"_s }));
        QCOMPARE(structure->actionButtons, QStringList { u"Sign up"_s });
        QVERIFY(!structure->hasWebContent);
        const ScreenField &email = structure->fields.at(0);
        QVERIFY(email.frame.width() > 0 && email.frame.height() > 0);
        QCOMPARE(structure->fields.at(1).value, u"Ada"_s);
        // Check boxes and radio buttons report their state as text: "1" for the checked terms, "0"
        // for the unchecked Monthly.
        QCOMPARE(structure->fields.at(4).value, u"1"_s);
        QCOMPARE(structure->fields.at(5).value, u"0"_s);
        // Email counts as empty despite its placeholder, and Message despite its white space.
        QCOMPARE(ids(structure->emptyFillableFields()), (QStringList { u"text:Email address"_s, u"text:Message"_s }));
        // The password must not turn up as the value of some other field either.
        for (const ScreenField &field : structure->fields)
            QVERIFY(!field.value.contains(u"hunter2"_s));
    }
};

QTEST_MAIN(ScreenStructureTest)
#include "screenstructuretest.moc"

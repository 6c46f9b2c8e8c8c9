// The composer's controls: the model menu's rows, the tool buttons' states, the chips and the
// suggestion panel's texts as tables; and the controls over the real root view state and view
// model: Web writes its setting, Settings opens on General only with an update, the sheets
// exclude each other, the floating editors' keys and focus, and the application rows under the
// bar taking the arrows and Return.
#include "panel/ui/ComposerControls.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "models/ModelRouting.h"
#include "panel/composer/ComposerControlsLogic.h"
#include "panel/composer/SpotlightToolLabelModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "panel/ui/SpotlightView.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Routes: "none" for the models in `unrouted`, Google data for the first twelve.
ModelMenuLogic::Inputs inputs(bool autoOn, AIModel selected, bool google, QList<AIModel> unrouted = {})
{
    // Both predicates capture the list by value, so they stay usable after this function returns.
    // The second also asks whether the model accepts images, so a routed model without image
    // support passes the first and fails the second.
    return { autoOn, selected, google, [unrouted](AIModel m) { return !unrouted.contains(m); },
        [unrouted](AIModel m) { return m.acceptsImages() && !unrouted.contains(m); } };
}

// Member order matters here: clock and bus are built before the view that is given them, and
// labels before the controls. Each Fixture has its own model, bus and logs but shares
// Settings::shared(), so a setting written in one test is still there for the next.
struct Fixture {
    ManualClock clock;
    EventBus bus;
    SpotlightViewModel model { environment() };
    SpotlightView view { bus, Settings::shared(), clock };
    SpotlightToolLabelModel labels { clock };
    ComposerControls controls { bus, labels };
    InstalledApplicationIndex index;
    // Query texts in the order the interceptor was called; an empty list proves that nothing was
    // sent.
    QStringList sent;
    // Bus events in posting order, which lets a test check the order of two requests as well as
    // their presence.
    QStringList posted;
    // File names handed to the launcher port; no process is started.
    QStringList launched;

    // Replaces sending and launching with recorders, so a test can press Return or pick an
    // application and then read what would have happened.
    Fixture()
    {
        // The text is copied at the moment of the call, so the log keeps what was in the field
        // even if the model clears it afterwards.
        model.setInterceptors({ [this](SpotlightViewModel &vm) {
            sent << vm.query();
            return true;
        } });
        view.setViewModel(&model);
        controls.setApplicationIndex(&index);
        controls.setViewState(&view);
        ApplicationLauncher::Platform launcher;
        // Answers with no window for any path, so picking an application ends in launch below.
        launcher.windowOf = [](const QString &) { return std::optional<quint32>(); };
        // Keeps only the file name: "/apps/text editor.desktop" is logged as "text
        // editor.desktop".
        launcher.launch = [this](const QString &path) {
            launched << QFileInfo(path).fileName();
            return std::optional<QString>();
        };
        // The ports are filled by position, with the launcher third. A test that calls setPorts
        // again passes a complete new set, so this launcher is not in it.
        controls.setPorts({ {}, {}, launcher });
        // An event without an object is logged as its bare name and one with an object as
        // name:object, so a section request for General ends in ":general".
        QObject::connect(&bus, &EventBus::posted, &bus, [this](const QString &name, const QVariant &object) {
            posted << (object.isValid() ? name + u':' + object.toString() : name);
        });
    }

    // Static because it runs in the initialiser of model, before the Fixture is complete.
    static SpotlightViewModel::Environment environment()
    {
        auto env = SpotlightViewModel::Environment::standard();
        return env;
    }
};

// Builds index entries whose file name is the lower-case name: "Text Editor" becomes /apps/text
// editor.desktop. The launch test compares with that spelling.
QList<InstalledApplicationIndex::Application> apps(const QStringList &names)
{
    QList<InstalledApplicationIndex::Application> result;
    for (const QString &name : names) {
        InstalledApplicationIndex::Application app;
        app.name = name;
        app.url = QUrl::fromLocalFile(u"/apps/"_s + name.toLower() + u".desktop"_s);
        result << app;
    }
    return result;
}

} // namespace

// The first slots feed plain values to the logic classes; the later ones build a Fixture and work
// the real controls. QtTest runs a slot once for each row of the function with the same name plus
// _data.
class ComposerControlsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // QtTest calls this before the other slots. The shared settings must point into the temporary
    // folder before the first Fixture reads them, or the tests would work on the user's own
    // defaults.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Sends the writable standard locations to test-only folders, for code that asks Qt for a
        // path instead of going through Settings.
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    // The runner leaves sonar, sonarPro and claudeFable without a route in every row. Luna and
    // DeepSeek therefore always have one, and only the google flag can disable them here.
    void modelRow_data()
    {
        QTest::addColumn<bool>("autoOn");
        // The model chosen in the menu, while the row column below names the model whose menu line
        // is read. Both are raw enum values stored as int.
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("google");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("tooltip");
        const int sonar = AIModel::sonar;
        const int fable = AIModel::claudeFable;
        const int luna = AIModel::gpt6Luna;
        const int deepseek = AIModel::deepseekV4Pro;
        QTest::newRow("Auto: no row is checked") << true << luna << false << luna << "" << false << true << false;
        QTest::newRow("chosen model checked") << false << luna << false << luna << "" << true << true << false;
        // Being chosen does not help: the row loses its checkmark and stays disabled.
        QTest::newRow("Fable is never available")
            << false << fable << false << fable << " (Unavailable)" << false << false << false;
        // The suffix and the tip are decided apart: the label still says unavailable while the tip
        // is already the Google notice.
        QTest::newRow("Fable before Google") << true << luna << true << fable << " (Unavailable)" << false << false
                                             << true;
        QTest::newRow("Google-blocked") << true << luna << true << deepseek << " (No Gmail/Calendar)" << false
                                        << false << true;
        // DeepSeek is chosen and has a route, yet Google data removes both the checkmark and the
        // enabled state.
        QTest::newRow("Google-blocked beats the checkmark")
            << false << deepseek << true << deepseek << " (No Gmail/Calendar)" << false << false << true;
        QTest::newRow("Google data: GPT stays") << true << luna << true << luna << "" << false << true << false;
        QTest::newRow("no key") << true << luna << false << sonar << " (Add key)" << false << false << false;
        // A chosen model shows the checkmark in place of " (Add key)", compared with the row
        // above, but the missing route still disables it.
        QTest::newRow("no key but chosen: checkmark, still disabled")
            << false << sonar << false << sonar << "" << true << false << false;
    }
    // The label is compared as display name plus suffix, so renaming a model needs no change in
    // the table. A false tooltip column demands an empty tip, not just a different one.
    void modelRow()
    {
        QFETCH(bool, autoOn);
        QFETCH(int, selected);
        QFETCH(bool, google);
        QFETCH(int, row);
        const AIModel model = AIModel::Value(row);
        const auto r = ModelMenuLogic::row(model,
            inputs(autoOn, AIModel::Value(selected), google, { AIModel::sonar, AIModel::sonarPro, AIModel::claudeFable }));
        QFETCH(QString, suffix);
        QCOMPARE(r.label, model.displayName() + suffix);
        QTEST(r.checked, "checked");
        QTEST(r.enabled, "enabled");
        QFETCH(bool, tooltip);
        QCOMPARE(r.tooltip, tooltip ? ModelMenuLogic::googleBlockedNotice() : QString());
    }

    // With Auto on, the label hides the chosen model: Luna is selected in both calls, but only the
    // second shows its short name.
    void menuLabelAndTooltip()
    {
        QCOMPARE(ModelMenuLogic::menuLabel(inputs(true, AIModel::gpt6Luna, false)), u"Auto"_s);
        QCOMPARE(ModelMenuLogic::menuLabel(inputs(false, AIModel::gpt6Luna, false)), AIModel(AIModel::gpt6Luna).shortName());
        QCOMPARE(ModelMenuLogic::menuTooltip(true), u"Auto \u2014 picks the best model per question"_s);
        QCOMPARE(ModelMenuLogic::menuTooltip(false), u"Model"_s);
        // All models are routed in these inputs. Adding a model to the menu or dropping one
        // changes this number.
        QCOMPARE(ModelMenuLogic::rows(inputs(true, AIModel::gpt6Luna, false)).size(), 16);
    }

    // The value and flag columns change meaning with the button, as the runner below shows. The
    // expected letters stand in the order e, b, a, with a dash for each one that is off, so "e-a"
    // means enabled, not busy and active.
    void toolButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("canAttachMore");
        QTest::addColumn<int>("value"); // documents or loading count, capture running, model
        QTest::addColumn<bool>("flag"); // screen capture attached, Auto, web on
        QTest::addColumn<QString>("state"); // enabled/busy/active as "ebA" letters
        QTest::newRow("attach idle") << "attach" << false << true << 0 << false << "e--";
        QTest::newRow("attach full") << "attach" << false << false << 0 << true << "--a";
        // Loading keeps the attach button enabled so more files can be added, whereas a running
        // capture, two rows down, disables its own button.
        QTest::newRow("attach loading") << "attach" << false << true << 1 << true << "eba";
        QTest::newRow("attach streaming") << "attach" << true << true << 0 << false << "---";
        QTest::newRow("capture running") << "capture" << false << true << 1 << false << "-b-";
        QTest::newRow("capture attached") << "capture" << false << true << 0 << true << "e-a";
        QTest::newRow("capture full") << "capture" << false << false << 0 << false << "---";
        // Luna can search on request but the flag is off, so coverage is false: the button can be
        // pressed and is not lit.
        QTest::newRow("web Auto off dim") << "web" << false << true << int(AIModel::gpt6Luna) << false << "e--";
        QTest::newRow("web DeepSeek") << "web" << false << true << int(AIModel::deepseekV4Pro) << false << "---";
        // Sonar is covered without the flag. The button is lit but disabled, as there is nothing
        // to switch.
        QTest::newRow("web Sonar lit") << "web" << false << true << int(AIModel::sonar) << false << "--a";
        // Streaming takes away the press but not the light, so web search still shows as on during
        // an answer.
        QTest::newRow("web streaming") << "web" << true << true << int(AIModel::gpt6Luna) << true << "--a";
    }
    // Calls the function for the named button and packs its three flags into one string, so a
    // failure shows the whole state at once.
    void toolButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, streaming);
        QFETCH(bool, canAttachMore);
        QFETCH(int, value);
        QFETCH(bool, flag);
        ToolButtonLogic::State s;
        if (button == u"attach"_s)
            s = ToolButtonLogic::attach(streaming, canAttachMore, flag, value);
        else if (button == u"capture"_s)
            s = ToolButtonLogic::capture(streaming, canAttachMore, value == 1, flag);
        else {
            // Auto off with the given model; web search on only where the flag says.
            const AIModel model = AIModel::Value(value);
            // Coverage is worked out here and passed in. For Luna with the flag off it is false or
            // (false and ...), so false; for Sonar the first half is already true.
            const bool covered = model.isSonar() || (flag && model.searchesWebOnRequest());
            s = ToolButtonLogic::web(streaming, false, model, covered);
        }
        const QString letters = QString(s.enabled ? u'e' : u'-') + (s.busy ? u'b' : u'-') + (s.active ? u'a' : u'-');
        QTEST(letters, "state");
    }

    // At most three icons are shown and the rest become a count: seven sources give three icons
    // and "+4". The padding drops from 7 to 6 as soon as there is a count.
    void sourcesChip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<double>("padding");
        QTest::newRow("one") << 1 << 1 << "" << 7.0;
        QTest::newRow("three") << 3 << 3 << "" << 7.0;
        QTest::newRow("four") << 4 << 3 << "+1" << 6.0;
        QTest::newRow("seven") << 7 << 3 << "+4" << 6.0;
        QTest::newRow("nine") << 9 << 3 << "+6" << 6.0;
    }
    // Takes the first sources of MentionSources::all, so the count column must not exceed the
    // length of that list, and Gmail has to stay first in it.
    void sourcesChip()
    {
        QFETCH(int, count);
        const QList<MentionSource> all(MentionSources::all.begin(), MentionSources::all.begin() + count);
        const ChipLogic::SourcesChip chip = ChipLogic::sourcesChip(all);
        QTEST(int(chip.shown.size()), "shown");
        QTEST(chip.count, "extra");
        QTEST(chip.trailingPadding, "padding");
        QCOMPARE(chip.shown.first(), MentionSource::gmail);
        // Four is the smallest count that hides a source, and the texts must still name all four.
        if (count == 4) {
            QCOMPARE(chip.tooltip, u"Sources for this message: Gmail, Calendar, To-dos, Obsidian"_s);
            QCOMPARE(chip.accessibilityLabel, u"Sources attached to this message: Gmail, Calendar, To-dos, Obsidian"_s);
        }
    }

    // The rows column is handed to the function as it is, not counted from a real list. The texts
    // quote just the typed token, so "ask @gm" gives "@gm", and one row takes the singular
    // "match".
    void suggestionTexts_data()
    {
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("bare @") << true << "ask @" << 9 << "Choose where Quorvel should look for this message";
        QTest::newRow("one match") << true << "ask @gm" << 1 << "1 match for @gm";
        QTest::newRow("two matches") << true << "ask @g" << 2 << "2 matches for @g";
        QTest::newRow("bare /") << false << "/" << 11 << "Choose an action, link, or skill";
        QTest::newRow("palette match") << false << "/rep" << 1 << "1 match for /rep";
    }
    void suggestionTexts()
    {
        QFETCH(bool, chooser);
        QFETCH(QString, query);
        QFETCH(int, rows);
        QTEST(chooser ? SuggestionTextLogic::chooserSubtitle(query, rows) : SuggestionTextLogic::paletteSubtitle(query, rows),
            "subtitle");
    }

    // A default ComposerAvailability has nothing connected. Memory can still be added then, while
    // Slack shows its reason instead of the invitation to add it.
    void chooserTooltipsAndPaletteGroups()
    {
        ComposerAvailability none;
        QCOMPARE(SuggestionTextLogic::chooserTooltip(MentionSource::memory, none), u"Add @memory to this message"_s);
        QCOMPARE(SuggestionTextLogic::chooserTooltip(MentionSource::slack, none),
            *MentionSources::unavailableHint(MentionSource::slack, none));
        const QList<SlashSuggestion> rows { SlashSuggestion::ofCommand(SlashCommand::repos),
            SlashSuggestion::ofCommand(SlashCommand::recall), SlashSuggestion::ofSkill(AISkill {}) };
        // Neighbouring rows of one kind form a group. Two commands and a skill give a group of 2
        // and a skill group starting at index 2, so firstIndex points back into the flat list.
        const auto groups = SuggestionTextLogic::groups(rows);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).count, 2);
        QCOMPARE(groups.at(1).kind, SlashSuggestion::Kind::skill);
        QCOMPARE(groups.at(1).firstIndex, 2);
        QCOMPARE(SuggestionTextLogic::badge(SlashSuggestion::Kind::copilot), u"FLOAT"_s);
        QCOMPARE(SuggestionTextLogic::groupTitle(SlashSuggestion::Kind::reasoning), u"Reasoning effort"_s);
    }

    // A row of the @ list has a tip only where it adds to what the row shows: an unavailable
    // source already says why under its name.
    void mentionRowsDoNotRepeatTheirSubtitleAsATip()
    {
        Fixture f;
        f.model.setQuery(u"ask @"_s);
        const QVariantList rows = f.view.suggestions();
        QVERIFY(!rows.isEmpty());
        int tips = 0;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            const QString tip = row.value(u"tooltip"_s).toString();
            QVERIFY2(tip.isEmpty() || tip != row.value(u"subtitle"_s).toString(),
                qPrintable(row.value(u"title"_s).toString() + u" repeats its subtitle: "_s + tip));
            // Counts the rows that do have a tip. Without the check after the loop, a list with no
            // tips at all would pass too.
            tips += tip.isEmpty() ? 0 : 1;
        }
        QVERIFY(tips > 0);
    }

    void webTogglesWriteTheSettingEachTime()
    {
        Fixture f;
        // The shared settings may hold either value by now, so the test compares with the starting
        // state. Two toggles also put it back for later tests.
        const bool before = f.model.webSearchEnabled();
        QSignalSpy writes(&Settings::shared(), &Settings::valueChanged);
        f.controls.toggleWebSearch();
        QCOMPARE(Settings::shared().value(SettingsKeys::webSearchAlwaysOn), !before);
        f.controls.toggleWebSearch();
        QCOMPARE(Settings::shared().value(SettingsKeys::webSearchAlwaysOn), before);
        // The spy hears every key's changes, so only those under the web search key are counted.
        // The second toggle must write as well, although it restores the old value.
        int ours = 0;
        for (const auto &call : writes)
            ours += call.at(0).toString() == u"webSearchAlwaysOn"_s;
        QCOMPARE(ours, 2);
    }

    void settingsOpensOnGeneralOnlyWithAnUpdate()
    {
        Fixture f;
        f.controls.openSettingsFromToolbar();
        QCOMPARE(f.posted, QStringList { EventNames::openSettingsRequested });
        QCOMPARE(f.controls.toolbar().value(u"settingsTitle"_s).toString(), u"Settings"_s);
        // Emptied so that the next comparison covers the second click alone.
        f.posted.clear();
        f.controls.setPorts({ [] { return true; }, {}, {} });
        QCOMPARE(f.controls.toolbar().value(u"settingsTitle"_s).toString(), u"Settings \u00b7 Update available"_s);
        f.controls.openSettingsFromToolbar();
        // The open request must come before the section request; the list comparison fixes that
        // order.
        QCOMPARE(f.posted, (QStringList { EventNames::openSettingsRequested, EventNames::settingsSectionRequested + u":general"_s }));
        // The buttons are told when an update comes or goes.
        QSignalSpy changed(&f.controls, &ComposerControls::changed);
        // A static call with no object named must still reach these controls. The spy is made
        // after setPorts, so it counts just this one signal.
        ComposerControls::updateAvailabilityChanged();
        QCOMPARE(changed.size(), 1);
    }

    void captureWithoutAPickerAsksTheBus()
    {
        Fixture f;
        // With the fixture's ports the tap posts this one event and leaves opening a picker to
        // whoever listens on the bus.
        f.controls.captureTapped();
        QCOMPARE(f.posted, QStringList { EventNames::screenPickerRequested });
    }

    void pinningFlipsTheButtonsAndThePanel()
    {
        Fixture f;
        // Reads the toolbar's title and symbol and the header's tip together, because all three
        // have to change with one press.
        const auto looks = [&f] {
            return QStringList { f.controls.toolbar().value(u"pinTitle"_s).toString(),
                f.controls.toolbar().value(u"pinSymbol"_s).toString(),
                f.controls.header().value(u"pinTooltip"_s).toString() };
        };
        // Without a panel only the buttons change.
        f.controls.togglePin();
        QCOMPARE(looks(), (QStringList { u"Unpin"_s, u"pin.fill"_s, u"Unpin window"_s }));
        f.controls.togglePin();
        QCOMPARE(looks(), (QStringList { u"Pin"_s, u"pin"_s, u"Pin window on screen"_s }));

        // The panel is not handed to the controls; its existence is enough for the next togglePin
        // to reach it. The two presses before left the pin off, so both start in the same state.
        SpotlightPanel panel(f.clock);
        f.controls.togglePin();
        QVERIFY(panel.isPinned());
        f.controls.togglePin();
        QVERIFY(!panel.isPinned());
    }

    void theProjectChipOpensProjectsAndLeaves()
    {
        Fixture f;
        QVERIFY(!f.controls.projectChip().value(u"visible"_s).toBool()); // no project open
        // Both ports capture this string by reference. When leaveProject empties it, the next read
        // of activeProjectName is empty too, and that hides the chip.
        QString project = u"Atlas"_s;
        ComposerControls::Ports ports;
        ports.activeProjectName = [&project] { return project; };
        ports.leaveProject = [&project] { project.clear(); };
        f.controls.setPorts(ports);
        const QVariantMap chip = f.controls.projectChip();
        QVERIFY(chip.value(u"visible"_s).toBool());
        QCOMPARE(chip.value(u"name"_s).toString(), u"Atlas"_s);
        QCOMPARE(chip.value(u"tooltip"_s).toString(), u"Open project \u2014 click \u2715 to leave"_s);
        // The name opens the projects screen in place of the history.
        f.model.setShowingHistory(true);
        f.controls.openProjects();
        QVERIFY(!f.model.showingHistory());
        QVERIFY(f.model.property("showingProjects").toBool());
        // Made after openProjects, so only signals caused by leaving the project are counted.
        QSignalSpy changed(&f.controls, &ComposerControls::changed);
        f.controls.leaveProject();
        QVERIFY(!changed.isEmpty());
        QVERIFY(!f.controls.projectChip().value(u"visible"_s).toBool());
    }

    void anUnavailableSourceLogoIsDrawnGrey()
    {
        Fixture f;
        // Naming the source in the text is enough to put its icon on the chip, even though it is
        // not connected in this fixture.
        f.model.setQuery(u"ask @gmail"_s);
        const QVariantList icons = f.controls.sourcesChip().value(u"icons"_s).toList();
        QCOMPARE(icons.size(), 1);
        const QString logo = icons.first().toMap().value(u"logo"_s).toString();
        QVERIFY2(logo.startsWith(u"qrc:/"_s), qPrintable(logo));
        // The result is a PNG inside a data URL. The check below decodes what follows the comma
        // and looks at every pixel for equal red, green and blue.
        const QString grey = f.controls.greyLogo(logo);
        QVERIFY(grey.startsWith(u"data:image/png;base64,"_s));
        QImage image;
        QVERIFY(image.loadFromData(QByteArray::fromBase64(grey.mid(grey.indexOf(u',') + 1).toLatin1()), "PNG"));
        bool opaque = false;
        bool clear = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
                opaque = opaque || qAlpha(pixel) == 255;
                clear = clear || qAlpha(pixel) == 0;
            }
        }
        QVERIFY(opaque && clear); // the shape is kept, only the colour goes
        // A data URL comes back unchanged. "AA" is no valid PNG, so the early return must happen
        // before any decoding.
        QCOMPARE(f.controls.greyLogo(u"data:image/png;base64,AA"_s), u"data:image/png;base64,AA"_s);
    }

    void sheetsExcludeEachOther()
    {
        Fixture f;
        // Starts with a third sheet open, so opening projects has something to close; history then
        // closes projects in turn.
        f.model.setProperty("showingClipboard", true);
        f.controls.toggleSheet(u"projects"_s);
        QVERIFY(f.model.property("showingProjects").toBool());
        QVERIFY(!f.model.property("showingClipboard").toBool());
        f.controls.toggleSheet(u"history"_s);
        QVERIFY(!f.model.property("showingProjects").toBool());
        QVERIFY(f.model.showingHistory());
        QCOMPARE(f.controls.header().value(u"historyTooltip"_s).toString(), u"Back to conversation"_s);
        f.controls.toggleHistory();
        QVERIFY(!f.model.showingHistory());
    }

    void pickingAModelTurnsAutoOff()
    {
        Fixture f;
        f.model.setAutoModelEnabled(true);
        // Fable is refused silently: the pick changes nothing, so Auto stays on.
        f.controls.pickModel(AIModel(AIModel::claudeFable).rawValue()); // never pickable
        QVERIFY(f.model.autoModelEnabled());
        f.controls.pickModel(AIModel(AIModel::gpt6Luna).rawValue());
        // Whether this model has a route depends on where the test runs. Without one the pick is
        // ignored like Fable's; with one it turns Auto off and selects the model.
        if (routeForModel(AIModel::gpt6Luna) == ChatRoute::unavailable) {
            QVERIFY(f.model.autoModelEnabled());
        } else {
            QVERIFY(!f.model.autoModelEnabled());
            QCOMPARE(f.model.selectedModel(), AIModel(AIModel::gpt6Luna));
        }
        f.controls.pickAuto();
        QVERIFY(f.model.autoModelEnabled());
    }

    void thePromptEditorNeedsARecentPrompt()
    {
        Fixture f;
        // Nothing has been sent in this fixture, so there is no prompt to edit: the call has no
        // effect, and the header shows its fallback title, disabled and without the pencil.
        f.controls.startPromptTitleEdit();
        QVERIFY(!f.controls.isEditingPromptTitle());
        QCOMPARE(f.controls.header().value(u"title"_s).toString(), u"New conversation"_s);
        QVERIFY(!f.controls.header().value(u"titleEnabled"_s).toBool());
        QVERIFY(!f.controls.header().value(u"showsPencil"_s).toBool());
    }

    // A Return that sends also closes the editor, and one that does not send leaves it open. Blank
    // includes line breaks, as the second row shows.
    void editorKeys_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Return with text sends") << "a long prompt" << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("Return on blank does nothing") << "  \n " << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("Escape closes, keeps the query") << "draft" << int(Qt::Key_Escape) << 0 << false << false;
        QTest::newRow("Shift+Return is a line break") << "draft" << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                                      << true << false;
    }
    void editorKeys()
    {
        QFETCH(QString, query);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.model.setQuery(query);
        f.controls.expand();
        QVERIFY(f.controls.isExpandedComposing());
        QVERIFY(f.controls.showsScrim());
        // Made after the editor opened, so it counts only the focus that closing gives back to the
        // main field.
        QSignalSpy focus(&f.view, &SpotlightView::focusRequested);
        // Read before the event loop runs, because the editor asks for focus on a later turn, not
        // inside expand(). The token must grow by exactly one.
        const int tokenBefore = f.controls.composerFocusToken();
        QCoreApplication::processEvents();
        QCOMPARE(f.controls.composerFocusToken(), tokenBefore + 1);
        f.controls.handleEditorKey(u"composer"_s, key, modifiers);
        QCoreApplication::processEvents();
        QTEST(f.controls.isExpandedComposing(), "staysOpen");
        QFETCH(bool, sends);
        QCOMPARE(f.sent, sends ? QStringList { query } : QStringList {});
        // Escape has to keep the draft in the main field and focus that field once.
        if (key == Qt::Key_Escape) {
            QCOMPARE(f.model.query(), query);
            QCOMPARE(focus.size(), 1);
        }
    }

    // With both cards holding state, the first dismissal closes the composer and the second clears
    // the title draft, so one click on the scrim does not lose both.
    void theScrimClosesTheComposerBeforeThePromptEditor()
    {
        Fixture f;
        f.controls.expand();
        f.controls.setPromptTitleDraft(u"x"_s);
        f.controls.dismissFloatingCard();
        QVERIFY(!f.controls.isExpandedComposing());
        f.controls.dismissFloatingCard();
        QVERIFY(!f.controls.showsScrim());
        QVERIFY(f.controls.promptTitleDraft().isEmpty());
        // A blank resend closes and sends nothing.
        f.controls.setPromptTitleDraft(u"   "_s);
        QVERIFY(!f.controls.canResend());
        f.controls.resendEditedPrompt();
        QVERIFY(f.sent.isEmpty());
    }

    void applicationRowsTakeTheArrowsAndReturn()
    {
        Fixture f;
        // "te" matches Terminal and Text Editor but not Files, which leaves two rows.
        f.index.setApplications(apps({ u"Terminal"_s, u"Text Editor"_s, u"Files"_s }));
        f.model.setQuery(u"te"_s);
        const QVariantList rows = f.controls.applications();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().toMap().value(u"tooltip"_s).toString(), u"Open Terminal"_s);
        QVERIFY(f.view.handleKey(Qt::Key_Up, Qt::NoModifier)); // wraps to the last row
        QCOMPARE(f.view.highlightedIndex(), 1);
        // Submitting opens the highlighted row instead of sending: the launcher gets index 1, the
        // field is emptied and the sent log stays empty.
        f.view.submitMainQuery();
        QCOMPARE(f.launched, QStringList { u"text editor.desktop"_s });
        QVERIFY(f.model.query().isEmpty());
        QVERIFY(f.sent.isEmpty());

        // Not while a slash list is open or a document is attached.
        f.model.setQuery(u"/te"_s);
        QVERIFY(f.controls.applications().isEmpty());
    }
};

// This main creates an application object fit for GUI code, which the panel and the view need. The
// .moc include comes last because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ComposerControlsTest)
#include "composercontrolstest.moc"

// The built application as a person meets it: the `quorvel` program started in the test session
// with its own data folders, its model provider answered by a local server named in an endpoints
// file, keys and clicks sent through XTest (xdotool), and what it shows read over the
// accessibility bus.
#pragma once

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/capture/ScreenPlatform.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

#include <atspi/atspi.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace DesktopRoad {

using namespace Qt::StringLiterals;

/// Runs xdotool (XTest underneath) with these arguments; false when it fails.
inline bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    return tool.waitForFinished(15000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
/// Whether the X server holds any key down now.
inline bool anyKeyDown()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool down = false;
    if (!xcb_connection_has_error(c)) {
        if (xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
            down
                = std::any_of(std::begin(keymap->keys), std::end(keymap->keys), [](uint8_t bits) { return bits != 0; });
            std::free(keymap);
        }
    }
    xcb_disconnect(c);
    return down;
}
/// Presses a key combination ("ctrl+space", "Return", "Escape") once the keys before it are up, as
/// a hand's are. The program holds the keyboard for a moment after its hot key and takes the hot
/// key's release only then: pressed meanwhile, xdotool would take that Control for one held by
/// hand, press it again after the combination, and leave it down for every key after.
inline bool key(const QString &combination)
{
    // A key still down after 3 s is held by something else: press anyway.
    (void)QTest::qWaitFor([] { return !anyKeyDown(); }, 3000);
    return xdotool({ u"key"_s, u"--clearmodifiers"_s, combination });
}
/// Types text as separate key presses (at once: the keys typed right after the hot key are the
/// panel's too).
inline bool type(const QString &text)
{
    return xdotool({ u"type"_s, u"--delay"_s, u"25"_s, text });
}
/// Clicks the left button at a point of the screen.
inline bool click(QPointF point)
{
    // The pointer rests a moment before the press, as a hand's does: a button that grows or fades
    // in under a fresh hover takes the press only then.
    // No --sync: xdotool then waits for a motion event, and a pointer already resting on the point
    // (a rerun clicking where the last run did) never sends one.
    if (!xdotool({ u"mousemove"_s, QString::number(qRound(point.x())), QString::number(qRound(point.y())) }))
        return false;
    QTest::qWait(250);
    return xdotool({ u"mousedown"_s, u"1"_s }) && (QTest::qWait(60), xdotool({ u"mouseup"_s, u"1"_s }));
}

/// What the screen shows in `area` (screen coordinates); null without a screen.
inline QImage screenArea(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage() : QImage();
}

/// The whole screen saved as <name>.png in the folder QUORVEL_DESKTOP_SHOTS names, for a person
/// reviewing a run; nothing when the variable is unset.
inline void shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_DESKTOP_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + u".png"_s);
}

/// A window of one colour over the whole screen, behind the program's windows (it never takes the
/// keyboard): what the screen shows where they draw nothing.
class Backdrop : public QRasterWindow {
public:
    explicit Backdrop(QColor colour)
        : m_colour(colour)
    {
        setFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
    }
    /// Shows it and waits until the screen does; false when it never does.
    [[nodiscard]] bool showBehind()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }
    /// Whether a pixel the screen shows is this colour (within a small step per channel).
    [[nodiscard]] bool shows(QRgb pixel) const
    {
        return std::abs(qRed(pixel) - m_colour.red()) <= 12 && std::abs(qGreen(pixel) - m_colour.green()) <= 12
            && std::abs(qBlue(pixel) - m_colour.blue()) <= 12;
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }

private:
    QColor m_colour;
};

/// A whole (not streamed) Messages API answer of one text block.
inline QJsonObject textMessage(const QString &text)
{
    return QJsonObject { { u"id"_s, u"m"_s }, { u"type"_s, u"message"_s }, { u"role"_s, u"assistant"_s },
        { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, text } } } },
        { u"stop_reason"_s, u"end_turn"_s },
        { u"usage"_s, QJsonObject { { u"input_tokens"_s, 1 }, { u"output_tokens"_s, 1 } } } };
}

/// The events of one streamed Messages API text answer.
inline QByteArray streamEvent(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8() + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact)
        + "\n\n";
}
inline QList<QByteArray> streamedText(const QStringList &pieces, bool finished = true)
{
    QList<QByteArray> events;
    events << streamEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } });
    events << streamEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
        { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } });
    for (const QString &piece : pieces)
        events << streamEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, piece } } } });
    if (!finished)
        return events;
    events << streamEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } });
    events << streamEvent(
        { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } });
    events << streamEvent({ { u"type"_s, u"message_stop"_s } });
    return events;
}

/// Whether a Messages API request asked for a streamed answer.
inline bool asksForStream(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(u"stream"_s).toBool();
}

/// An answer handler: `text` streamed to a streaming request, whole to the others.
inline FakeHttpRoute::Handler answering(const QString &text)
{
    return [text](const RecordedRequest &request) {
        if (asksForStream(request))
            return FakeHttpResponse::sse(streamedText({ text }), std::chrono::milliseconds(10));
        return FakeHttpResponse::json(textMessage(text));
    };
}

/// One element met in a walk of an application's accessibility tree.
struct Element {
    AccessibleElementPtr element;
    QString role;
    QString subrole;
    QString text; ///< title, value and description, joined by newlines
    QRectF frame;
};

/// Every showing element of `pid`'s windows whose text or role a predicate takes, in tree order.
inline QList<Element> elements(qint32 pid, const std::function<bool(const Element &)> &takes, int limit = 6000)
{
    QList<Element> found;
    X11ScreenPlatform &platform = desktopScreenPlatform();
    const AccessibleElementPtr application = platform.applicationElement(pid, 1500);
    if (!application)
        return found;
    std::vector<AccessibleElementPtr> stack;
    // Every top-level object, the menus in windows of their own too.
    for (const AccessibleElementPtr &window : application->children())
        stack.push_back(window);
    int visited = 0;
    while (!stack.empty() && visited++ < limit) {
        AccessibleElementPtr next = std::move(stack.back());
        stack.pop_back();
        if (!next->isShowing())
            continue;
        Element entry { next, next->role().value_or(QString()), next->subrole().value_or(QString()), {}, next->frame() };
        QStringList texts;
        for (const std::optional<QString> &text : { next->title(), next->value(), next->description() }) {
            if (text && !text->isEmpty())
                texts.append(*text);
        }
        entry.text = texts.join(u'\n');
        if (takes(entry))
            found.append(entry);
        std::vector<AccessibleElementPtr> children = next->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    return found;
}

/// What the program shows, one element a line (role, subrole, text, frame), for failure messages.
inline QByteArray describe(qint32 pid)
{
    QStringList lines;
    for (const Element &e : elements(pid, [](const Element &) { return true; }, 1500)) {
        if (e.text.isEmpty() && e.role == u"AXGroup"_s)
            continue;
        lines.append(e.role + u' ' + e.subrole + u" \"" + e.text.left(60) + u"\" "_s
            + QString::number(e.frame.x()) + u',' + QString::number(e.frame.y()) + u' '
            + QString::number(e.frame.width()) + u'x' + QString::number(e.frame.height()));
    }
    return lines.join(u'\n').toUtf8();
}

/// The showing elements of `pid` named `text`: their whole text, or its first line (the name before
/// a description), after trimming.
inline QList<Element> named(qint32 pid, const QString &text)
{
    return elements(pid, [&](const Element &e) {
        return e.text.trimmed() == text || e.text.section(u'\n', 0, 0).trimmed() == text;
    });
}
/// The showing elements of `pid` whose text holds `part`.
inline QList<Element> containing(qint32 pid, const QString &part)
{
    return elements(pid, [&](const Element &e) { return e.text.contains(part); });
}

/// A showing menu row of an application: its label and its frame on the screen.
struct MenuRow {
    QString label;
    QRect frame;
};

/// The showing menu rows of `pid` (menus in windows of their own included), read from the
/// accessibility bus directly, as the roles of menu rows have no counterpart in the app's reader.
inline QList<MenuRow> menuRows(qint32 pid)
{
    QList<MenuRow> rows;
    atspi_init();
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return rows;
    std::vector<AtspiAccessible *> stack;
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (qint32(atspi_accessible_get_process_id(app, nullptr)) == pid)
            stack.push_back(app);
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    int visited = 0;
    while (!stack.empty()) {
        AtspiAccessible *node = stack.back();
        stack.pop_back();
        if (visited++ > 8000) {
            g_object_unref(node);
            continue;
        }
        AtspiStateSet *states = atspi_accessible_get_state_set(node);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        // A menu in a window of its own reports its rows without the showing state: a row counts
        // when it has a frame on the screen.
        if (role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM) {
            MenuRow row;
            if (gchar *name = atspi_accessible_get_name(node, nullptr)) {
                row.label = QString::fromUtf8(name);
                g_free(name);
            }
            if (AtspiComponent *component = atspi_accessible_get_component_iface(node)) {
                if (AtspiRect *extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                    row.frame = QRect(extents->x, extents->y, extents->width, extents->height);
                    g_free(extents);
                }
                g_object_unref(component);
            }
            if (!row.frame.isEmpty())
                rows.append(row);
        }
        const bool application = role == ATSPI_ROLE_APPLICATION;
        const bool menu = role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU || role == ATSPI_ROLE_WINDOW;
        if (showing || application || menu) {
            const gint count = atspi_accessible_get_child_count(node, nullptr);
            for (gint i = count - 1; i >= 0; --i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr))
                    stack.push_back(child);
            }
        }
        g_object_unref(node);
    }
    return rows;
}

/// The frames of the mapped windows of `pid` that bypass the window manager (menus and tooltips in
/// windows of their own), read from the X server.
inline QList<QRect> popupWindows(qint32 pid)
{
    QList<QRect> frames;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return frames;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char pidName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof pidName - 1, pidName), nullptr);
    const xcb_atom_t pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool popup = attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!popup)
                continue;
            xcb_get_property_reply_t *owner = xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = owner && xcb_get_property_value_length(owner) == 4
                && qint32(*static_cast<quint32 *>(xcb_get_property_value(owner))) == pid;
            std::free(owner);
            if (!ours)
                continue;
            if (xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
                frames.append(QRect(geometry->x, geometry->y, geometry->width, geometry->height));
                std::free(geometry);
            }
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return frames;
}

/// The atom names of a window's _NET_WM_STATE, as the X server holds them.
inline QStringList netWmState(quint32 window)
{
    QStringList names;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return names;
    }
    const char stateName[] = "_NET_WM_STATE";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof stateName - 1, stateName), nullptr);
    const xcb_atom_t stateAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (xcb_get_property_reply_t *reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
        for (int i = 0; i < count; ++i) {
            if (xcb_get_atom_name_reply_t *name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr)) {
                names.append(QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)));
                std::free(name);
            }
        }
        std::free(reply);
    }
    xcb_disconnect(c);
    return names;
}

/// Waits until `condition` holds, running the event loop (the local server answers meanwhile).
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

/// The application under test with its private data folders and its model provider.
class App {
public:
    App()
    {
        m_config = m_root.filePath(u"config"_s);
        m_data = m_root.filePath(u"data"_s);
        QDir().mkpath(m_config + u"/tamsorvell"_s);
        QDir().mkpath(m_data);
        QDir().mkpath(m_root.filePath(u"cache"_s));
        vault = m_root.filePath(u"vault"_s);
        QDir().mkpath(vault);
    }
    ~App() { stop(); }
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    /// The local stand-in for the model provider, started by start().
    FakeHttpServer provider;
    /// An empty vault folder inside the private folders.
    QString vault;
    /// The Qt Quick scene graph the program draws with: the software one by default, the
    /// display's OpenGL one when empty (what a person's desktop uses).
    QString sceneBackend = QStringLiteral("software");
    /// More entries of the endpoints table (a service's name, as "linear", and its local stand-in's
    /// address), laid over the provider's.
    QHash<QString, QUrl> endpoints;

    /// The settings file the app will read (written before start()).
    [[nodiscard]] std::unique_ptr<Settings> settings() const
    {
        return std::make_unique<Settings>(m_config + u"/tamsorvell/pravel.json"_s);
    }

    /// A user past the first run, with the given preference edits.
    void prepare(const std::function<void(Settings &)> &more = {}) const
    {
        const std::unique_ptr<Settings> file = settings();
        file->setValue(SettingsKeys::hasCompletedOnboarding, true);
        file->setValue(SettingsKeys::hasSeenPermissionSetup, true);
        if (more)
            more(*file);
    }

    /// A user on the first run: the onboarding shows at start, with the given preference edits.
    void prepareFirstRun(const std::function<void(Settings &)> &more = {}) const
    {
        const std::unique_ptr<Settings> file = settings();
        file->setValue(SettingsKeys::hasCompletedOnboarding, false);
        if (more)
            more(*file);
    }

    /// Starts the provider and the program; false (with the reason in `failure`) when either fails.
    /// After stop() it starts the program again over the same folders, as a person's restart does.
    bool start()
    {
        m_log.clear();
        m_failure.clear();
        if (!provider.isListening() && !provider.start())
            return fail(u"the local provider did not start"_s);
        const QString endpointsFile = m_root.filePath(u"endpoints.json"_s);
        QFile file(endpointsFile);
        const QString base = provider.baseUrl().toString();
        QJsonObject table { { u"anthropic"_s, base }, { u"openAI"_s, base }, { u"gemini"_s, base },
            { u"deepseek"_s, base }, { u"perplexity"_s, base }, { u"githubAPI"_s, base }, { u"modelHub"_s, base } };
        for (auto it = endpoints.cbegin(); it != endpoints.cend(); ++it)
            table.insert(it.key(), it.value().toString());
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(table).toJson()) <= 0)
            return fail(u"the endpoints file could not be written"_s);
        file.close();

        // The test's own sanitizer options pass on (leak detection and its suppressions among
        // them): a leak at the program's exit is a report in its log, which stop() fails on.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(Endpoints::overrideFileVariable), endpointsFile);
        environment.insert(u"XDG_CONFIG_HOME"_s, m_config);
        environment.insert(u"XDG_DATA_HOME"_s, m_data);
        environment.insert(u"XDG_CACHE_HOME"_s, m_root.filePath(u"cache"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        if (sceneBackend.isEmpty())
            environment.remove(u"QT_QUICK_BACKEND"_s);
        else
            environment.insert(u"QT_QUICK_BACKEND"_s, sceneBackend);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"tamsorvell.pravel.*.debug=true"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Another build of the program may stand in, to compare its behaviour on the same road.
        const QString binary = qEnvironmentVariableIsEmpty("QUORVEL_DESKTOP_APP")
            ? QStringLiteral(QUORVEL_APP_BINARY)
            : qEnvironmentVariable("QUORVEL_DESKTOP_APP");
        m_process.start(binary, {});
        if (!m_process.waitForStarted(10000))
            return fail(u"quorvel did not start"_s);
        m_started = true;
        m_pid = m_process.processId();
        // Up once its window server connection and key grabs are made: its log says it.
        if (!waitFor([this] { return log().contains("Quorvel"); }, 30000))
            return fail(u"quorvel wrote no start line"_s);
        return true;
    }
    /// Waits until the program has finished starting (its hot keys are grabbed then).
    bool waitUntilStarted(int timeoutMs = 30000)
    {
        if (!waitFor([this] { return log().contains("Started"); }, timeoutMs))
            return fail(u"quorvel did not finish starting"_s);
        return true;
    }
    /// The common opening of a road: the default preferences, the program started and its panel
    /// opened; false (with the reason in `failure`) when a step fails.
    bool startWithPanelOpen()
    {
        prepare();
        return start() && waitUntilStarted() && openPanel();
    }

    /// Quits the program as the desktop does (SIGTERM) and checks how it ended: a crash, an exit
    /// status other than 0, a quit that does not end, or a sanitizer report in its log (a leak
    /// found at its exit among them) fails the test (its log then goes to the test's output). A
    /// program that quit by itself (the tray's Quit) is checked the same way.
    void stop()
    {
        if (!std::exchange(m_started, false))
            return;
        bool hung = false;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // Leak detection at exit takes a few seconds in a sanitizer build.
            if (!m_process.waitForFinished(30000)) {
                hung = true;
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        const QByteArray all = log();
        const qsizetype report = sanitizerReportAt(all);
        QString why;
        if (hung)
            why = u"quorvel did not quit within 30 s of SIGTERM"_s;
        else if (report >= 0) // a sanitizer aborts the program once it has reported
            why = u"quorvel's log holds a sanitizer report"_s;
        else if (m_process.exitStatus() == QProcess::CrashExit)
            why = u"quorvel crashed"_s;
        else if (m_process.exitCode() != 0)
            why = u"quorvel exited with status %1"_s.arg(m_process.exitCode());
        if (why.isEmpty())
            return;
        const QByteArray shown = report >= 0 ? all.mid(report, 40000) : all.right(6000);
        std::fprintf(stderr, "%s (pid %lld); its log%s:\n%s\n", qPrintable(why), qlonglong(m_pid),
            report >= 0 ? " from the report on" : "'s end", shown.constData());
        // A check that failed already has said why; the end is in the output beside it.
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }

    /// Where the first sanitizer report starts in a log, or -1.
    [[nodiscard]] static qsizetype sanitizerReportAt(const QByteArray &log)
    {
        qsizetype first = -1;
        for (const char *marker : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:" }) {
            const qsizetype at = log.indexOf(marker);
            if (at >= 0 && (first < 0 || at < first))
                first = at;
        }
        return first < 0 ? -1 : std::max<qsizetype>(0, log.lastIndexOf('\n', first) + 1);
    }

    [[nodiscard]] qint32 pid() const { return static_cast<qint32>(m_process.processId()); }
    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    /// Everything the program logged so far.
    [[nodiscard]] QByteArray log()
    {
        m_log += m_process.readAll();
        return m_log;
    }
    [[nodiscard]] QString failure() const { return m_failure; }
    /// A file of the program's data folder (where it keeps its stores).
    [[nodiscard]] QString dataFile(const QString &name) const { return m_data + u"/pravel/"_s + name; }

    /// The program's mapped top-level windows, front first.
    [[nodiscard]] QList<ScreenWindow> windows() const
    {
        QList<ScreenWindow> own;
        for (const ScreenWindow &window : desktopScreenPlatform().windowList().value_or(QList<ScreenWindow> {})) {
            if (window.ownerPid == pid())
                own.append(window);
        }
        return own;
    }

    /// The frame of the program's panel while it is mapped.
    [[nodiscard]] std::optional<QRect> panelFrame() const
    {
        for (const ScreenWindow &window : windows()) {
            if (window.title == u"Quorvel"_s && window.isOnScreen)
                return window.frame.toRect();
        }
        return std::nullopt;
    }
    /// Whether the program's panel is mapped.
    [[nodiscard]] bool panelShows() const { return panelFrame().has_value(); }

    /// Presses the primary hot key until a window of the program is active (the first press may come
    /// before the grab is made); false when none comes.
    bool openPanel()
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (!key(u"ctrl+space"_s))
                return fail(u"xdotool failed"_s);
            if (waitFor([this] { return isActive(); }, 3000))
                return true;
        }
        return fail(u"the panel did not open on the hot key"_s);
    }
    /// Whether the active window is one of the program's.
    [[nodiscard]] bool isActive() const
    {
        const auto active = desktopScreenPlatform().activeApplication();
        return active && active->pid == pid();
    }

    /// The first showing element of the program with exactly this text.
    std::optional<Element> element(const QString &text) const
    {
        const QList<Element> found = named(pid(), text);
        return found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
    }
    /// Waits for an element with exactly this text and clicks its middle.
    bool clickOn(const QString &text, int timeoutMs = 15000)
    {
        std::optional<Element> found;
        if (!waitFor(
                [&] {
                    found = element(text);
                    return found && found->frame.isValid() && !found->frame.isEmpty();
                },
                timeoutMs))
            return fail(u"nothing named \""_s + text + u"\" showed"_s);
        return click(found->frame.center());
    }
    /// Waits until some showing element's text holds `part`.
    bool waitForText(const QString &part, int timeoutMs = 20000) const
    {
        return waitFor([&] { return !containing(pid(), part).isEmpty(); }, timeoutMs);
    }

    /// Requests that reached the provider's text-answer paths.
    [[nodiscard]] QList<RecordedRequest> answerRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &request : provider.requests()) {
            if (request.method == "POST")
                out.append(request);
        }
        return out;
    }

    /// The first request to the provider whose body holds `part`.
    [[nodiscard]] std::optional<RecordedRequest> requestWith(const QByteArray &part, qsizetype from = 0) const
    {
        const QList<RecordedRequest> all = answerRequests();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all.at(i).body.contains(part))
                return all.at(i);
        }
        return std::nullopt;
    }

    /// Where a failure left the program's log, for the message of a failed check.
    [[nodiscard]] QByteArray tail()
    {
        const QByteArray all = log();
        return all.right(6000);
    }

private:
    bool fail(const QString &why)
    {
        m_failure = why;
        return false;
    }

    QTemporaryDir m_root;
    QString m_config;
    QString m_data;
    QProcess m_process;
    QByteArray m_log;
    QString m_failure;
    bool m_started = false;
    qint64 m_pid = 0;
};

/// Mousepad, the text editor the panel opens over, on a file of its own.
class Editor {
public:
    Editor()
    {
        QDir().mkpath(m_root.filePath(u"config"_s));
        m_file = m_root.filePath(u"notes.txt"_s);
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write("Dear team,\n");
    }
    ~Editor()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    /// Starts it and waits until its text area is on the accessibility bus and has the keyboard.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        environment.insert(u"NO_AT_BRIDGE"_s, u"0"_s);
        environment.insert(u"GTK_A11Y"_s, u"atspi"_s);
        m_process.setProcessEnvironment(environment);
        m_process.start(u"mousepad"_s, { m_file });
        if (!m_process.waitForStarted(10000))
            return false;
        if (!waitFor([this] { return textArea().has_value(); }, 30000))
            return false;
        const std::optional<Element> area = textArea();
        // A click in the text puts the keyboard there, as a user's would.
        if (!area || !click(area->frame.center()))
            return false;
        return waitFor(
            [this] {
                const auto active = desktopScreenPlatform().activeApplication();
                return active && active->pid == pid();
            },
            10000);
    }
    [[nodiscard]] qint32 pid() const { return static_cast<qint32>(m_process.processId()); }
    /// The document's text area.
    [[nodiscard]] std::optional<Element> textArea() const
    {
        const QList<Element> areas = elements(pid(), [](const Element &e) { return e.role == u"AXTextArea"_s; });
        return areas.isEmpty() ? std::nullopt : std::optional(areas.constFirst());
    }
    /// The document's text as the accessibility bus gives it.
    [[nodiscard]] QString text() const
    {
        const std::optional<Element> area = textArea();
        return area ? area->element->value().value_or(QString()) : QString();
    }

private:
    QTemporaryDir m_root;
    QString m_file;
    QProcess m_process;
};

/// Skips unless the session's keyring, display and accessibility bus are the test session's own.
#define DESKTOP_ROAD_REQUIREMENTS()                                                                                    \
    do {                                                                                                               \
        if (!TestSessionGuard::secretsArePrivate())                                                                    \
            QSKIP("needs the test session's throwaway keyring: run it through scripts/with-test-session");            \
        if (!desktopScreenPlatform().accessibilityTrusted())                                                          \
            QSKIP("needs the accessibility bus of the test session");                                                  \
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())                                      \
            QSKIP("needs xdotool (scripts/install-deps)");                                                             \
    } while (false)

/// The requirements above, and Mousepad for the roads over a text editor.
#define DESKTOP_ROAD_EDITOR_REQUIREMENTS()                                                                             \
    do {                                                                                                               \
        DESKTOP_ROAD_REQUIREMENTS();                                                                                   \
        if (QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty())                                     \
            QSKIP("needs mousepad (scripts/install-deps)");                                                            \
    } while (false)

} // namespace DesktopRoad

#include "platform/accessibility/AtspiElement.h"

#include "platform/accessibility/AtspiRoles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <atspi/atspi-gmain.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <atomic>
#include <chrono>

namespace {

// libatspi shares one connection and one time-out setting: one caller at a time.
QRecursiveMutex &atspiLock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// Set once libatspi is connected; read and written under the lock.
bool connected = false;
// Set once the main thread has moved libatspi to its own context (below); written under the lock.
std::atomic<bool> onOwnContext = false;

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// libatspi hands what arrives on its connections (replies it waits for in the background, and the
// accessibility events it defers to change its cache) to a GLib main context: the default one unless
// told otherwise, which Qt's main thread runs, so libatspi's cache would change there outside the lock
// while a worker reads it. It gets a context of its own instead, run only under the lock.
GMainContext *atspiContext()
{
    static GMainContext *const context = g_main_context_new();
    return context;
}

// Calls `visit` with each application's own connection that libatspi holds (the applications
// under its desktop).
template <typename Visit> void forEachApplicationConnection(Visit &&visit)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return;
    if (desktop->children) {
        for (guint i = 0; i < desktop->children->len; ++i) {
            auto *child = static_cast<AtspiAccessible *>(g_ptr_array_index(desktop->children, i));
            if (child && child->parent.app && child->parent.app->bus)
                visit(child->parent.app->bus);
        }
    }
    g_object_unref(desktop);
}

// Moves libatspi's connections to its own context: its bus at the first turn, and each application's
// own connection, which libatspi opens on the default context whatever it was told, as soon as it is
// seen. Only on the main thread, which runs the default context: moving a connection ends the sources
// it had there, which must not be in the middle of being dispatched.
void moveConnections()
{
    Q_ASSERT(onMainThread());
    if (!onOwnContext) {
        atspi_set_main_context(atspiContext());
        onOwnContext = true;
    }
    forEachApplicationConnection(
        [](DBusConnection *connection) { atspi_dbus_connection_setup_with_g_main(connection, atspiContext()); });
}

// Handles what has arrived, under the lock, for at most a few milliseconds (libatspi handles one message
// a turn, and a busy editor sends thousands of events); true when nothing is left.
bool dispatchPending()
{
    // (While the main thread runs this, nothing else runs the default context: a connection opened in
    // the loop can wait for its end to move.)
    const bool mainThread = onMainThread();
    if (mainThread)
        moveConnections();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(8);
    bool drained = false;
    while (!drained && Clock::now() < end)
        drained = !g_main_context_iteration(atspiContext(), FALSE);
    if (mainThread)
        moveConnections();
    // What was handled may have opened an application's own connection.
    Atspi::nameApplicationConnections();
    return drained;
}

// Within a read, at most every few milliseconds: a page walk makes thousands of calls, and the
// pump's own calls would otherwise cost as much as a cached read.
void dispatchPendingIfDue()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (now - last < std::chrono::milliseconds(5))
        return;
    last = now;
    (void)dispatchPending();
}

// The main thread moves the connections and drains the context between reads, so that events do not
// pile up on the connection while nothing reads: at once when libatspi has connected, every 250 ms
// after, and at once again while a flood is left. It skips a turn while a worker holds the lock (which
// drains it itself).
void startDraining()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [app] {
        auto *timer = new QTimer(app);
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            if (!atspiLock().tryLock()) {
                timer->start(onOwnContext ? 250 : 20);
                return;
            }
            const bool drained = dispatchPending();
            atspiLock().unlock();
            timer->start(drained ? 250 : 0);
        });
        timer->start(0);
    }, Qt::QueuedConnection);
}

bool initialise()
{
    static const bool ready = [] {
        const int status = atspi_init();
        connected = status == 0 || status == 1; // 1: already initialised
        if (connected)
            startDraining();
        return connected;
    }();
    if (ready)
        (void)dispatchPending();
    return ready;
}

std::optional<QString> nonNull(gchar *text)
{
    if (!text)
        return std::nullopt;
    return Atspi::takeString(text);
}

QString xmlRoles(AtspiAccessible *accessible)
{
    GHashTable *attributes = atspi_accessible_get_attributes(accessible, nullptr);
    if (!attributes)
        return {};
    QString roles;
    if (auto *value = static_cast<const gchar *>(g_hash_table_lookup(attributes, "xml-roles")))
        roles = QString::fromUtf8(value);
    g_hash_table_unref(attributes);
    return roles;
}

std::optional<QString> landmarkSubrole(const QString &xmlRoles)
{
    static const QHash<QString, QString> landmarks {
        { QStringLiteral("main"), QStringLiteral("AXLandmarkMain") },
        { QStringLiteral("navigation"), QStringLiteral("AXLandmarkNavigation") },
        { QStringLiteral("banner"), QStringLiteral("AXLandmarkBanner") },
        { QStringLiteral("complementary"), QStringLiteral("AXLandmarkComplementary") },
        { QStringLiteral("contentinfo"), QStringLiteral("AXLandmarkContentInfo") },
        { QStringLiteral("search"), QStringLiteral("AXLandmarkSearch") },
    };
    for (const QString &role : xmlRoles.split(u' ', Qt::SkipEmptyParts)) {
        if (auto found = landmarks.find(role); found != landmarks.end())
            return *found;
    }
    return std::nullopt;
}

class Element final : public AccessibleElement {
public:
    Element(AtspiAccessible *accessible, int timeoutMs)
        : m_accessible(accessible)
        , m_timeoutMs(timeoutMs)
    {
    }
    ~Element() override
    {
        const QMutexLocker lock(&atspiLock());
        g_object_unref(m_accessible);
    }

    std::optional<QString> role() override
    {
        load();
        return m_role;
    }
    std::optional<QString> subrole() override
    {
        load();
        return m_subrole;
    }
    std::optional<QString> value() override
    {
        load();
        if (!Atspi::mayReadText(m_atspiRole))
            return std::nullopt;
        if (m_atspiRole == ATSPI_ROLE_CHECK_BOX || m_atspiRole == ATSPI_ROLE_RADIO_BUTTON) {
            const Atspi::Call call(m_timeoutMs);
            return hasState(ATSPI_STATE_CHECKED) ? QStringLiteral("1") : QStringLiteral("0");
        }
        const Atspi::Call call(m_timeoutMs);
        if (AtspiText *text = atspi_accessible_get_text_iface(m_accessible)) {
            const gint count = atspi_text_get_character_count(text, nullptr);
            QString content = Atspi::takeString(atspi_text_get_text(text, 0, count, nullptr));
            g_object_unref(text);
            // Embedded children stand as object-replacement characters; they are read on their own.
            content.remove(QChar(0xFFFC));
            // Some toolkits give a label an empty text interface and carry its words in the name.
            if (!content.isEmpty() || !m_textual)
                return content;
        }
        // A pop-up choice carries its current item in the name.
        if (m_textual || m_atspiRole == ATSPI_ROLE_COMBO_BOX)
            return nonNull(atspi_accessible_get_name(m_accessible, nullptr));
        return std::nullopt;
    }
    std::optional<QString> title() override
    {
        const Atspi::Call call(m_timeoutMs);
        return nonNull(atspi_accessible_get_name(m_accessible, nullptr));
    }
    std::optional<QString> description() override
    {
        const Atspi::Call call(m_timeoutMs);
        return nonNull(atspi_accessible_get_description(m_accessible, nullptr));
    }
    std::optional<QString> url() override
    {
        const Atspi::Call call(m_timeoutMs);
        AtspiDocument *document = atspi_accessible_get_document_iface(m_accessible);
        if (!document)
            return std::nullopt;
        std::optional<QString> address;
        for (const char *key : { "DocURL", "URI", "URL" }) {
            gchar *value = atspi_document_get_document_attribute_value(document, const_cast<gchar *>(key), nullptr);
            if (value && *value) {
                address = Atspi::takeString(value);
                break;
            }
            g_free(value);
        }
        g_object_unref(document);
        return address;
    }
    std::vector<AccessibleElementPtr> children() override
    {
        const Atspi::Call call(m_timeoutMs);
        std::vector<AccessibleElementPtr> result;
        const gint count = atspi_accessible_get_child_count(m_accessible, nullptr);
        for (gint i = 0; i < count; ++i) {
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(m_accessible, i, nullptr))
                result.push_back(std::make_shared<Element>(child, m_timeoutMs));
        }
        return result;
    }
    AccessibleElementPtr focusedWindow() override
    {
        const Atspi::Call call(m_timeoutMs);
        const gint count = atspi_accessible_get_child_count(m_accessible, nullptr);
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(m_accessible, i, nullptr);
            if (!child)
                continue;
            AtspiStateSet *states = atspi_accessible_get_state_set(child);
            const bool active = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
            if (states)
                g_object_unref(states);
            if (active)
                return std::make_shared<Element>(child, m_timeoutMs);
            g_object_unref(child);
        }
        return nullptr;
    }
    std::vector<AccessibleElementPtr> windows() override { return children(); }
    bool isShowing() override
    {
        const Atspi::Call call(m_timeoutMs);
        AtspiStateSet *states = atspi_accessible_get_state_set(m_accessible);
        if (!states)
            return true;
        const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        g_object_unref(states);
        return showing;
    }
    std::optional<QString> formAttribute(const QString &name) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (name == QLatin1String("AXDOMIdentifier"))
            return objectAttribute("id");
        if (name == QLatin1String("AXPlaceholderValue"))
            return objectAttribute("placeholder-text");
        if (name == QLatin1String("AXRequired"))
            return hasState(ATSPI_STATE_REQUIRED) ? QStringLiteral("1") : QStringLiteral("0");
        if (name == QLatin1String("AXEnabled"))
            return hasState(ATSPI_STATE_SENSITIVE) && hasState(ATSPI_STATE_ENABLED) ? QStringLiteral("1")
                                                                                     : QStringLiteral("0");
        return std::nullopt;
    }
    QRectF frame() override
    {
        const Atspi::Call call(m_timeoutMs);
        AtspiComponent *component = atspi_accessible_get_component_iface(m_accessible);
        if (!component)
            return {};
        QRectF result;
        GError *error = nullptr;
        if (AtspiRect *extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
            result = QRectF(extents->x, extents->y, extents->width, extents->height);
            g_free(extents);
        }
        if (error)
            g_error_free(error);
        g_object_unref(component);
        return result;
    }
    AccessibleElementPtr titleElement() override
    {
        const Atspi::Call call(m_timeoutMs);
        GArray *relations = atspi_accessible_get_relation_set(m_accessible, nullptr);
        if (!relations)
            return nullptr;
        AccessibleElementPtr label;
        for (guint i = 0; i < relations->len && !label; ++i) {
            AtspiRelation *relation = g_array_index(relations, AtspiRelation *, i);
            if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY
                && atspi_relation_get_n_targets(relation) > 0) {
                if (AtspiAccessible *target = atspi_relation_get_target(relation, 0))
                    label = std::make_shared<Element>(target, m_timeoutMs);
            }
        }
        for (guint i = 0; i < relations->len; ++i)
            g_object_unref(g_array_index(relations, AtspiRelation *, i));
        g_array_free(relations, TRUE);
        return label;
    }
    quint64 identity() override
    {
        const auto *object = reinterpret_cast<AtspiObject *>(m_accessible);
        QByteArray key(object->path ? object->path : "");
        if (object->app && object->app->bus_name)
            key.prepend(object->app->bus_name);
        return qHash(key);
    }

private:
    // Caller holds the lock.
    bool hasState(AtspiStateType state)
    {
        AtspiStateSet *states = atspi_accessible_get_state_set(m_accessible);
        if (!states)
            return false;
        const bool result = atspi_state_set_contains(states, state);
        g_object_unref(states);
        return result;
    }
    // Caller holds the lock. Absent when missing or not text.
    std::optional<QString> objectAttribute(const char *name)
    {
        GHashTable *attributes = atspi_accessible_get_attributes(m_accessible, nullptr);
        if (!attributes)
            return std::nullopt;
        std::optional<QString> result;
        if (auto *value = static_cast<const gchar *>(g_hash_table_lookup(attributes, name)))
            result = QString::fromUtf8(value);
        g_hash_table_unref(attributes);
        return result;
    }

    void load()
    {
        if (m_loaded)
            return;
        m_loaded = true;
        const Atspi::Call call(m_timeoutMs);
        m_atspiRole = Atspi::roleOf(m_accessible);
        if (!m_atspiRole)
            return;
        const AtspiRole atspiRole = *m_atspiRole;
        switch (atspiRole) {
        case ATSPI_ROLE_DOCUMENT_WEB:
            m_role = QStringLiteral("AXWebArea");
            break;
        case ATSPI_ROLE_HEADING:
            m_role = QStringLiteral("AXHeading");
            break;
        case ATSPI_ROLE_STATIC:
        case ATSPI_ROLE_LABEL:
        case ATSPI_ROLE_PARAGRAPH:
        case ATSPI_ROLE_CAPTION:
        case ATSPI_ROLE_SECTION:
        case ATSPI_ROLE_BLOCK_QUOTE:
        case ATSPI_ROLE_DOCUMENT_TEXT:
        case ATSPI_ROLE_DESCRIPTION_VALUE:
            m_role = QStringLiteral("AXStaticText");
            m_textual = atspiRole == ATSPI_ROLE_STATIC || atspiRole == ATSPI_ROLE_LABEL;
            break;
        case ATSPI_ROLE_PASSWORD_TEXT:
            m_role = QStringLiteral("AXTextField");
            m_subrole = QStringLiteral("AXSecureTextField");
            break;
        case ATSPI_ROLE_TEXT:
        case ATSPI_ROLE_ENTRY: {
            AtspiStateSet *states = atspi_accessible_get_state_set(m_accessible);
            const bool multiLine = states && atspi_state_set_contains(states, ATSPI_STATE_MULTI_LINE);
            if (states)
                g_object_unref(states);
            m_role = multiLine ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
            break;
        }
        case ATSPI_ROLE_PUSH_BUTTON:
        case ATSPI_ROLE_TOGGLE_BUTTON:
            m_role = QStringLiteral("AXButton");
            break;
        case ATSPI_ROLE_LINK:
            m_role = QStringLiteral("AXLink");
            break;
        case ATSPI_ROLE_COMBO_BOX: {
            AtspiStateSet *states = atspi_accessible_get_state_set(m_accessible);
            const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
            if (states)
                g_object_unref(states);
            m_role = editable ? QStringLiteral("AXComboBox") : QStringLiteral("AXPopUpButton");
            break;
        }
        case ATSPI_ROLE_CHECK_BOX:
            m_role = QStringLiteral("AXCheckBox");
            break;
        case ATSPI_ROLE_RADIO_BUTTON:
            m_role = QStringLiteral("AXRadioButton");
            break;
        case ATSPI_ROLE_LIST_ITEM:
            m_role = QStringLiteral("AXListItem");
            break;
        case ATSPI_ROLE_TABLE_CELL:
            m_role = QStringLiteral("AXCell");
            break;
        case ATSPI_ROLE_TABLE_ROW:
            m_role = QStringLiteral("AXRow");
            break;
        case ATSPI_ROLE_TOOL_BAR:
            m_role = QStringLiteral("AXToolbar");
            break;
        case ATSPI_ROLE_MENU_BAR:
            m_role = QStringLiteral("AXMenuBar");
            break;
        case ATSPI_ROLE_FRAME:
        case ATSPI_ROLE_WINDOW:
        case ATSPI_ROLE_DIALOG:
            m_role = QStringLiteral("AXWindow");
            break;
        default:
            m_role = QStringLiteral("AXGroup");
            break;
        }
        if (!m_subrole)
            m_subrole = landmarkSubrole(xmlRoles(m_accessible));
    }

    AtspiAccessible *m_accessible;
    /// The time-out of every call through this element and the elements reached from it.
    int m_timeoutMs;
    bool m_loaded = false;
    /// Empty until loaded, and when the role could not be read: no text is read then.
    std::optional<AtspiRole> m_atspiRole;
    bool m_textual = false;
    std::optional<QString> m_role;
    std::optional<QString> m_subrole;
};

} // namespace

namespace Atspi {

// libatspi waits for an answer on an application's own connection (one straight to the application,
// beside the bus) in a loop of its own; when that wait runs out, it drops the call with a reference
// still held, so the call, its time-out and the error reply made for it stay allocated for good, one
// set for every call that timed out. On a bus connection it waits through libdbus instead, which
// releases a call that ran out. It tells the two apart by the unique name only a bus connection has:
// each application connection gets a name of its own (no message is ever addressed to it). Caller
// holds the lock; cheap enough for every call (a few applications, no message).
void nameApplicationConnections()
{
    forEachApplicationConnection([](DBusConnection *connection) {
        if (!dbus_bus_get_unique_name(connection))
            (void)dbus_bus_set_unique_name(connection, "quorvel.application-connection");
    });
}

QString takeString(gchar *text)
{
    if (!text)
        return {};
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

std::optional<AtspiRole> roleOf(AtspiAccessible *accessible)
{
    nameApplicationConnections();
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return role;
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    nameApplicationConnections();
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    const bool found = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return found;
}

std::vector<AtspiAccessible *> childrenOf(AtspiAccessible *accessible)
{
    nameApplicationConnections();
    std::vector<AtspiAccessible *> result;
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, nullptr))
            result.push_back(child);
    }
    return result;
}

bool mayReadText(std::optional<AtspiRole> role)
{
    return role && *role != ATSPI_ROLE_PASSWORD_TEXT;
}

QRecursiveMutex &lock()
{
    return atspiLock();
}

Call::Call(int timeoutMs)
    : m_lock(&atspiLock())
{
    // A plain store in libatspi; restated on every call since other callers set it too.
    atspi_set_timeout(timeoutMs, timeoutMs);
    // The events that came meanwhile bring the cache up to date before it is read.
    if (connected) {
        dispatchPendingIfDue();
        // A reply handled inside an earlier call may have opened one since.
        Atspi::nameApplicationConnections();
    }
}

bool available()
{
    const QMutexLocker lock(&atspiLock());
    if (!initialise())
        return false;
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return false;
    GError *error = nullptr;
    atspi_accessible_get_child_count(desktop, &error);
    g_object_unref(desktop);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

AccessibleElementPtr application(qint32 pid, int timeoutMs)
{
    const QMutexLocker lock(&atspiLock());
    if (!initialise())
        return nullptr;
    const Atspi::Call call(timeoutMs);
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AccessibleElementPtr found;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (static_cast<qint32>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = std::make_shared<Element>(app, timeoutMs);
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace Atspi

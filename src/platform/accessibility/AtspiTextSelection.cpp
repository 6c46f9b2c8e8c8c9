#include "platform/accessibility/AtspiTextSelection.h"

#include "platform/accessibility/AtspiElement.h"
#include "platform/accessibility/AtspiRoles.h"

#include <QtCore/QMutexLocker>

#include <atspi/atspi.h>

#include <vector>

SelectedTextField::~SelectedTextField() = default;

namespace atspi_text_selection_detail {

constexpr int walkLimit = 5000;

using Atspi::childrenOf;
using Atspi::hasState;
using AtspiTextSelection::Outcome;
using AtspiTextSelection::Read;

// The application element of `pid` (a reference) or null. Caller holds the lock.
AtspiAccessible *applicationOf(qint32 pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible *found = nullptr;
    for (AtspiAccessible *app : childrenOf(desktop)) {
        if (!found && static_cast<qint32>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// The focused element under `window` through its Collection interface: one call, answered inside
// the application. Null with `answered` false when the window offers no Collection or the call fails.
AtspiAccessible *focusedByCollection(AtspiAccessible *window, bool &answered)
{
    answered = false;
    AtspiCollection *collection = atspi_accessible_get_collection_iface(window);
    if (!collection)
        return nullptr;
    GArray *wanted = g_array_new(FALSE, FALSE, sizeof(AtspiStateType));
    const AtspiStateType focused = ATSPI_STATE_FOCUSED;
    g_array_append_val(wanted, focused);
    AtspiStateSet *states = atspi_state_set_new(wanted);
    g_array_free(wanted, TRUE);
    AtspiMatchRule *rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL,
        nullptr, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
    g_object_unref(states);
    GError *error = nullptr;
    Atspi::nameApplicationConnections();
    GArray *matches
        = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    g_object_unref(rule);
    g_object_unref(collection);
    AtspiAccessible *found = nullptr;
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            AtspiAccessible *match = g_array_index(matches, AtspiAccessible *, i);
            if (!found)
                found = match;
            else
                g_object_unref(match);
        }
        g_array_free(matches, TRUE);
    }
    if (error)
        g_error_free(error);
    else
        answered = true;
    return found;
}

// The focused element under `window` (a reference) or null, by walking the tree: one state read a
// node, and only showing nodes are entered (a closed menu's hundreds of items are skipped).
AtspiAccessible *focusedBelow(AtspiAccessible *window)
{
    AtspiAccessible *found = nullptr;
    std::vector<AtspiAccessible *> stack = childrenOf(window);
    int visited = 0;
    while (!stack.empty() && !found && visited++ < walkLimit) {
        AtspiAccessible *node = stack.back();
        stack.pop_back();
        AtspiStateSet *states = atspi_accessible_get_state_set(node);
        const bool isFocused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        const bool enter = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
            && !atspi_state_set_contains(states, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (states)
            g_object_unref(states);
        if (isFocused) {
            found = node;
            continue;
        }
        if (enter) {
            auto children = childrenOf(node);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        g_object_unref(node);
    }
    for (AtspiAccessible *left : stack)
        g_object_unref(left);
    return found;
}

// The focused element under `window`: its Collection's answer when it has one, else the walk.
AtspiAccessible *focusedIn(AtspiAccessible *window)
{
    bool answered = false;
    AtspiAccessible *found = focusedByCollection(window, answered);
    return answered ? found : focusedBelow(window);
}

// The focused element of the application (a reference) or null: under its active window first,
// else under any of its windows (some window managers leave the active state unset). When found
// under the active window and `activeWindow` is given, that window is set there (a reference).
AtspiAccessible *focusedElementOf(AtspiAccessible *app, AtspiAccessible **activeWindow = nullptr)
{
    std::vector<AtspiAccessible *> windows = childrenOf(app);
    AtspiAccessible *found = nullptr;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (AtspiAccessible *window : windows) {
            if (found || (pass == 0 && !hasState(window, ATSPI_STATE_ACTIVE)))
                continue;
            found = focusedIn(window);
            if (found && pass == 0 && activeWindow)
                *activeWindow = static_cast<AtspiAccessible *>(g_object_ref(window));
        }
    }
    for (AtspiAccessible *window : windows)
        g_object_unref(window);
    return found;
}

// The element's role; a call that fails (a busy application can miss the time-out) is made once
// more before the element counts as unknown, which refuses it.
std::optional<AtspiRole> focusedRole(AtspiAccessible *focused)
{
    std::optional<AtspiRole> role = Atspi::roleOf(focused);
    if (!role)
        role = Atspi::roleOf(focused);
    return role;
}

class AtspiSelectedTextField final : public SelectedTextField {
public:
    // Takes the references to `accessible` and `text`; the editing interface is looked up on first use.
    AtspiSelectedTextField(AtspiAccessible *accessible, AtspiText *text, int timeoutMs)
        : m_accessible(accessible)
        , m_text(text)
        , m_timeoutMs(timeoutMs)
    {
    }
    ~AtspiSelectedTextField() override
    {
        const QMutexLocker lock(&Atspi::lock());
        if (m_editable)
            g_object_unref(m_editable);
        g_object_unref(m_text);
        g_object_unref(m_accessible);
    }

    bool isEditable() override
    {
        const Atspi::Call call(m_timeoutMs);
        return editable() && hasState(m_accessible, ATSPI_STATE_EDITABLE);
    }

    std::optional<std::pair<int, int>> selection() override
    {
        const Atspi::Call call(m_timeoutMs);
        GError *error = nullptr;
        const gint count = atspi_text_get_n_selections(m_text, &error);
        if (error || count < 1)
            return failed(error);
        AtspiRange *range = atspi_text_get_selection(m_text, 0, &error);
        if (error || !range) {
            if (range)
                g_free(range);
            return failed(error);
        }
        const auto result = std::make_pair(std::min(range->start_offset, range->end_offset),
            std::max(range->start_offset, range->end_offset));
        g_free(range);
        return result;
    }

    std::optional<QString> text(int start, int end) override
    {
        const Atspi::Call call(m_timeoutMs);
        GError *error = nullptr;
        gchar *content = atspi_text_get_text(m_text, start, end, &error);
        if (error) {
            g_free(content);
            g_error_free(error);
            return std::nullopt;
        }
        return Atspi::takeString(content);
    }

    std::optional<int> characterCount() override
    {
        const Atspi::Call call(m_timeoutMs);
        GError *error = nullptr;
        const gint count = atspi_text_get_character_count(m_text, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        return count;
    }

    bool setSelection(int start, int end) override
    {
        const Atspi::Call call(m_timeoutMs);
        GError *error = nullptr;
        const gint count = atspi_text_get_n_selections(m_text, &error);
        bool done = false;
        if (!error) {
            done = count > 0 ? atspi_text_set_selection(m_text, 0, start, end, &error)
                             : atspi_text_add_selection(m_text, start, end, &error);
        }
        return finished(done, error);
    }

    bool replace(int start, int end, const QString &text) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (!editable())
            return false;
        GError *error = nullptr;
        bool done = true;
        if (end > start)
            done = atspi_editable_text_delete_text(m_editable, start, end, &error);
        if (done && !error && !text.isEmpty()) {
            const QByteArray utf8 = text.toUtf8();
            done = atspi_editable_text_insert_text(m_editable, start, utf8.constData(), gint(utf8.size()), &error);
        }
        return finished(done, error);
    }

    bool setCaret(int offset) override
    {
        const Atspi::Call call(m_timeoutMs);
        GError *error = nullptr;
        const bool done = atspi_text_set_caret_offset(m_text, offset, &error);
        return finished(done, error);
    }

private:
    // Caller holds the lock.
    AtspiEditableText *editable()
    {
        if (!m_editable)
            m_editable = atspi_accessible_get_editable_text_iface(m_accessible);
        return m_editable;
    }
    static std::nullopt_t failed(GError *error)
    {
        if (error)
            g_error_free(error);
        return std::nullopt;
    }
    static bool finished(bool done, GError *error)
    {
        if (error) {
            g_error_free(error);
            return false;
        }
        return done;
    }

    AtspiAccessible *m_accessible;
    AtspiText *m_text;
    AtspiEditableText *m_editable = nullptr;
    int m_timeoutMs;
};

// The selection of `focused` (a reference, taken over): refused for a password field, else its
// first selection's text and the element as a field. Caller holds the lock.
Read readSelectionOf(AtspiAccessible *focused, int fieldTimeoutMs)
{
    Read read;
    if (!Atspi::mayReadText(focusedRole(focused))) {
        g_object_unref(focused);
        read.outcome = Outcome::refused;
        return read;
    }
    AtspiText *text = atspi_accessible_get_text_iface(focused);
    read.outcome = Outcome::noText;
    if (!text) {
        g_object_unref(focused);
        return read;
    }
    GError *error = nullptr;
    Atspi::nameApplicationConnections();
    const gint count = atspi_text_get_n_selections(text, &error);
    if (!error) {
        read.outcome = Outcome::text;
        if (count > 0) {
            Atspi::nameApplicationConnections();
            AtspiRange *range = atspi_text_get_selection(text, 0, &error);
            if (!error && range && range->end_offset != range->start_offset) {
                Atspi::nameApplicationConnections();
                gchar *content = atspi_text_get_text(text, std::min(range->start_offset, range->end_offset),
                    std::max(range->start_offset, range->end_offset), &error);
                if (!error)
                    read.text = Atspi::takeString(content);
                else
                    g_free(content);
            }
            if (range)
                g_free(range);
        }
    }
    if (error) {
        g_error_free(error);
        read.outcome = Outcome::noText;
        read.text.clear();
        g_object_unref(text);
        g_object_unref(focused);
        return read;
    }
    // No further call: whether it is editable is asked when a write begins.
    read.field = std::make_shared<AtspiSelectedTextField>(focused, text, fieldTimeoutMs);
    return read;
}


} // namespace atspi_text_selection_detail

namespace AtspiTextSelection {

using namespace atspi_text_selection_detail;

Read readFocused(qint32 pid, int timeoutMs, int fieldTimeoutMs)
{
    if (!Atspi::available())
        return {};
    const Atspi::Call call(timeoutMs);
    AtspiAccessible *app = applicationOf(pid);
    if (!app)
        return {};
    AtspiAccessible *focused = focusedElementOf(app);
    g_object_unref(app);
    if (!focused)
        return {};
    return readSelectionOf(focused, fieldTimeoutMs > 0 ? fieldTimeoutMs : timeoutMs);
}

struct FocusedTextReader::Held {
    qint32 pid = 0;
    AtspiAccessible *app = nullptr;
    AtspiAccessible *window = nullptr;
    AtspiAccessible *focused = nullptr;

    // Caller holds the lock.
    void forgetFocus()
    {
        for (AtspiAccessible **held : { &window, &focused }) {
            if (*held)
                g_object_unref(*held);
            *held = nullptr;
        }
    }
    void forget()
    {
        forgetFocus();
        if (app)
            g_object_unref(app);
        app = nullptr;
        pid = 0;
    }
};

FocusedTextReader::FocusedTextReader(int timeoutMs, int fieldTimeoutMs)
    : m_timeoutMs(timeoutMs)
    , m_fieldTimeoutMs(fieldTimeoutMs > 0 ? fieldTimeoutMs : timeoutMs)
    , m_held(std::make_unique<Held>())
{
}

FocusedTextReader::~FocusedTextReader()
{
    const QMutexLocker lock(&Atspi::lock());
    m_held->forget();
}

Read FocusedTextReader::read(qint32 pid)
{
    if (!Atspi::available())
        return {};
    const Atspi::Call call(m_timeoutMs);
    Held &held = *m_held;
    if (held.pid != pid)
        held.forget();
    // The element found last time, while its window is still the active one and it still has the
    // focus: two state reads instead of a search of the application's windows.
    AtspiAccessible *focused = nullptr;
    if (held.focused && hasState(held.window, ATSPI_STATE_ACTIVE) && hasState(held.focused, ATSPI_STATE_FOCUSED))
        focused = static_cast<AtspiAccessible *>(g_object_ref(held.focused));
    if (!focused) {
        held.forgetFocus();
        if (held.app)
            focused = focusedElementOf(held.app, &held.window);
        if (!focused) {
            // Nothing under the application held (or none held yet): a process that left the bus
            // and came back has a new application element.
            held.forget();
            held.app = applicationOf(pid);
            if (!held.app)
                return {};
            held.pid = pid;
            focused = focusedElementOf(held.app, &held.window);
        }
        if (!focused)
            return {};
        if (held.window)
            held.focused = static_cast<AtspiAccessible *>(g_object_ref(focused));
    }
    return readSelectionOf(focused, m_fieldTimeoutMs);
}

int codePoints(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace AtspiTextSelection

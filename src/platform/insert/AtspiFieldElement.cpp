/*
 * Presents another application's AT-SPI2 accessibility tree through the attribute names that field
 * insertion uses. A caller starts from the application element of a process, asks it for the
 * focused field or the menu bar, and walks on from there; each element handed out wraps one
 * accessible object and owns one reference to it. Queries translate an attribute name into AT-SPI
 * calls under a time-out, and a failed call comes back as an absent value, null or false. Text is
 * read only where the element's role permits it. Key bindings of menu items are parsed from text
 * into a key and modifier bits.
 */
#include "platform/insert/AtspiFieldElement.h"

#include "platform/accessibility/AtspiElement.h"
#include "platform/accessibility/AtspiRoles.h"

#include <QtCore/QMutexLocker>

#include <atspi/atspi.h>

using namespace Qt::StringLiterals;
using Atspi::roleOf;

namespace {

// Bounds of the tree walks that look for the focused element and the menu bar.
constexpr int focusWalkLimit = 5000;
// The menu bar is expected close to the application element, so its search stops at the fourth
// level below it and doesn't wander through the contents of the windows.
constexpr int menuBarDepth = 4;

using Atspi::childrenOf;
using Atspi::hasState;

// Drops the reference held for each entry, then empties the list so that no released pointer stays
// behind in it.
void unrefAll(std::vector<AtspiAccessible *> &list)
{
    for (AtspiAccessible *a : list)
        g_object_unref(a);
    list.clear();
}

// Depth-first search under `root` (not itself) for the first element `accept` takes, descending
// only into elements `descend` allows. The result carries a reference.
template <typename Accept, typename Descend>
AtspiAccessible *findBelow(AtspiAccessible *root, int maxDepth, Accept accept, Descend descend)
{
    // Counts the nodes examined across the whole walk, so a huge or endlessly growing tree ends
    // the search with null instead of stalling the caller.
    int visited = 0;
    struct Frame {
        AtspiAccessible *node;
        int depth;
    };
    // Each frame on the stack owns a reference to its node. A node taken off the stack must
    // therefore be released, or passed on to the caller as the result.
    std::vector<Frame> stack;
    for (AtspiAccessible *child : childrenOf(root))
        stack.push_back({ child, 1 });
    // The last entry is taken first, so reversing the list makes the walk visit the children in
    // their own order; the reverse iteration further down does the same for deeper levels.
    std::reverse(stack.begin(), stack.end());
    AtspiAccessible *found = nullptr;
    while (!stack.empty() && !found && visited < focusWalkLimit) {
        Frame frame = stack.back();
        stack.pop_back();
        ++visited;
        if (accept(frame.node)) {
            // The reference moves to the result here, and `continue` skips the release at the end
            // of the loop body.
            found = frame.node;
            continue;
        }
        // A rejected node is still tested by `accept` before this point; `descend` only decides
        // whether its children are looked at. Children of the node's depth plus one are pushed
        // only while that stays within `maxDepth`.
        if (frame.depth < maxDepth && descend(frame.node)) {
            auto children = childrenOf(frame.node);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({ *it, frame.depth + 1 });
        }
        g_object_unref(frame.node);
    }
    // After a match or at the visit limit, unvisited nodes are left on the stack and their
    // references have to be given back.
    for (Frame &frame : stack)
        g_object_unref(frame.node);
    return found;
}

// Decides by role first and by state second. An unreadable role counts as not editable, and so
// does a password field, whose role is not among those accepted; a text element must also be
// showing and focusable, which leaves out hidden pages and plain labels.
bool isEditableText(AtspiAccessible *accessible)
{
    const std::optional<AtspiRole> found = roleOf(accessible);
    if (!found)
        return false;
    const AtspiRole role = *found;
    if (role != ATSPI_ROLE_TEXT && role != ATSPI_ROLE_ENTRY && role != ATSPI_ROLE_DOCUMENT_TEXT
        && role != ATSPI_ROLE_PARAGRAPH)
        return false;
    // The state set is fetched once and asked three times, so the three answers describe the same
    // moment; it may be null, and it has to be released when it isn't.
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE)
        && atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
        && atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
    if (states)
        g_object_unref(states);
    return editable;
}

// The one showing, editable text element of the showing windows; null when there are none or
// several. The result carries a reference.
AtspiAccessible *soleShowingEditable(const std::vector<AtspiAccessible *> &windows)
{
    // Holds the first match with its reference. A second match doesn't replace it but raises the
    // count to 2, which ends the walk and makes the result null.
    AtspiAccessible *sole = nullptr;
    int count = 0;
    for (AtspiAccessible *window : windows) {
        if (count > 1 || !hasState(window, ATSPI_STATE_SHOWING))
            continue;
        // Every editable element under the window, counted up to two.
        std::vector<AtspiAccessible *> stack = childrenOf(window);
        int visited = 0;
        // The limit of visited nodes applies to each window separately, while the count of matches
        // carries over from window to window.
        while (!stack.empty() && visited++ < focusWalkLimit && count <= 1) {
            AtspiAccessible *node = stack.back();
            stack.pop_back();
            if (isEditableText(node)) {
                ++count;
                if (count == 1) {
                    sole = node;
                    // Keeps the reference for `sole` by skipping the release below. An editable
                    // element's children are not searched, so a text field with nested paragraphs
                    // counts once.
                    continue;
                }
            } else if (hasState(node, ATSPI_STATE_SHOWING)) {
                for (AtspiAccessible *child : childrenOf(node))
                    stack.push_back(child);
            }
            g_object_unref(node);
        }
        // Gives back the nodes still waiting when the walk stopped early; after a complete walk
        // the list is already empty.
        unrefAll(stack);
    }
    if (count != 1 && sole) {
        g_object_unref(sole);
        sole = nullptr;
    }
    return sole;
}

// One accessible object seen as a field element. Public queries open an Atspi::Call with the
// element's time-out before they touch the object, and the private helpers that need the lock are
// called only after that. Elements obtained from this one inherit its time-out.
class AtspiFieldNode : public FieldElement {
public:
    // Takes over one reference.
    AtspiFieldNode(AtspiAccessible *accessible, int timeoutMs, bool menuTitle = false)
        : m_accessible(accessible)
        , m_timeoutMs(timeoutMs)
        , m_menuTitle(menuTitle)
    {
    }
    ~AtspiFieldNode() override
    {
        // The last shared pointer may go away on another thread than the one making calls, so the
        // release takes the same lock.
        const QMutexLocker lock(&Atspi::lock());
        g_object_unref(m_accessible);
    }

    std::optional<QString> string(const QString &attribute) override
    {
        const Atspi::Call call(m_timeoutMs);
        // With an unknown role no string attribute is answered, not even the title.
        const auto role = this->role();
        if (!role)
            return std::nullopt;
        if (attribute == u"AXRole"_s) {
            if (*role == ATSPI_ROLE_TEXT || *role == ATSPI_ROLE_ENTRY) {
                // Read-only text is static text, not a field.
                if (!hasState(m_accessible, ATSPI_STATE_EDITABLE))
                    return u"AXStaticText"_s;
                return hasState(m_accessible, ATSPI_STATE_MULTI_LINE) ? u"AXTextArea"_s : u"AXTextField"_s;
            }
            return roleName(*role);
        }
        if (attribute == u"AXSubrole"_s) {
            // A password field reports the ordinary text field role, and this subrole is what
            // tells the two apart.
            if (*role == ATSPI_ROLE_PASSWORD_TEXT)
                return u"AXSecureTextField"_s;
            return std::nullopt;
        }
        if (attribute == u"AXTitle"_s)
            return Atspi::takeString(atspi_accessible_get_name(m_accessible, nullptr));
        if (attribute == u"AXDescription"_s)
            return Atspi::takeString(atspi_accessible_get_description(m_accessible, nullptr));
        if (attribute == u"AXPlaceholderValue"_s)
            return objectAttribute("placeholder-text");
        if (attribute == u"AXValue"_s) {
            // Checked before the text interface is touched, so the content of a field that may not
            // be read is never requested.
            if (!Atspi::mayReadText(role))
                return std::nullopt;
            AtspiText *text = atspi_accessible_get_text_iface(m_accessible);
            if (!text)
                return std::nullopt;
            GError *error = nullptr;
            // The text is read from 0 up to this count. GLib wants the error pointer to be null on
            // entry to a call, which is why the second call is made only when the first set no
            // error.
            const gint count = atspi_text_get_character_count(text, &error);
            std::optional<QString> value;
            if (!error) {
                gchar *content = atspi_text_get_text(text, 0, count, &error);
                // Both branches dispose of the returned buffer: takeString on success, g_free
                // otherwise, where a null pointer is harmless.
                if (!error)
                    value = Atspi::takeString(content);
                else
                    g_free(content);
            }
            if (error)
                g_error_free(error);
            g_object_unref(text);
            return value;
        }
        if (attribute == u"AXMenuItemCmdChar"_s) {
            if (const auto binding = keyBinding())
                return binding->first;
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<bool> boolean(const QString &attribute) override
    {
        const Atspi::Call call(m_timeoutMs);
        // Meant for the application element: it is in front when at least one of its windows has
        // the active state, and with no windows the answer is false, not absent.
        if (attribute == u"AXFrontmost"_s) {
            auto windows = childrenOf(m_accessible);
            bool active = false;
            for (AtspiAccessible *window : windows)
                active = active || hasState(window, ATSPI_STATE_ACTIVE);
            unrefAll(windows);
            return active;
        }
        if (attribute == u"AXFocused"_s)
            return hasState(m_accessible, ATSPI_STATE_FOCUSED);
        return std::nullopt;
    }

    std::optional<qint64> integer(const QString &attribute) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (attribute == u"AXMenuItemCmdModifiers"_s) {
            if (const auto binding = keyBinding())
                return binding->second;
        }
        return std::nullopt;
    }

    FieldElementPtr element(const QString &attribute) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (attribute == u"AXFocusedUIElement"_s) {
            // The focused element of the active window; only showing elements can hold it.
            auto windows = childrenOf(m_accessible);
            AtspiAccessible *found = nullptr;
            for (AtspiAccessible *window : windows) {
                if (found || !hasState(window, ATSPI_STATE_ACTIVE))
                    continue;
                // The focused element is accepted even if it is not showing itself, but the walk
                // goes down only through showing ones, which keeps it out of hidden tabs and
                // closed menus. Depth 64 leaves room for deeply nested content.
                found = findBelow(
                    window, 64, [](AtspiAccessible *a) { return hasState(a, ATSPI_STATE_FOCUSED); },
                    [](AtspiAccessible *a) { return hasState(a, ATSPI_STATE_SHOWING); });
            }
            // The panel may have taken the keyboard before this read: the application's window is no
            // longer active and many toolkits then drop the focused state. Its one showing editable
            // text element is the field the user was in; with several, none is guessed.
            if (!found)
                found = soleShowingEditable(windows);
            // The result holds its own reference, so the windows can be released before it is
            // wrapped.
            unrefAll(windows);
            return found ? std::make_shared<AtspiFieldNode>(found, m_timeoutMs) : nullptr;
        }
        if (attribute == u"AXMenuBar"_s) {
            // Menus are often not marked as showing while closed, so this walk descends into every
            // element and relies on the small depth limit.
            AtspiAccessible *bar = findBelow(
                m_accessible, menuBarDepth, [](AtspiAccessible *a) { return roleOf(a) == ATSPI_ROLE_MENU_BAR; },
                [](AtspiAccessible *) { return true; });
            return bar ? std::make_shared<AtspiFieldNode>(bar, m_timeoutMs) : nullptr;
        }
        return nullptr;
    }

    std::vector<FieldElementPtr> elements(const QString &attribute) override
    {
        std::vector<FieldElementPtr> result;
        if (attribute != u"AXChildren"_s)
            return result;
        const Atspi::Call call(m_timeoutMs);
        // The first step from a title returns the same object again, this time standing for the
        // menu; asking that one for its children gives the real items. A caller can thus go from
        // bar to title to menu to item.
        if (m_menuTitle) {
            // A menu bar's entry is its menu's title and the menu at once: the menu is its child.
            g_object_ref(m_accessible);
            // Built without the title flag, otherwise each request for children would return the
            // same object for ever. The extra reference above is the one this new element
            // releases.
            result.push_back(std::make_shared<AtspiFieldNode>(m_accessible, m_timeoutMs));
            return result;
        }
        // An unread role is an empty optional and compares unequal, so the children are then
        // treated as ordinary elements.
        const bool isMenuBar = role() == ATSPI_ROLE_MENU_BAR;
        for (AtspiAccessible *child : childrenOf(m_accessible))
            result.push_back(std::make_shared<AtspiFieldNode>(child, m_timeoutMs, isMenuBar));
        return result;
    }

    std::optional<bool> isSettable(const QString &attribute) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (attribute != u"AXSelectedTextRange"_s)
            return std::nullopt;
        // A field whose text may not be read (a password field, or one that may be) takes no text either.
        if (!Atspi::mayReadText(role()))
            return false;
        // Only the presence of the interface matters here; it is released at once, and the
        // editable state has the final word, since a read-only field can offer the interface too.
        AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(m_accessible);
        if (!editable)
            return false;
        g_object_unref(editable);
        return hasState(m_accessible, ATSPI_STATE_EDITABLE);
    }

    bool setBoolean(const QString &attribute, bool value) override
    {
        const Atspi::Call call(m_timeoutMs);
        // Focus can be given but not taken away, so writing false is refused.
        if (attribute != u"AXFocused"_s || !value)
            return false;
        AtspiComponent *component = atspi_accessible_get_component_iface(m_accessible);
        if (!component)
            return false;
        GError *error = nullptr;
        const bool done = atspi_component_grab_focus(component, &error);
        if (error)
            g_error_free(error);
        g_object_unref(component);
        return done && !error;
    }

    bool perform(const QString &action) override
    {
        const Atspi::Call call(m_timeoutMs);
        if (action != u"AXPress"_s)
            return false;
        AtspiAction *actions = atspi_accessible_get_action_iface(m_accessible);
        if (!actions)
            return false;
        const gint count = atspi_action_get_n_actions(actions, nullptr);
        // Falls back to the first action when no name below matches, and to -1 when there are
        // none. With the actions "menu" and "click" the choice moves from 0 to 1; with "open"
        // alone it stays 0.
        gint chosen = count > 0 ? 0 : -1;
        for (gint i = 0; i < count; ++i) {
            const QString name = Atspi::takeString(atspi_action_get_action_name(actions, i, nullptr));
            if (name == u"press"_s || name == u"click"_s || name == u"activate"_s) {
                chosen = i;
                break;
            }
        }
        bool done = false;
        if (chosen >= 0) {
            GError *error = nullptr;
            done = atspi_action_do_action(actions, chosen, &error);
            if (error) {
                g_error_free(error);
                done = false;
            }
        }
        g_object_unref(actions);
        return done;
    }

    // Compares bus name and object path instead of pointers, because two walks can yield different
    // wrappers for the same element.
    bool sameElement(FieldElement &other) override
    {
        auto *element = dynamic_cast<AtspiFieldNode *>(&other);
        return element && element->key() == key();
    }

private:
    // Read once, so that every answer of the element rests on the same role: a failed first read
    // leaves it unknown throughout (nothing read, not a target) rather than a password field
    // passing as an ordinary one on a later read. Caller holds the lock.
    std::optional<AtspiRole> role()
    {
        // The flag is kept apart from the value because an empty `m_role` after a failed read must
        // not trigger another attempt.
        if (!m_roleRead) {
            m_role = roleOf(m_accessible);
            m_roleRead = true;
        }
        return m_role;
    }

    QByteArray key() const
    {
        // An AtspiAccessible begins with its AtspiObject, which makes this cast valid. The fields
        // are read locally without a call to the other application, and either one may be null.
        const auto *object = reinterpret_cast<AtspiObject *>(m_accessible);
        QByteArray result(object->app && object->app->bus_name ? object->app->bus_name : "");
        result += ':';
        result += object->path ? object->path : "";
        return result;
    }

    static QString roleName(AtspiRole role)
    {
        switch (role) {
        case ATSPI_ROLE_PASSWORD_TEXT:
            return u"AXTextField"_s;
        case ATSPI_ROLE_COMBO_BOX:
            return u"AXComboBox"_s;
        case ATSPI_ROLE_MENU_BAR:
            return u"AXMenuBar"_s;
        case ATSPI_ROLE_MENU:
            return u"AXMenu"_s;
        case ATSPI_ROLE_MENU_ITEM:
        case ATSPI_ROLE_CHECK_MENU_ITEM:
        case ATSPI_ROLE_RADIO_MENU_ITEM:
            return u"AXMenuItem"_s;
        case ATSPI_ROLE_APPLICATION:
            return u"AXApplication"_s;
        case ATSPI_ROLE_FRAME:
        case ATSPI_ROLE_WINDOW:
        case ATSPI_ROLE_DIALOG:
            return u"AXWindow"_s;
        default:
            return u"AXGroup"_s;
        }
    }

    // Caller holds the lock.
    std::optional<QString> objectAttribute(const char *name)
    {
        GHashTable *attributes = atspi_accessible_get_attributes(m_accessible, nullptr);
        if (!attributes)
            return std::nullopt;
        std::optional<QString> value;
        // The looked-up text belongs to the hash table, so it is copied into a QString before the
        // table is released.
        if (auto *text = static_cast<const gchar *>(g_hash_table_lookup(attributes, name)))
            value = QString::fromUtf8(text);
        g_hash_table_unref(attributes);
        return value;
    }

    // Caller holds the lock.
    std::optional<std::pair<QString, qint64>> keyBinding()
    {
        AtspiAction *actions = atspi_accessible_get_action_iface(m_accessible);
        if (!actions)
            return std::nullopt;
        std::optional<std::pair<QString, qint64>> binding;
        const gint count = atspi_action_get_n_actions(actions, nullptr);
        // Stops at the first action whose binding parses; actions with no accelerator or an
        // unknown modifier are passed over.
        for (gint i = 0; i < count && !binding; ++i)
            binding = AtspiField::parseKeyBinding(Atspi::takeString(atspi_action_get_key_binding(actions, i, nullptr)));
        g_object_unref(actions);
        return binding;
    }

    // One owned reference, taken over in the constructor and released in the destructor.
    AtspiAccessible *m_accessible;
    int m_timeoutMs;
    bool m_menuTitle;
    bool m_roleRead = false;
    std::optional<AtspiRole> m_role;
};

} // namespace

namespace AtspiField {

// Example: "v;path;<Control><Shift>v" leaves "<Control><Shift>v", which sets Control and adds 1,
// giving ("v", 1). "Ctrl+Shift+V" gives the same result. "<Alt>v" gives 2 + 8 = 10, and a bare
// "F5" gives ("f5", 8).
std::optional<std::pair<QString, qint64>> parseKeyBinding(const QString &binding)
{
    // GTK gives "mnemonic;path;accelerator"; the accelerator is the last part.
    QString accelerator = binding.section(u';', -1).trimmed();
    // A triple whose last part is empty has a mnemonic but no accelerator, and the mnemonic must
    // not be mistaken for one.
    if (accelerator.isEmpty())
        return std::nullopt;
    bool control = false;
    qint64 modifiers = 0;
    // Returns false for an unknown name, and the whole binding is then rejected, as dropping the
    // modifier would describe a different shortcut.
    auto addModifier = [&](const QString &name) {
        const QString lower = name.toLower();
        if (lower == u"control"_s || lower == u"ctrl"_s || lower == u"primary"_s)
            control = true;
        else if (lower == u"shift"_s)
            modifiers |= 1;
        else if (lower == u"alt"_s || lower == u"mod1"_s)
            modifiers |= 2;
        else if (lower == u"super"_s || lower == u"meta"_s || lower == u"mod4"_s)
            modifiers |= 4;
        else
            return false;
        return true;
    };
    QString key;
    if (accelerator.startsWith(u'<')) {
        while (accelerator.startsWith(u'<')) {
            // For "<Control>v" the bracket closes at 8, so the name is the 7 characters from 1 on,
            // and removing 9 characters leaves "v".
            const qsizetype end = accelerator.indexOf(u'>');
            if (end < 0 || !addModifier(accelerator.mid(1, end - 1)))
                return std::nullopt;
            accelerator.remove(0, end + 1);
        }
        key = accelerator;
    } else {
        QStringList parts = accelerator.split(u'+');
        // "Ctrl++" names the plus key.
        if (accelerator.endsWith(u"++"_s)) {
            // "Ctrl++" splits into "Ctrl" and two empty parts; one is dropped and the other
            // becomes the key.
            parts.removeLast();
            parts.last() = u"+"_s;
        }
        key = parts.takeLast();
        for (const QString &part : parts) {
            if (!addModifier(part))
                return std::nullopt;
        }
    }
    if (key.isEmpty())
        return std::nullopt;
    // Control is the expected modifier, so its absence is what gets recorded; plain Control with a
    // key is 0.
    if (!control)
        modifiers |= 8;
    return std::make_pair(key.toLower(), modifiers);
}

FieldElementPtr application(qint32 pid, int timeoutMs)
{
    const QMutexLocker lock(&Atspi::lock());
    if (!Atspi::available())
        return nullptr;
    // The library keeps its time-outs globally, so they are set before the first request to the
    // bus.
    atspi_set_timeout(timeoutMs, timeoutMs);
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible *found = nullptr;
    for (AtspiAccessible *app : childrenOf(desktop)) {
        // The first application with a matching process id keeps its reference; all others are
        // released as the loop passes them.
        if (!found && static_cast<qint32>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found ? std::make_shared<AtspiFieldNode>(found, timeoutMs) : nullptr;
}

} // namespace AtspiFieldNode

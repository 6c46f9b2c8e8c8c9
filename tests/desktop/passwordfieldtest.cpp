// test-env: display
// test-timeout: 240
// A provider key typed into its masked field in Settings: another program on the accessibility bus
// reads the field's mask, never the key, whichever way it asks (the text, the name).
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// What the accessibility bus gives for each showing password field of `pid`: its text, name and
/// description, joined.
QStringList passwordFieldTexts(qint32 pid)
{
    QStringList texts;
    atspi_init();
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return texts;
    std::vector<AtspiAccessible *> stack;
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && qint32(atspi_accessible_get_process_id(app, nullptr)) == pid)
            stack.push_back(app);
        else if (app)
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
        if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_PASSWORD_TEXT) {
            QStringList parts;
            if (AtspiText *text = atspi_accessible_get_text_iface(node)) {
                if (gchar *content = atspi_text_get_text(text, 0, -1, nullptr)) {
                    parts.append(QString::fromUtf8(content));
                    g_free(content);
                }
                g_object_unref(text);
            }
            for (gchar *more : { atspi_accessible_get_name(node, nullptr), atspi_accessible_get_description(node, nullptr) }) {
                if (more) {
                    parts.append(QString::fromUtf8(more));
                    g_free(more);
                }
            }
            texts.append(parts.join(u" | "_s));
        }
        AtspiStateSet *states = atspi_accessible_get_state_set(node);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        if (showing || atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_APPLICATION) {
            const gint count = atspi_accessible_get_child_count(node, nullptr);
            for (gint i = count - 1; i >= 0; --i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr))
                    stack.push_back(child);
            }
        }
        g_object_unref(node);
    }
    return texts;
}

} // namespace

class PasswordFieldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theBusReadsOnlyTheMask()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        // The panel's settings shortcut, then the AI section (as a person opens it).
        QVERIFY(xdotool({ u"key"_s, u"ctrl+s"_s }));
        QVERIFY2(app.clickOn(u"AI"_s), qPrintable(app.failure()));
        std::optional<Element> eye;
        if (!app.isRunning() || !waitFor([&] { return app.element(u"Show key"_s).has_value() || !app.isRunning(); }, 20000)
            || !app.isRunning())
            qWarning().noquote() << app.log(); // a sanitizer's report is longer than a message's tail
        QVERIFY2(waitFor(
                     [&] {
                         eye = app.element(u"Show key"_s);
                         return eye && !eye->frame.isEmpty();
                     },
                     20000),
            QByteArray(describe(app.pid()) + '\n' + app.tail()).constData());
        QVERIFY(click(QPointF(eye->frame.left() - 120, eye->frame.center().y())));
        const QString typed = u"sk-ant-api03-secret-typed-4242"_s;
        QVERIFY(type(typed));
        // The whole key is in the field once its mask is as long.
        const QString mask(typed.size(), QChar(0x2022));
        QStringList seen;
        const bool masked = waitFor(
            [&] {
                seen = passwordFieldTexts(app.pid());
                return std::any_of(seen.cbegin(), seen.cend(), [&](const QString &t) { return t.contains(mask); });
            },
            15000);
        for (const QString &text : seen)
            QVERIFY2(!text.contains(u"secret-typed"_s), qPrintable(u"the key is readable over the bus: "_s + text));
        QVERIFY2(masked, qPrintable(u"no password field shows the mask: "_s + seen.join(u'\n')));
    }
};

QTEST_MAIN(PasswordFieldTest)
#include "passwordfieldtest.moc"

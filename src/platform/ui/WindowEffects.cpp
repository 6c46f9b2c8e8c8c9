/*
 * Requests blur by writing a list of rectangles as a property on an X11 window, over the
 * connection Qt itself uses. The constructor checks once whether the compositor announces that
 * property and keeps its atom, and later requests depend on both. The plain request sends an empty
 * list, while the rounded one computes pixel rectangles from the window's size and sends them
 * again when the size or screen changes. Without an X11 connection a request changes nothing.
 */
#include "platform/ui/WindowEffects.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char blurAtomName[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's reply, so each call costs a round trip. With onlyIfExists, a name that
// nobody has interned yet gives XCB_ATOM_NONE, as does a failed request.
xcb_atom_t atom(xcb_connection_t *connection, const char *name, bool onlyIfExists)
{
    const auto cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply) {
        value = reply->atom;
    }
    std::free(reply);
    return value;
}

// That the blur atom exists proves little, since any client may have interned it. The answer is
// yes only if the root window's _NET_SUPPORTED list holds it too.
bool compositorOffersBlur(xcb_connection_t *connection)
{
    const xcb_atom_t blur = atom(connection, blurAtomName, true);
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED", true);
    if (blur == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return false;
    }
    // The length is counted in 32-bit units, so this reads up to 4096 atoms.
    const auto cookie = xcb_get_property(connection, 0, screen->root, supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool found = false;
    // A missing property comes back with format 0, so its value is not read.
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count && !found; ++i) {
            found = atoms[i] == blur;
        }
    }
    std::free(reply);
    return found;
}

} // namespace

WindowEffects::WindowEffects(QObject *parent)
    : QObject(parent)
{
    if (xcb_connection_t *connection = x11Connection()) {
        m_blurAvailable = compositorOffersBlur(connection);
        if (m_blurAvailable) {
            m_blurAtom = atom(connection, blurAtomName, false);
        }
    }
}

WindowEffects &WindowEffects::shared()
{
    static WindowEffects *instance = new WindowEffects;
    return *instance;
}

WindowEffects *WindowEffects::create(QQmlEngine *, QJSEngine *)
{
    WindowEffects *instance = &shared();
    // Without this the QML engine could take the object as its own and delete the instance that
    // C++ callers share.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool WindowEffects::enableBlurBehind(QWindow *window) const
{
    return requestBlur(window, {});
}

bool WindowEffects::enableRoundedBlurBehind(QWindow *window, double inset, double radius) const
{
    if (!m_blurAvailable || !window) {
        return false;
    }
    const auto update = [this, window, inset, radius] {
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(window->size())).adjusted(inset, inset, -inset, -inset);
        const QList<QRect> rects = roundedRects(area, radius, window->devicePixelRatio());
        // No rectangle would ask for the whole window: nothing to blur then.
        if (rects.isEmpty()) {
            clearBlur(window);
        } else {
            requestBlur(window, rects);
        }
    };
    // The window is the context object, so these updates end with it.
    connect(window, &QWindow::widthChanged, window, update);
    connect(window, &QWindow::heightChanged, window, update);
    connect(window, &QWindow::screenChanged, window, update);
    update();
    return true;
}

QList<QRect> WindowEffects::roundedRects(const QRectF &area, double radius, double devicePixelRatio)
{
    // Edges are rounded and the size is taken from them, so the far edge lands on its own pixel.
    // At ratio 1.5, left 1 and right 4 become 2 and 6, width 4; rounding the width of 4.5 by
    // itself would give 5 and end at 7.
    const int left = int(std::lround(area.left() * devicePixelRatio));
    const int top = int(std::lround(area.top() * devicePixelRatio));
    const int width = int(std::lround(area.right() * devicePixelRatio)) - left;
    const int height = int(std::lround(area.bottom() * devicePixelRatio)) - top;
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Held to half the shorter side, so that the left and right insets cannot cross. A height of 5
    // can give r 2.5 and band 3: both bands then cover the centre row and no middle rectangle is
    // added.
    const double r = std::clamp(radius * devicePixelRatio, 0.0, std::min(width, height) / 2.0);
    const int band = int(std::ceil(r));
    // How far row `row` of the top band (0 at the edge) is inset on each side, measured at the
    // row's middle: the circle of radius r around the corner's centre.
    std::vector<int> insets;
    for (int row = 0; row < band; ++row) {
        // With r = 4 the insets are 2, 1, 0, 0. For a fractional r the last row's middle can lie
        // past the corner's centre, where dy is negative and the inset is 0.
        const double dy = r - (row + 0.5);
        const double dx = dy > 0 ? r - std::sqrt(std::max(0.0, r * r - dy * dy)) : 0;
        insets.push_back(int(std::lround(dx)));
    }
    QList<QRect> rects;
    const auto addRuns = [&](bool bottom) {
        for (int row = 0; row < band;) {
            // Rows of equal inset merge into one rectangle: 2, 1, 0, 0 gives three per band, the
            // last two rows high.
            int end = row + 1;
            while (end < band && insets[size_t(end)] == insets[size_t(row)]) {
                ++end;
            }
            const int inset = insets[size_t(row)];
            // The bottom band mirrors the top: in a height of 20, the run of rows 2 and 3 starts
            // at row 2 above and at row 16 below.
            const int y = bottom ? top + height - end : top + row;
            rects.append(QRect(left + inset, y, width - 2 * inset, end - row));
            row = end;
        }
    };
    addRuns(false);
    if (height > 2 * band) {
        rects.append(QRect(left, top + band, width, height - 2 * band));
    }
    addRuns(true);
    return rects;
}

bool WindowEffects::requestBlur(QWindow *window, const QList<QRect> &rects) const
{
    xcb_connection_t *connection = x11Connection();
    if (!m_blurAvailable || !window || !connection) {
        return false;
    }
    // Each rectangle is x, y, width, height; an empty region asks for the whole window.
    std::vector<uint32_t> values;
    values.reserve(size_t(rects.size()) * 4);
    for (const QRect &rect : rects) {
        values.insert(
            values.end(), { uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height()) });
    }
    // Replace mode drops the region set before. The length counts 32-bit values, not bytes, and
    // winId() creates the native window if there is none yet.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), m_blurAtom, XCB_ATOM_CARDINAL,
        32, uint32_t(values.size()), values.data());
    // xcb buffers requests, so without a flush this one could wait until something else is sent.
    xcb_flush(connection);
    return true;
}

void WindowEffects::clearBlur(QWindow *window) const
{
    xcb_connection_t *connection = x11Connection();
    if (!m_blurAvailable || !window || !connection) {
        return;
    }
    xcb_delete_property(connection, xcb_window_t(window->winId()), m_blurAtom);
    xcb_flush(connection);
}

#include "panel/ui/PanelInputRegion.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

namespace {

// The SHAPE extension by name, for requests sent through libxcb itself: the one request needed
// here does not warrant linking libxcb-shape.
xcb_extension_t shapeExtension { "SHAPE", 0 };

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/// ShapeRectangles with the input kind: the window's input shape becomes `rects`.
void setInputRectangles(xcb_connection_t *connection, xcb_window_t window, const xcb_rectangle_t *rects, int count)
{
    static const xcb_protocol_request_t request {
        .count = 4, .ext = &shapeExtension, .opcode = XCB_SHAPE_RECTANGLES, .isvoid = 1
    };
    xcb_shape_rectangles_request_t out {};
    out.operation = XCB_SHAPE_SO_SET;
    out.destination_kind = XCB_SHAPE_SK_INPUT;
    out.ordering = XCB_CLIP_ORDERING_UNSORTED;
    out.destination_window = window;
    // libxcb writes its own header into the two entries before the first part.
    iovec parts[6] {};
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof(out);
    parts[3].iov_len = -parts[2].iov_len & 3;
    parts[4].iov_base = const_cast<xcb_rectangle_t *>(rects);
    parts[4].iov_len = size_t(count) * sizeof(xcb_rectangle_t);
    parts[5].iov_len = -parts[4].iov_len & 3;
    xcb_send_request(connection, 0, parts + 2, &request);
}

} // namespace

namespace PanelInputRegion {

bool set(QWindow *window, const QRect &area)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return false;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &shapeExtension);
    if (!shape || !shape->present)
        return false;
    const double ratio = window->devicePixelRatio();
    const QRect pixels = area.isEmpty() ? QRect()
                                        : QRect(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                                            QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    const xcb_rectangle_t rect { int16_t(pixels.x()), int16_t(pixels.y()), uint16_t(std::max(0, pixels.width())),
        uint16_t(std::max(0, pixels.height())) };
    setInputRectangles(connection, xcb_window_t(window->winId()), &rect, pixels.isEmpty() ? 0 : 1);
    xcb_flush(connection);
    return true;
}

} // namespace PanelInputRegion

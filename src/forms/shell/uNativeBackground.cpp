#include "uNativeBackground.h"

#include <dlfcn.h>

#include <QColor>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>

namespace lw {

namespace {

// The two calls of libxcb this needs. libxcb is loaded whenever Qt's X11 platform is: it is looked
// up in the process, not linked.
struct TVoidCookie {
    unsigned int Sequence;
};
using TChangeWindowAttributes = TVoidCookie (*)(void* connection, uint32_t window, uint32_t mask,
                                                const void* values);
using TFlush = int (*)(void* connection);
constexpr uint32_t CwBackPixel = 2; // XCB_CW_BACK_PIXEL

} // namespace

void SetNativeBackground(QWidget& window, const QColor& colour) {
#if QT_CONFIG(xcb)
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    static void* const lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    const auto change = reinterpret_cast<TChangeWindowAttributes>(dlsym(lib, "xcb_change_window_attributes"));
    const auto flush = reinterpret_cast<TFlush>(dlsym(lib, "xcb_flush"));
    if (!change || !flush) return;
    // A true-colour visual: the pixel is the colour's red, green and blue.
    const uint32_t pixel = colour.rgb() & 0xFFFFFFu;
    change(x11->connection(), static_cast<uint32_t>(window.winId()), CwBackPixel, &pixel);
    flush(x11->connection());
#else
    (void)window;
    (void)colour;
#endif
}

} // namespace lw

// A modal window opens in the floating panels' layer (above the other windows), so a panel that
// stays on top never covers a dialog waiting for the user; windows that do not block are left alone.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include "QtTestApp.h"
#include "uModalAbovePanels.h"

namespace lw {
namespace {

// An X property as the X server holds it: of the window, or of the root window ("" off X11).
QString XProperty(const QStringList& where, const char* property) {
    if (QGuiApplication::platformName() != "xcb") return {};
    QProcess p;
    p.start("xprop", where + QStringList{property});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
QString NetWmState(QWidget& w) {
    return XProperty({"-id", QString::number(w.winId())}, "_NET_WM_STATE");
}
// A window manager runs: it names itself on the root window.
bool WindowManagerRuns() {
    return XProperty({"-root"}, "_NET_SUPPORTING_WM_CHECK").contains("window id");
}

TEST(ModalAbovePanels, AModalWindowOpensAboveTheStayOnTopPanels) {
    test::QtApp();
    TModalAbovePanels::Install();
    TModalAbovePanels::Install(); // once only

    QWidget panel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel.resize(120, 120);
    panel.show();

    QDialog modal;
    modal.setModal(true);
    QFileDialog files; // Qt's own file dialog, as the program's Open and Save use it
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setWindowModality(Qt::ApplicationModal);
    QDialog plain;
    for (QWidget* w : {static_cast<QWidget*>(&modal), static_cast<QWidget*>(&files), static_cast<QWidget*>(&plain)})
        w->show();
    ASSERT_TRUE(test::WaitUntil([&] {
        return modal.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) &&
               files.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) &&
               plain.windowHandle()->isExposed();
    }));
    EXPECT_FALSE(plain.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // With a window manager the layer reaches it once the window is on the screen (without one
    // nobody reads the request; the windows stack in the order they map).
    if (WindowManagerRuns()) {
        EXPECT_TRUE(NetWmState(panel).contains("_NET_WM_STATE_ABOVE")) << NetWmState(panel).toStdString();
        EXPECT_TRUE(test::WaitUntil([&] { return NetWmState(modal).contains("_NET_WM_STATE_ABOVE"); }, 10000))
            << NetWmState(modal).toStdString();
        EXPECT_FALSE(NetWmState(plain).contains("_NET_WM_STATE_ABOVE")) << NetWmState(plain).toStdString();
    }
    // The widget keeps its own flags (changing them would re-create the window under the user).
    EXPECT_FALSE(modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(modal.isVisible());
}

} // namespace
} // namespace lw

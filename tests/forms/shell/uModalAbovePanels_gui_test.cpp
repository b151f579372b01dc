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

// The window's _NET_WM_STATE as the X server holds it ("" off X11).
QString NetWmState(QWidget& w) {
    if (QGuiApplication::platformName() != "xcb") return {};
    QProcess p;
    p.start("xprop", {"-id", QString::number(w.winId()), "_NET_WM_STATE"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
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
    // The layer reaches the window manager once the window is on the screen, as the panel's does (Qt
    // writes it only where a window manager says it knows the state).
    if (NetWmState(panel).contains("_NET_WM_STATE_ABOVE")) {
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

// The main window's display properties as a desktop window: the frame on or off, the client size,
// the size grip, the screen's DPI, shortcut suspension and the rotation keys, the styled hints, the
// OpenGL debug output and the pen's pressure as the pointer's press.
#include <epoxy/gl.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>

#include <cmath>

#include "uCommon.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFrameColorButton.h"
#include "uNotificator.h"
#include "uSettingBinding.h"
#include "uFormMain.h"
#include "uFormMainDeveloperMenu.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uCacheManager.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uQtTranslate.h"
#include "uStartupForms.h"
#include "uThumbMoisture.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The styled tool tip: a rounded, padded note that follows the hinted control.
class TBalloonHint : public QLabel {
public:
    TBalloonHint() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName("BalloonHint1");
        setAccessibleName(Tr(N_("Hint")));
        setWordWrap(true);
        setMaximumWidth(360);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setStyleSheet("QLabel#BalloonHint1 { background: #fffbe6; color: #202020; border: 1px solid #c8b560;"
                      " border-radius: 6px; padding: 6px 10px; }");
        FHide.setSingleShot(true);
        FHide.setInterval(10000);
        QObject::connect(&FHide, &QTimer::timeout, this, [this] { hide(); });
    }
    void ShowAt(const QPoint& global, const QString& text) {
        setText(text);
        adjustSize();
        QPoint p = global + QPoint(12, 18);
        if (QScreen* s = QGuiApplication::screenAt(global)) {
            const QRect r = s->availableGeometry();
            p.setX(std::min(p.x(), r.right() - width()));
            if (p.y() + height() > r.bottom()) p.setY(global.y() - height() - 6);
        }
        move(p);
        show();
        raise();
        FHide.start();
    }

private:
    QTimer FHide;
};

QPointer<TBalloonHint> Balloon;

// Whether the control's hints take the styled look: inside the settings window, the start page or a
// tool window, never on the settings window's tab strip nor on the main window itself.
bool UsesBalloon(const QWidget* w, const QWidget* main) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->objectName() == "ChromeTabs") return false;
        if (p->isWindow()) return p != main && p->objectName() != "BalloonHint1";
    }
    return false;
}

void APIENTRY DebugOutput(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                          const void*) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION || !Console) return;
    Console->Display(std::string("GL: ") + message, type == GL_DEBUG_TYPE_ERROR ? 1 : 0);
}

} // namespace

// ---- frame, client size, size grip --------------------------------------------------------------------

void TMainWindowFrame::SetDevTitleBar(bool on) {
    if (FDevTitleBar == on) return;
    FDevTitleBar = on;
    const QRect g = FMain.geometry();
    const bool shown = FMain.isVisible();
    FMain.setWindowFlag(Qt::FramelessWindowHint, on);
    if (shown) {
        FMain.setGeometry(g);
        FMain.show();
    }
    QCoreApplication::processEvents();
    // The width trick: one pixel wider and back lays every panel out again.
    if (shown && !FMain.isMaximized() && !FMain.isFullScreen()) {
        FMain.resize(FMain.width() + 1, FMain.height());
        QCoreApplication::processEvents();
        FMain.resize(FMain.width() - 1, FMain.height());
    }
    FMain.Logic().DoOnResize();
    UpdateSizeBox();
    if (Console) Console->DisplayValue("DevTitleBar", on);
}

void TMainWindowFrame::SetClientDimensions(int newClientWidth, int newClientHeight) {
    const QWidget* client = FMain.centralWidget();
    if (!client || newClientWidth <= 0 || newClientHeight <= 0) return;
    const int dw = newClientWidth - client->width();
    const int dh = newClientHeight - client->height();
    FMain.resize(FMain.width() + dw, FMain.height() + dh);
    TMainWindow& w = FMain.Logic();
    w.SetCaptionMsg(w.CaptionMsg());
}

void TMainWindowFrame::UpdateSizeBox() {
    if (!FSizeGrip) {
        FSizeGrip = new QSizeGrip(&FMain);
        FSizeGrip->setObjectName("scGPSizeBox");
        FSizeGrip->setAccessibleName(Tr(N_("Resize the window")));
        FSizeGrip->resize(FSizeGrip->sizeHint());
    }
    const bool show = !(FMain.isMaximized() || FMain.isFullScreen() || FullScreen());
    FSizeGrip->move(FMain.width() - FSizeGrip->width(), FMain.height() - FSizeGrip->height());
    FSizeGrip->setVisible(show);
    if (show) FSizeGrip->raise();
}

void TMainWindowFrame::UpdateDPI() {
    QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    TMainWindow& w = FMain.Logic();
    const double ratio = FMain.FCanvas ? FMain.FCanvas->devicePixelRatioF() : s->devicePixelRatio();
    w.FDPI = static_cast<int>(std::lround(s->logicalDotsPerInch() * ratio));
    // The overlay's scale is the canvas's device-pixel ratio; only a change rescales it.
    if (w.HUD && FMain.FCanvas && ratio != FMain.FHUDScale)
        FMain.ApplyHUDScale();
    else if (!w.HUD)
        w.FDPIScale = static_cast<float>(ratio);
}

// ---- shortcuts ----------------------------------------------------------------------------------------

void TMainWindowFrame::HotkeysSuspend() {
    FHotkeysSuspended = true;
}

void TMainWindowFrame::HotkeysResume() {
    FHotkeysSuspended = false;
}

bool TMainWindowFrame::RotationHotkeyEnabled() const {
    return FMain.Action_View_Rotate_Left && FMain.Action_View_Rotate_Left->isEnabled();
}

void TMainWindowFrame::SetRotationHotkeyEnabled(bool on) {
    if (FMain.Action_View_Rotate_Left) FMain.Action_View_Rotate_Left->setEnabled(on);
    if (FMain.Action_View_Rotate_Right) FMain.Action_View_Rotate_Right->setEnabled(on);
}

// ---- hints --------------------------------------------------------------------------------------------

void TMainWindowFrame::SetGUIHint(bool enabled) {
    FGUIHintEnabled = enabled;
    if (!enabled && Balloon) Balloon->hide();
}

bool TMainWindowFrame::HintEvent(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (e->type() == QEvent::ToolTip) {
        if (!FGUIHintEnabled) return true;
        if (!UsesBalloon(w, &FMain)) return false;
        const QString text = w->toolTip();
        if (text.isEmpty()) return false;
        if (!Balloon) Balloon = new TBalloonHint;
        Balloon->ShowAt(static_cast<QHelpEvent*>(e)->globalPos(), text);
        return true;
    }
    // The balloon goes with the pointer's leaving, a press or a key.
    if (Balloon && Balloon->isVisible() &&
        (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress ||
         e->type() == QEvent::Wheel))
        Balloon->hide();
    return false;
}

void TMainWindowFrame::UpdateHints() {
    if (FMain.Action_SnapDown)
        FMain.Action_SnapDown->setToolTip(Tr(N_("Snap Down")) + "\n" +
                                          Tr(N_("Shift paint layers and merge down to Underlay")));
    if (FMain.Action_SettlePaint) FMain.Action_SettlePaint->setToolTip(Tr(N_("Settle paint")) + " (V)");
    if (FMain.Action_DryPaper)
        FMain.Action_DryPaper->setToolTip(Tr(N_("Reduce surface moisture")) + " (D)\n" +
                                          Tr(N_("(Hotkey x2 for dry-to-touch)")));
}

// ---- OpenGL debug output ------------------------------------------------------------------------------

std::string TMainWindowFrame::DebugContextText(bool on) {
    return std::string(on ? "Enabling" : "Disabling") + " OpenGL Debug Context";
}

void TMainWindowFrame::SetDebugContext(bool on) {
    if (FDebugContext == on) return;
    FDebugContext = on;
    TMainWindow& w = FMain.Logic();
    // Before the frame clock runs the choice waits for the first moment after start.
    if (!w.Initialized || !w.GLCadencer.Enabled()) {
        FDebugContextPending = true;
        return;
    }
    ApplyDebugContext();
}

void TMainWindowFrame::ApplyDebugContext() {
    FDebugContextPending = false;
    const bool on = FDebugContext;
    if (Console) Console->Display(DebugContextText(on));
    if (TGLContext* gl = FMain.ProgramContext()) gl->EnsureCurrent();
    // Debug output is switched in the running context where it offers it; the context is made with
    // the debug flag at the next start (the stored choice).
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        if (on) {
            glDebugMessageCallback(DebugOutput, nullptr);
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        } else {
            glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDisable(GL_DEBUG_OUTPUT);
            glDebugMessageCallback(nullptr, nullptr);
        }
        while (glGetError() != GL_NO_ERROR) {
        }
    } else if (Console) {
        Console->Display(Tr(N_("OpenGL debug output needs a restart here.")).toStdString());
    }
    ThumbMoistureProxy.SetDebugContext(on);
    if (CacheManager) CacheManager->SetDirtyByContent(true);
    FMain.Logic().RenderNow();
}

// ---- pen ----------------------------------------------------------------------------------------------

void TMainWindowFrame::SetPressureForPenState(bool on) {
    FPressureForPenState = on;
    auto& bind = FMain.Logic().Modes.StylusInput.Host.BindPenEvents;
    if (bind) bind(on);
}

} // namespace lw

namespace lw {

void TMainWindowFrame::BindDisplay(TFormSettings& settings) {
    TMainWindow& w = FMain.Logic();
    TModPaintSim& sim = w.Sim();
    TSettingsWindowHost& sh = settings.Host;
    if (!sh.FullScreen) sh.FullScreen = [this] { return FullScreen(); };
    // The window's lite mode follows the simulation's system mode, however it changes.
    sh.SetLiteMode = [&w](bool lite) { w.SetLiteMode(lite); };
    auto systemMode = sim.Host.SettingsSetSystemMode;
    sim.Host.SettingsSetSystemMode = [systemMode, &w, &sim](TSystemMode mode) {
        if (systemMode) systemMode(mode);
        w.SetLiteMode(sim.LiteMode());
    };
    w.SetLiteMode(sim.LiteMode());
    sh.SetMainUserLevel = [&w](int level) { w.SetUserLevel(level); };
    w.SetUserLevel(settings.UserLevel());
    BuildDeveloperMenu(FMain, settings);
    // The actions' hints again after a language change.
    settings.Host.UpdateMainWindowHints = [this] { UpdateHints(); };
    BuildDebugControls(settings);
    // A debug-context choice restored before the frame clock ran is applied once the program started.
    TMainWindowHost& h = w.Host;
    auto afterStart = h.AfterAppStart;
    h.AfterAppStart = [afterStart, this] {
        if (afterStart) afterStart();
        ApplyPendingDebugContext();
    };
}

} // namespace lw

namespace lw {

// The developer page's "Just active" (the active layer's cache alone) is applied here; its check box
// is on the page's performance group. The window's own test controls (title bar, notification,
// multisampling) are rows of the page's workbench, bound with the page's commands.
void TMainWindowFrame::BuildDebugControls(TFormSettings&) {
    TMainWindow& w = FMain.Logic();
    TSettingsModel& m = w.Sim().Settings;
    m.OnChange(TSettingsCtl::CheckBox_Cache_Direct_Render, [&w, &m, this](TSettingId id) {
        if (FMain.ProgramContext()) FMain.ProgramContext()->EnsureCurrent();
        w.SetDirectShowActiveLayerCache(m.Bool(id));
    });
}

} // namespace lw

#include <epoxy/gl.h>

#include "uFormMain.h"

#include "uArtworkOps.h"
#include "uRetranslate.h"
#include "uCanvasInputBinding.h"
#include "uDeviceFeeds.h"
#include "uTouchInput.h"
#include "uClipboardOps.h"
#include "uFormDockable.h"
#include "uFormSettings.h"
#include "uInput.h"
#include "uLayerOps.h"
#include "uOverlayPlanes.h"
#include "uPaintOps.h"
#include "uRecorderPlayback.h"
#include "uStartupForms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "uCommon.h"
#include "uConsole.h"
#include "uFormSplash.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uProgramIcon.h"
#include "uPrompter.h"
#include "uSystemInfo.h"
#include "uTranslate.h"

namespace lw {

TFormMain::TFormMain(TModPaintSim& sim, TGLContext* programContext)
    : FLogic(std::make_unique<TMainWindow>(sim)), FProgramContext(programContext) {
    setObjectName("TFormMain");
    // A change of the interface language re-translates its menus and hints with the other windows.
    TTranslatedWindows::Add(this);
    // A control of any panel changes the model from Qt's event loop, where a widget's paint may have
    // left its own context current; the change handlers reach the engine in the program's context.
    if (FProgramContext)
        sim.Settings.BeforeChangeHandlers = [c = FProgramContext] { c->EnsureCurrent(); };
    setWindowTitle("Lumiwash");
    setWindowIcon(ProgramIcon());
    resize(1200, 800);
    // A platform without OpenGL windows (the offscreen one) gets a plain canvas: the scene still
    // renders into the viewer buffer, nothing shows it.
    const QString platform = QGuiApplication::platformName();
    if (QOpenGLContext::globalShareContext() && platform != "offscreen" && platform != "minimal") {
        FViewer = new TGLSceneViewer(this);
        FCanvas = FViewer;
    } else {
        FCanvas = new QWidget(this);
        FCanvas->setObjectName("GLSceneViewer");
    }
    setCentralWidget(FCanvas);
    // The first window fits the screen's available area (a scaled screen has fewer logical pixels).
    FitToScreen();

    TMainWindowHost& h = FLogic->Host;
    h.PostMessage = [this](uint32_t msg) {
        QMetaObject::invokeMethod(
            this,
            [this, msg] {
                if (FProgramContext) FProgramContext->MakeCurrent();
                FLogic->HandleMessage(msg);
            },
            Qt::QueuedConnection);
    };
    h.ProcessMessages = [] { QCoreApplication::processEvents(); };
    h.Terminate = [] { QCoreApplication::quit(); };
    h.SetCaption = [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); };
    h.FormInFocus = [this] { return isActiveWindow() && QApplication::activeWindow() != nullptr; };
    h.SetViewerVisible = [this](bool v) { FCanvas->setVisible(v); };
    // Inside a tick the repaint waits for the frame the driver draws (at most one a screen refresh).
    h.InvalidateViewer = [this] {
        if (FInTick)
            FFrameOwed = true;
        else
            FCanvas->update();
    };
    h.ViewerSize = [this] {
        const double r = FCanvas->devicePixelRatioF();
        return TDim2D{std::max(static_cast<int>(FCanvas->width() * r + 0.5), 1),
                      std::max(static_cast<int>(FCanvas->height() * r + 0.5), 1)};
    };
    h.BringToFront = [this] {
        raise();
        activateWindow();
    };
    h.ErrorBox = [](const std::string& caption, const std::string& text) { ShowErrorBox(caption, text); };
    h.MouseClientPos = [this] { return CursorCanvasPos(); };
    h.SplashCloseStep = [this] { return SplashCloseStep(); };
    h.PromptQuit = [] {
        TMessageRequest r;
        r.Kind = TMsgKind::mkConfirmation;
        r.Caption = "Lumiwash";
        r.Text = _("Are you sure to quit?");
        r.Buttons = {{_("&Quit"), mrYes}, StandardButton(mrCancel)};
        r.DefaultResult = mrYes;
        return Prompter().MessageBox(r) != mrCancel;
    };
    h.OnQuit = [this] {
        if (OnQuit) OnQuit();
    };

    if (FViewer) {
        FViewer->TextureToShow = [this]() -> uint32_t {
            return FLogic->Viewer.Width() > 0 ? FLogic->Viewer.Texture().GLHandle() : 0;
        };
        // resizeGL runs inside the canvas's paint with its context current: the resize pass runs after it.
        FViewer->OnResize = [this](int, int) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (FProgramContext) FProgramContext->MakeCurrent();
                    FLogic->FormResize();
                    RenderAndRepaint();
                },
                Qt::QueuedConnection);
        };
    }

    FDriver = new QTimer(this);
    FDriver->setSingleShot(true);
    FDriver->setTimerType(Qt::PreciseTimer);
    connect(FDriver, &QTimer::timeout, this, [this] { DriveCadencer(); });
    FLogic->GLCadencer.OnStateChange = [this] { ScheduleDriver(); };

    FLogic->FormCreate();
    BindCanvasView();
    BindCanvasStroke();
    CreateScreenHint();
    CreateFileActions();
    CreatePaintActions();
    CreateLayerActions();
    CreateQuarterModeActions();
    CreateClipboardActions();
    CreateHUD();
    BindKeys();
    CreateWindowFrame();
}

bool TFormMain::InitModule() {
    const bool ok = FLogic->InitModule();
    FLayerOps->BindUndoHistory();
    return ok;
}

void TFormMain::BindInput(TInputManager& manager) {
    if (!FCanvasInputBinding) FCanvasInputBinding = std::make_unique<TCanvasInputBinding>(FCanvas, FCanvasInput);
    FCanvasInput.BindTo(manager);
    // The canvas's touch events reach the main window's touch handling (gestures, one finger,
    // the touch modifier and the lift tap on an icon); the GL work needs the program's context.
    TTouchInput& touch = *FLogic->Touch;
    auto current = [this] {
        if (FProgramContext) FProgramContext->EnsureCurrent();
    };
    FCanvasInput.OnTouchCancel = [&touch, current] {
        current();
        touch.OnTouchCancel();
    };
    FCanvasInput.OnTouchDown = [&touch, current](int x, int y, int w, int h, uint32_t id, int count, bool pen) {
        current();
        touch.GLSceneViewerTouchDown(x, y, w, h, id, count, pen);
    };
    FCanvasInput.OnTouchMove = [&touch, current](int x, int y, int w, int h, uint32_t id, int count, bool pen) {
        current();
        touch.GLSceneViewerTouchMove(x, y, w, h, id, count, pen);
    };
    FCanvasInput.OnTouchUp = [&touch, current](int x, int y, int w, int h, uint32_t id, int count, bool pen) {
        current();
        touch.GLSceneViewerTouchUp(x, y, w, h, id, count, pen);
    };
    TTouchManager* touchManager = manager.Touch.get();
    touch.Host.AllowMultiTouchGesture = [touchManager] {
        return !touchManager || touchManager->AllowMutiTouchGesture();
    };
    // The pen's airbrush end makes the brush the sprayer while it is in use.
    if (TStylusHandler* stylus = manager.Stylus.get()) {
        TDeviceFeeds* feeds = FLogic->Feeds.get();
        stylus->FOnAirBrushModeChange = [feeds](bool mode) { feeds->OnAirModeChange(mode); };
    }
    FCanvasInput.RegisterTouch();
    BindStylus(manager);
}

TFormMain::~TFormMain() {
    if (FProgramContext) FProgramContext->MakeCurrent();
    FLogic->Sim().Settings.BeforeChangeHandlers = nullptr;
    if (FLogic->Playback) {
        FLogic->Playback->Host.ClearPaper = nullptr;
        FLogic->Playback->Host.ClearDoublePressed = nullptr;
    }
    FClipboardOps.reset();
    FClipboard.reset();
    FOverlayPlanes.reset();
    FLayerOps.reset();
    FPaintOps.reset();
    FArtworkOps.reset();
    FCanvasInputBinding.reset();
    qApp->removeEventFilter(this);
    FDriver->stop();
    FLogic->GLCadencer.OnStateChange = nullptr;
    if (FProgramContext) FProgramContext->MakeCurrent();
    FLogic.reset();
}

TVector2f TFormMain::CursorCanvasPos() const {
    const QPointF p = FCanvas->mapFromGlobal(QCursor::pos()) * FCanvas->devicePixelRatioF();
    return TVector2f(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TFormMain::WakeOnPointerMove() {
    // A parked or resting loop wakes at once: the brush follows the pointer from its first move.
    if (FLogic->GLCadencer.Mode() == cmManual || FLogic->RestTicking()) FLogic->ResetIdle();
}

void TFormMain::FitToScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    // The frame is not known before the first show: room for a title bar and borders. Where the
    // window goes is the window manager's (without one: the screen's top-left corner).
    const QMargins frame(8, 40, 8, 8);
    resize(size().boundedTo(s->availableGeometry().size().shrunkBy(frame)));
}

void TFormMain::ScheduleDriver() {
    if (!FLogic || !FLogic->GLCadencer.Ticking()) {
        FDriver->stop();
        return;
    }
    // A loop resting for the settle countdown ticks a few times a second, each tick counting the
    // frames the screen showed meanwhile: the countdown keeps the frame rate's pace and the
    // processor stays quiet.
    FLogic->RestFrameInterval = 1.0 / RefreshHz();
    const double wait = FLogic->RestTicking() ? FLogic->GLCadencer.TimeToNextTick(TMainWindow::kRestTickInterval)
                                              : FLogic->GLCadencer.TimeToNextTick();
    const int ms = static_cast<int>(std::ceil(wait * 1000.0));
    FDriver->start(std::max(ms, 0));
}

double TFormMain::RefreshHz() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return std::clamp(s ? s->refreshRate() : 60.0, 24.0, 480.0);
}

void TFormMain::RenderAndRepaint() {
    if (FProgramContext) FProgramContext->MakeCurrent();
    FLogic->RenderViewer();
    glFlush(); // the canvas's context reads the texture next
    FCanvas->update();
}

void TFormMain::DriveCadencer() {
    if (FProgramContext) FProgramContext->MakeCurrent();
    FInTick = true;
    const bool ticked = FLogic->GLCadencer.Progress();
    FInTick = false;
    // A tick that rested for the settle countdown without changing the canvas owes no frame.
    FFrameOwed = FFrameOwed || (ticked && FLogic->LastTickChangedView());
    // The simulation may step faster than the screen shows: the scene is drawn at most once a
    // refresh, and the last change is drawn as soon as the loop parks.
    if (FFrameOwed) {
        const qint64 interval = static_cast<qint64>(1e9 / RefreshHz());
        if (!FLastFrame.isValid() || FLastFrame.nsecsElapsed() >= interval - interval / 8 ||
            !FLogic->GLCadencer.Ticking()) {
            FFrameOwed = false;
            FLastFrame.start();
            RenderAndRepaint();
        }
    }
    ScheduleDriver();
}

QImage TFormMain::ViewerImage() {
    if (FProgramContext) FProgramContext->MakeCurrent();
    const TPixels32 p = FLogic->Viewer.Snapshot();
    QImage img(p.Width, p.Height, QImage::Format_ARGB32);
    for (int y = 0; y < p.Height; ++y)
        std::copy_n(&p.Pixels[static_cast<size_t>(y) * p.Width], p.Width,
                    reinterpret_cast<uint32_t*>(img.scanLine(y)));
    return img;
}

void TFormMain::InitFirst() {
    FLogic->InitFirst();
    if (!Console) return;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QSize sz = s->geometry().size() * s->devicePixelRatio();
    int dpiScale = static_cast<int>(std::nearbyint(s->logicalDotsPerInch() / 96.0 * 100));
    Console->Display(TSystemInfo::GetScreenInfo(sz.width(), sz.height()) + " (DPI Scale " +
                     std::to_string(dpiScale) + "%)");
}

void TFormMain::Init(TFormSettings& Settings) {
    if (FormSplash) FormSplash->AnimationEnabled = UseAlphaBlend && SystemInfo.BlendSupported;
    if (FProgramContext) FProgramContext->MakeCurrent();
    FLogic->Init();
    // The simulation's programs are prepared now, under the splash, not once the window shows.
    FLogic->Sim().PreloadShaders(false);
    if (FLogic->CursorManager) FLogic->CursorManager->Init();
    BindExportDialog(Settings);
    ToolWinToggler.RegisterWindows({&Settings});
    ToolWinToggler.SetExtraWindows(nullptr, findChild<TFormWelcome*>());
    // The folders and files of the last session; written back at quit.
    if (!GlobalPaths.INIFileCustomPath.empty()) {
        const std::string cfg = GlobalPaths.INIFileCustomPath + "Files.cfg";
        FArtworkOps->LastUsed.LoadFromFile(cfg);
        auto quitSteps = FLogic->Host.QuitSteps;
        FLogic->Host.QuitSteps = [this, cfg, quitSteps] {
            if (quitSteps) quitSteps();
            // After a factory reset or an import the configuration folder is left as it was made.
            if (!FLogic->DidFactoryReset) FArtworkOps->LastUsed.SaveToFile(cfg);
        };
    }
}

bool TFormMain::SplashCloseStep() {
    if (FormSplash && UseAlphaBlend) {
        FormSplash->AnimationProgress();
        if (!FormSplash->AnimatingClosing()) return false;
    }
    if (FormSplash) FormSplash->deleteLater(); // its destructor restores the cursor
    FormSplash = nullptr;
    return true;
}

void TFormMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The view keys are the canvas's: it has the keyboard from the start.
    if (FViewer && !focusWidget()) FViewer->setFocus(Qt::ActiveWindowFocusReason);
    if (FProgramContext) FProgramContext->MakeCurrent();
    FLogic->FormShow();
    RenderAndRepaint();
}

void TFormMain::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (FLogic && isVisible()) FLogic->CheckPointerOverCanvas();
    const QPoint now = frameGeometry().topLeft();
    if (FMoveAttachedForms && FPreviousTopLeft && isVisible() && now != *FPreviousTopLeft) {
        const QPoint by = now - *FPreviousTopLeft;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (w == this || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            if (auto* dockable = qobject_cast<TFormDockable*>(w))
                dockable->MoveAlong(by);
            else
                w->move(w->pos() + by);
        }
    }
    FPreviousTopLeft = now;
}

void TFormMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (FLogic && isVisible()) FLogic->CheckPointerOverCanvas();
    if (FCanvas && FCanvas->devicePixelRatioF() != FHUDScale) ApplyHUDScale();
}

bool TFormMain::focusNextPrevChild(bool) {
    // Tab never moves the focus between the window's controls.
    return false;
}

bool TFormMain::OpenParams(const QStringList& Params) {
    std::vector<std::string> params;
    for (auto& p : Params)
        params.push_back(p.toStdString());
    if (Console)
        for (const std::string& p : FileParams(params))
            Console->Display("Open: " + p);
    if (OnOpenParams) {
        OnOpenParams(Params);
        return false;
    }
    if (FProgramContext) FProgramContext->MakeCurrent();
    const bool loaded = FArtworkOps->HandleParams(params);
    RenderAndRepaint();
    return loaded;
}

bool TFormMain::AppExit(bool NoNeedPromptSave, bool NoNeedConfirm) {
    if (FProgramContext) FProgramContext->MakeCurrent();
    const bool quitting = FLogic->AppExit(NoNeedPromptSave, NoNeedConfirm);
    if (quitting) FDriver->stop();
    return quitting;
}

void TFormMain::closeEvent(QCloseEvent* e) {
    if (AppExit(false, false))
        e->accept();
    else
        e->ignore();
}

} // namespace lw

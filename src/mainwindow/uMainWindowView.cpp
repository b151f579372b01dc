// The main window's canvas view: the view control's neighbours, the cursor manager and the pointer's
// move dispatch, and the paper-size change.
#include <algorithm>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uEffectorManager.h"
#include "uInput.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
TDim2D PaintDim() {
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{256, 256};
}
} // namespace

void TMainWindow::BindView() {
    TViewControlHost& v = View.Host;
    v.ViewerSize = [this] { return Host.ViewerSize ? Host.ViewerSize() : TDim2D{1024, 768}; };
    v.PaintMapDim = [] { return PaintDim(); };
    v.DryMaskDim = [] { return Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{1024, 1024}; };
    v.LBMDim = [] { return Paper ? Paper->PaintSimDimensons.GetLBMDim() : TDim2D{256, 256}; };
    v.DebugMode = [this] { return Host.DebugMode && Host.DebugMode(); };
    v.ConsoleLastLine = [](const std::string& line) {
        if (Console) Console->Display(line);
    };
    // The screen cache renders paper space, so a view change leaves it valid; content changes and
    // the whole-cache update go to the cache manager.
    v.CachesDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    // A view change shows the cached picture through the new camera; the view-dependent caches
    // render again once the view rests (RenderViewAfterMove in the frame loop).
    v.CachesDirtyByView = [this] { ViewMoved(); };
    // The brush's apparent size (its absolute size at the scene's scale) follows the zoom.
    v.BrushApparentSize = [this](float sceneScale) {
        if (BrushPose && BrushHead) BrushPose->UpdateBrushApparentSize(BrushHead->AbsoluteSize(), sceneScale);
    };
    v.UpdateAllCache = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    v.UpdateFPSOrZoomDisplay = [this] { UpdateFPSOrZoomDisplay(); };
    v.UpdateBrushPosture = [this](bool onlyIfBig, bool skipDeform) {
        if (Host.UpdateBrushPosture) Host.UpdateBrushPosture(onlyIfBig, skipDeform);
    };
    v.BrushStroking = [this] { return BrushStroking(); };
    v.ApplyPostChangeAsStroke = [this] {
        if (!BrushDrivingEnabled || !Pointer) return;
        const TVector2f p = Host.MouseClientPos ? Host.MouseClientPos() : TVector2f(0.0f);
        Pointer->OnBrushDriverMove({}, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    v.BrushViewRotateAngle = [](float rad) {
        if (BrushHead) BrushHead->BrushSkeletonOptions.ViewRotateAngle = rad;
    };
    v.FlowGravityViewAngle = [this](float deg) { FSim.FlowGravity.SetViewRotateAngle(deg); };
    v.TranslatePaper = [](glm::vec2 d, float w, float h) {
        if (Paper) Paper->Translate(d, w, h);
    };
    View.FDPIScale = FDPIScale;
    View.SetDefaultZoomLimit(false);
    if (!Host.SetViewAngleDelta)
        Host.SetViewAngleDelta = [this](float dx, float dy, bool upd, bool snap) {
            View.SetViewAngleDelta(dx, dy, upd, snap);
        };

    CursorManager = std::make_unique<TCursorManager>();
    // Shift while erasing is no move key.
    CursorManager->Host.EraserErasing = [] { return BrushHead && BrushHead->Eraser.IsErasing(); };
    Pointer = std::make_unique<TPointerDispatch>(Scene, View, *CursorManager);
    TPointerDispatchHost& p = Pointer->Host;
    p.UserLevelDev = [this] { return Host.UserLevel && Host.UserLevel() >= 3; };
    p.IsCursorDrivingBrush = [this] { return !Host.IsCursorDrivingBrush || Host.IsCursorDrivingBrush(); };
    p.PenInProximity = [this] { return Host.PenInProximity && Host.PenInProximity(); };
    p.TranslateBegin = [](bool all) {
        if (Paper) Paper->TranslateBegin(all);
    };
    p.TranslateEnd = [] {
        if (Paper) Paper->TranslateEnd();
    };
    // While the user pans, zooms or rotates the brush is hidden for the moment.
    p.BrushTempHide = [this](bool hide) {
        if (HUD) HUD->Fader.SetTempHide(hide);
    };
    p.BrushFadedOut = [this] { return HUD && HUD->Fader.IsHidden(); };
    // The pen's shift moves the brush along its base frame's first axis by a share of the tufts'
    // length; the 2-D stamp follows the pointer's point on the table.
    p.TuftLength = [] { return BrushHead ? BrushHead->AbsoluteLength() : 0.0f; };
    p.BrushBaseAxisE1 = [] {
        return BrushHead && BrushHead->Tufts->Count() > 0 ? BrushHead->BaseFrame().e1
                                                          : glm::vec3(1.0f, 0.0f, 0.0f);
    };
    p.StampEffectorFollow = [](glm::vec2 at) {
        if (EffectorManager && EffectorManager->Stamp2D)
            EffectorManager->Stamp2D->UpdatePos({at.x, 0.0f, at.y});
    };
    Pointer->MouseControlSceneSpace = FMouseControlMode == mcSceneSpace;

    KeyPoller = std::make_unique<TKeyPoll>(View, *CursorManager);
    TKeyPollHost& k = KeyPoller->Host;
    k.HasFocus = [this] { return Host.FormInFocus && Host.FormInFocus(); };
    k.RotateBrush = [this](float dPitch, float dRoll) { View.AddBrushRigAngles(dPitch, dRoll, 0.0f); };
    k.UpdateBrushPosture = [this] { Run(Host.UpdateBrushPosture, false, true); };
    k.DebugPitch = [this](float d) {
        if (Console && Host.DebugMode && Host.DebugMode()) Console->DisplayValue("dPitch", d);
    };
    k.UpdateAllCache = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    k.PanningLayer = [this] { return Pointer && Pointer->FSPanningLayer; };
    k.WithinMomentSinceStroking = [this] { return FWithinMomentSinceStroking; };
    k.LiteMode = [this] { return FSim.LiteMode(); };
    // The stylus stays in mouse mode while the user pans, zooms or rotates.
    k.StylusMouseMode = [] {
        return !InputManager || !InputManager->Stylus || InputManager->Stylus->MouseMode();
    };
    k.SetStylusMouseMode = [](bool on) {
        if (InputManager && InputManager->Stylus) InputManager->Stylus->SetMouseMode(on);
    };
}

void TMainWindow::SetGLPaperDimension(TDim2D paintDim) {
    View.SetGLPaperDimension(paintDim);
    View.SetDefaultZoomLimit(Host.UserLevel && Host.UserLevel() >= 3);
    if (View.PaperGridDim != paintDim) View.SetPaperGrid(paintDim);
    View.UpdateFitSceneScale();
    if (View.InZoomToAll == 0)
        View.ResetView(0);
    else
        View.RestrictZoom();
}

void TMainWindow::OnPaperDimBeforeChange() {
    if (Initialized && !Viewer.Frozen()) {
        Viewer.Freeze();
        FViewerFrozenForPaper = true;
    }
    SetSimulationPausedByUser(true);
    Run(Host.GetBrushUp);
    if (BrushHead && Paper) {
        const int h = Paper->PaintSimDimensons.GetPaintMapDim().Height;
        if (h > 0) BrushHead->SetPaperRelativeScaleFactor(512.0f / static_cast<float>(h));
        Run(Host.ScaleBrushHandle);
    }
}

void TMainWindow::OnPaperDimAfterChange(bool doResetView) {
    // The screen cache takes the new paper's aspect before it renders again: a buffer of the old
    // aspect squeezes the paper into a band of it.
    FitScreenCache();
    if (CacheManager) CacheManager->UpdateAllCache();
    View.UpdateFitSceneScale();
    if (doResetView) View.ResetView(0);
    SetSimulationPausedByUser(false);
    if (FViewerFrozenForPaper) {
        Viewer.Melt();
        FViewerFrozenForPaper = false;
    }
}

void TMainWindow::ActionViewReset() {
    ResetIdle();
    View.ResetViewCycle();
}

void TMainWindow::ActionViewRotateLeft() {
    ResetIdle();
    FPendingCameraRoateAngle += FRotateAngleStep;
}

void TMainWindow::ActionViewRotateRight() {
    ResetIdle();
    FPendingCameraRoateAngle -= FRotateAngleStep;
}

} // namespace lw

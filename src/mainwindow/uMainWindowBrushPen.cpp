// The main window's side of the brush-pen sensor: the manager and its footprint ring, the library's
// start-up and end, its app messages, and what the frame loop and the pointer read of it.
#include <algorithm>

#include "uAppMessages.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushPen.h"
#include "uBrushPenEllipse.h"
#include "uBrushVisuals.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uDeviceStatus.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uSCursor.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uTranslate.h"

namespace lw {

void TMainWindow::CreateBrushPen() {
    if (BrushPen) return;
    BrushPen = std::make_unique<TBrushPenManager>();
    BrushPenEllipse = std::make_unique<TBrushPenEllipse>(*BrushPen);
    TBrushPenManager& m = *BrushPen;
    // The log goes to the debug console until the window's own brush-pen log takes it.
    m.OnLog = [](const std::string& msg, bool, uint8_t colour) {
        if (Console) Console->Display(msg, colour);
    };
    m.DebugConsole = [](const std::string& msg, uint8_t colour) {
        if (Console) Console->Display(msg, colour);
    };
    m.DebugMode = [this] { return Host.DebugMode && Host.DebugMode(); };
    m.MasterWetnessEasyLevel = [] {
        if (!BrushHead) return 0.0f;
        const TMasterWetness& w = BrushHead->BrushLoading->MasterWetness();
        return static_cast<float>(w.GetEasyLevelFromWetness(w.GetWetness()));
    };
    m.OnResetManipulation = [this] {
        if (CursorManager) CursorManager->SingleTouchPanning = false;
    };
    m.OnResetOrientationTurn = [this] {
        if (Scene.DCBrushPenOrientation) Scene.DCBrushPenOrientation->SetTurnAngle(0.0f);
    };
    m.OnSceneEllipse = [this](float x, float y, float l, float s, float angle, float scale) {
        BrushPenEllipse->Update(x, y, l, s, angle, scale);
    };
    TBrushPenEllipseHost& e = BrushPenEllipse->Host;
    // The main scene cursor goes to the contact; its point is where the view's ray meets the table.
    e.CursorPoint = [this](int x, int y) {
        SceneCursor.Update(x, y);
        SceneCursor.FIn3DSpace = View.GetScenePosFromCursorPos(x, y);
        return SceneCursor.FIn3DSpace;
    };
    e.ScreenLengthToSceneLength = [this](float len) { return View.ScreenLengthToSceneLength(len); };
    e.LoadingColor = [] { return BrushHead ? BrushHead->BrushLoading->GetColorAt(0.0f) : TVector4f(1.0f); };
    e.CameraSceneScale = [this] { return Scene.GLCameraUser ? Scene.GLCameraUser->SceneScale : 1.0f; };
    e.TargetNodes = []() -> TEllipseNodes* {
        return BrushHead ? BrushHead->MainTuft().Surface->EllipseNodes() : nullptr;
    };
}

void TMainWindow::BindBrushPenReaders() {
    TBrushPenManager* m = BrushPen.get();
    if (Pointer) Pointer->Host.BrushPenStroking = [m] { return m->Enabled() && m->IsStroking(); };
    if (Stroke) Stroke->Host.BrushPenDirectEllipse = [m] { return m->Enabled() && m->DirectEllipseMode; };
    // The brush's skin also shows while the device wants it (the first frames of its strokes).
    if (TSimDeposition* d = FSim.Deposition()) {
        d->Host.MainMeshInUse = [prev = std::move(d->Host.MainMeshInUse), m, this] {
            if (prev && prev()) return true;
            return m->Enabled() && m->ShouldRenderMainMesh() && FSettings &&
                   FSettings->Bool(TSettingsCtl::CheckBox_Tuft_Mesh);
        };
    }
    // The device's stroking countdown ticks before every render of the tuft meshes.
    if (BrushVisuals && BrushVisuals->DGLBeforeTuftMeshes) {
        TGLDirectOpenGL& before = *BrushVisuals->DGLBeforeTuftMeshes;
        before.OnRender = [prev = std::move(before.OnRender), m](const TGLRenderInfo& ri) {
            if (prev) prev(ri);
            m->TickIsStroking();
        };
    }
}

bool TMainWindow::StartBrushPen() {
    if (!BrushPen || BrushPen->Libloaded()) return BrushPen && BrushPen->Libloaded();
    TBrushPenManager& m = *BrushPen;
    const bool debug = Host.DebugMode && Host.DebugMode();
    m.LoggingEnabled = m.LoggingEnabled || debug ||
                       (FSettings && FSettings->Bool(TSettingsCtl::CheckBox_BrushPenLoggingEnabled));
    const std::string device = _("Brush-pen sensor");
    if (!m.LoadLib()) {
        if (FSettings && FSettings->Bool(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled))
            FSettings->SetBool(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled, false);
        TDeviceStatus::Report(device, false,
                              m.BrushPenDLLPresent ? _("library failed to load") : _("library not found"));
        return false;
    }
    FBrushPenToken = TAppMessages::Register(
        [this](uint32_t msg, uintptr_t w, intptr_t l) { OnBrushPenAppMessage(msg, w, l); });
    m.Init(FBrushPenToken, TBrushPenManager::kWM_APP);
    // The ring's points under their hidden group, before the HUD and the paint-layer node, which stay
    // last of the tree.
    TGLDummyCube& root = Scene.Root;
    int tail = root.ChildCount();
    for (int i = 0; i < root.ChildCount(); ++i)
        if (&root.Child(i) == Scene.DCHUD || &root.Child(i) == Scene.DGLPaintLayer) tail = std::min(tail, i);
    const int before = root.ChildCount();
    BrushPenEllipse->PlaceInScene(root);
    for (int k = tail; k < before; ++k)
        root.AdoptChild(root.RemoveChild(&root.Child(tail)));
    // The switch as stored: enabled starts the sensor, off stops it.
    m.SetEnabled(FSettings && FSettings->Bool(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled));
    if (m.Enabled())
        m.Start();
    else
        m.Stop();
    TDeviceStatus::Report(device, true,
                          m.DLLVersionString.empty() ? m.LibPath().string()
                                                     : m.LibPath().string() + " " + m.DLLVersionString);
    return true;
}

void TMainWindow::StopBrushPen() {
    if (!BrushPen) return;
    if (FBrushPenToken) TAppMessages::Unregister(FBrushPenToken);
    FBrushPenToken = 0;
    BrushPen->OnLog = nullptr;
    if (BrushPen->Libloaded()) BrushPen->Stop();
    BrushPen->UnloadLib();
}

void TMainWindow::OnBrushPenAppMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    if (Msg != TBrushPenManager::kWM_APP || !BrushPen) return;
    if (!SimulationPausedByUser() && BrushPen->Enabled())
        BrushPen->OnWacomBrushPenMessage(Msg, WParam, LParam);
}

void TMainWindow::BrushPenInputStage(bool& brushMoved) {
    if (!BrushPen || !BrushPen->Enabled() || !BrushPen->DirectEllipseMode) return;
    if (BrushPen->IsStroking()) {
        if (BrushHead) BrushHead->BoundingRect.UpdateSceneRects(BrushPenEllipse->GetFloatBoundingRect());
    } else {
        brushMoved = false;
    }
}

} // namespace lw

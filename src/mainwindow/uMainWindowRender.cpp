// The main window's part of the canvas render: the brush visuals over the paper bound to the
// module's brush, its shaders and display values, the view caches' scene toggles, the dot cursor,
// and the GPU-memory refresh that ends every frame.
#include <algorithm>

#include "uBrushHead.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uViewCache.h"
#include "uVisShaders.h"

namespace lw {

void TMainWindow::BindRender() {
    if (BrushVisuals) return;
    BrushVisuals = std::make_unique<TBrushVisuals>(Scene.Root, Scene.GLPaper, Scene.DCHUD);
    TBrushVisuals& b = *BrushVisuals;
    b.SetBrush(BrushHead, BrushHead ? &FSim.TuftMesh() : nullptr, BrushHead ? &FSim.TuftLinkMesh() : nullptr);
    b.SetTuftShaders(FSim.FindShader("ShTuftVis"), FSim.FindShader("ShTuftSimple"), FSim.FindShader("ShTuftShadow"));
    if (BrushHead) b.OnBrushDimChange();

    // The shadow lies on the table's top; the flying drops cast theirs with the brush's.
    TGLShadowPlane& shadow = *b.GLShadowPlane;
    shadow.Width = Scene.GLTable->Width;
    shadow.Height = Scene.GLTable->Height;
    shadow.Position = Scene.GLTable->Position + glm::vec3(0.0f, 0.01f, 0.0f);
    ShadowInkDrops.OnRender = [this](const TGLRenderInfo& ri) {
        if (TSimParticles* p = FSim.Particles()) p->RenderDrops(ri);
    };
    shadow.Casters.push_back(&ShadowInkDrops);
    VisDisplayHost.ShadowPlaneColor = [this] {
        return BrushVisuals ? TVector4f(BrushVisuals->GLShadowPlane->ShadowColor) : TVector4f(0.0f, 0.0f, 0.0f, 0.3f);
    };
    if (TSimParticles* p = FSim.Particles()) {
        p->Host.ShadowRendering = [this] { return BrushVisuals && BrushVisuals->ShadowRendering; };
        p->Host.ShadowColor = [this] {
            return BrushVisuals ? BrushVisuals->GLShadowPlane->ShadowColor : glm::vec4(0.0f, 0.0f, 0.0f, 0.3f);
        };
    }

    TBrushVisualsHost& h = b.Host;
    h.FootprintScissoring = [this] { return FSim.FootprintScissoringEnabled(); };
    h.MouseClientPos = [this] { return Host.MouseClientPos ? Host.MouseClientPos() : TVector2f(0.0f); };
    h.SprayerMode = [] { return BrushHead && BrushHead->IsInSprayerMode(); };
    h.CursorDrivesBrush = [this] { return !Host.IsCursorDrivingBrush || Host.IsCursorDrivingBrush(); };
    h.AppExiting = [] { return AppQuitting; };
    h.PixelsPerInch = [this] { return FDPI; };
    h.UpdateGPUMemoryUsage = [this] {
        if (FComposition) FComposition->UpdateGPUMemoryUsage();
    };
    h.ConsoleLine = [](const std::string& line) {
        if (Console) Console->Display(line);
    };
    h.OutlineWidth = [this] {
        return FSettings ? FSettings->Int(TSettingsCtl::FrameSlider_Brush_Outline_Width) : 4;
    };

    // What the tuft and handle shaders read of the window.
    VisDisplayHost.BrushOutline = [this] {
        return BrushVisuals && BrushVisuals->BrushVisualShader() == bsOutlined;
    };
    VisDisplayHost.BrushOpacity = [this] { return BrushVisuals ? BrushVisuals->GetGLBrushOpacity() : 1.0f; };
    VisDisplayHost.WetnessIndicatorAlpha = [this] {
        return BrushVisuals ? BrushVisuals->WetnessIndicatorAlpha : 1.0f;
    };
    VisDisplayHost.MediumHandle = [this] {
        return BrushVisuals && BrushVisuals->CurrentBrushHandleModel() == BrushVisuals->DCHandleMedium;
    };
    VisDisplayHost.FerruleTopVisible = [this] { return BrushVisuals && BrushVisuals->FerruleTopRendering(); };

    // The view caches show or hide the reference image and the overlay around their renders.
    TViewCacheServices& s = ViewCacheServices;
    s.BigRefPlane = b.GLPlane_BigRef;
    s.BigRefProxy = b.GLProxyBigRef;
    s.OverlayProxy = b.GLProxyOverlay;
    s.ToggleBigRef = [this](bool v) { BrushVisuals->ToggleBigRef(v); };
    s.ToggleBigRefForScreenCache = [this](bool v) { BrushVisuals->ToggleBigRefForScreenCache(v); };
    s.ToggleGLProxyOverlay = [this](bool v) { BrushVisuals->ToggleGLProxyOverlay(v); };

    if (Pointer)
        Pointer->Host.PlaceDotCursor = [this](float x, float y) { BrushVisuals->PlaceDotCursor(x, y); };
}

void TMainWindow::UnbindRender() {
    if (!BrushVisuals) return;
    TViewCacheServices& s = ViewCacheServices;
    if (s.BigRefPlane == BrushVisuals->GLPlane_BigRef) {
        s.BigRefPlane = nullptr;
        s.BigRefProxy = nullptr;
        s.OverlayProxy = nullptr;
        s.ToggleBigRef = nullptr;
        s.ToggleBigRefForScreenCache = nullptr;
        s.ToggleGLProxyOverlay = nullptr;
    }
    VisDisplayHost.BrushOutline = nullptr;
    VisDisplayHost.BrushOpacity = nullptr;
    VisDisplayHost.WetnessIndicatorAlpha = nullptr;
    VisDisplayHost.MediumHandle = nullptr;
    VisDisplayHost.FerruleTopVisible = nullptr;
    VisDisplayHost.ShadowPlaneColor = nullptr;
    if (TSimParticles* p = FSim.Particles()) {
        p->Host.ShadowRendering = nullptr;
        p->Host.ShadowColor = nullptr;
    }
    if (Pointer) Pointer->Host.PlaceDotCursor = nullptr;
}

void TMainWindow::SetShadowVisible(bool on) {
    // The stencil keeps the shadow to one layer on the table; the picture is drawn afresh with it.
    Viewer.SetStencilBuffer(on);
    if (BrushVisuals) BrushVisuals->GLShadowPlane->Visible = on;
    ResetIdle();
}

} // namespace lw

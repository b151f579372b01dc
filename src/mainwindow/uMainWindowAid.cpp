// The geometric drawing aid on the main window: its target sprite and drawing node in the HUD, the
// switch, and the pointer, key-poll and Esc entries that feed it.
#include <cmath>

#include <epoxy/gl.h>

#include "uConsole.h"
#include "uEyeDropper.h"
#include "uPaintSim.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"

namespace lw {

namespace {
constexpr float kTargetSize = 40.0f; // the target sprite's side at 96 DPI
// Calls the host entry f if it is set and falls back to def otherwise. The result type is deduced
// from def alone, so the fallback must have the type the caller wants back.
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
} // namespace

// The HUD nodes are built once, guarded by DCTargetHint, and only when Scene.DCHUD exists. The
// hooks below are assigned again on each call, but only on objects that already exist, so Pointer,
// Stroke and KeyPoller must be created first.
void TMainWindow::BindAid() {
    if (!DCTargetHint && Scene.DCHUD) {
        DCTargetHint = &Scene.DCHUD->AddChild<TGLDummyCube>("DCTargetHint");
        DCTargetHint->Visible = false;
        DGLRotateCircleHint = &DCTargetHint->AddChild<TGLDirectOpenGL>("DGLRotateCircleHint");
        DGLRotateCircleHint->OnRender = [this](const TGLRenderInfo& ri) { DGLRotateCircleHintRender(ri); };
        HUDTarget = &DCTargetHint->AddChild<TGLHUDSprite>("HUDTarget", kTargetSize, kTargetSize);
        if (HUD) {
            // An empty picture reserves the name so that the sprite's material has an entry to
            // refer to. An icon already stored under it is kept.
            if (!HUD->MLIcons.Find("HUDTarget")) HUD->SetIconImage("HUDTarget", {});
            HUDTarget->Material = {&HUD->MLIcons, "HUDTarget"};
        }
        GeometricAid.Init(HUDTarget);
        const TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
        GeometricAid.Resize(static_cast<float>(v.Width), static_cast<float>(v.Height));
    }
    if (Pointer) {
        TPointerDispatchHost& p = Pointer->Host;
        p.AidPointerMove = [this](const TPointerShift& shift, int x, int y, glm::vec2& projected) {
            // The aid gets the move before the switch is tested, so it hears of the pointer even
            // while off. Returning false then leaves projected untouched.
            GeometricAid.PointerMove(shift.Shift, shift.Ctrl, static_cast<float>(x), static_cast<float>(y));
            if (!GeometricAid.Enabled) return false;
            projected = glm::vec2(GeometricAid.Projected());
            return true;
        };
        p.AidAngleKeyHeld = [this] { return CursorManager && CursorManager->AidAdjustAnglelPressed; };
        p.RotateAid = [this](float delta) {
            GeometricAid.Rotate(delta);
            RenderNow();
        };
    }
    if (Stroke) {
        TPointerToStrokeHost& s = Stroke->Host;
        s.GeometricAidPointerDown = [this](int x, int y) {
            GeometricAid.PointerDown(static_cast<float>(x), static_cast<float>(y));
        };
        s.GeometricAidPointerUp = [this] {
            GeometricAid.PointerUp();
            // A press of the angle key's drag that hardly moved levels the ruler.
            if (CursorManager && CursorManager->AidAdjustAnglelPressed && Pointer && Pointer->LeftDown &&
                Pointer->AidRotateTravel < static_cast<int>(std::lround(FDPIScale * 5.0f))) {
                if (Console) Console->Display("Aid Rotate Reset");
                GeometricAid.ResetAngle();
                // The travel is put far above the limit so that another release does not count as
                // a short press again. The limit scales with DPI: at FDPIScale 1.5, 7.5 rounds to
                // 8, so a travel of 7 resets the angle and 8 does not.
                Pointer->AidRotateTravel = 10000;
            }
        };
    }
    if (KeyPoller) KeyPoller->Host.AidEnabled = [this] { return GeometricAid.Enabled; };
    Panels.AidEnabled = [this] { return GeometricAid.Enabled; };
    // The App Menu's binding replaces this with its button's release (which comes back here).
    if (!Panels.ReleaseAid) Panels.ReleaseAid = [this] { SetGeometricAid(false); };
}

// The hooks hold the window's this pointer, so they must be cleared while the window is alive and
// before anything can call them afterwards. ReleaseAid is dropped even when another binding has
// replaced the one set in BindAid.
void TMainWindow::UnbindAid() {
    if (Pointer) {
        Pointer->Host.AidPointerMove = nullptr;
        Pointer->Host.AidAngleKeyHeld = nullptr;
        Pointer->Host.RotateAid = nullptr;
    }
    if (Stroke) {
        Stroke->Host.GeometricAidPointerDown = nullptr;
        Stroke->Host.GeometricAidPointerUp = nullptr;
    }
    if (KeyPoller) KeyPoller->Host.AidEnabled = nullptr;
    Panels.AidEnabled = nullptr;
    Panels.ReleaseAid = nullptr;
    if (DGLRotateCircleHint) DGLRotateCircleHint->OnRender = nullptr;
}

// The switch behind both the App Menu's release and the window's own calls. Turning the aid off
// also sends it a pointer-up, so a press still held does not stay open in it.
void TMainWindow::SetGeometricAid(bool enabled) {
    GeometricAid.Enabled = enabled;
    if (!enabled) GeometricAid.PointerUp();
    if (DCTargetHint) DCTargetHint->Visible = enabled;
    if (HUDTarget) {
        // The size is computed from the 96 DPI constant each time rather than from the current
        // width, so repeated switching does not compound the scale: at 1.5 the side is 60.
        const float s = HUD ? HUD->DPIScale() : 1.0f;
        HUDTarget->Width = HUDTarget->Height = kTargetSize * s;
    }
    ResetIdle();
    RenderNow();
}

void TMainWindow::DGLRotateCircleHintRender(const TGLRenderInfo& ri) {
    if (!GeometricAid.Enabled) return;
    if (!Ask(Host.FormInFocus, false) || (EyeDropper && EyeDropper->Enabled())) {
        // Only the sprite needs hiding here, because returning before GeometricAid.Render already
        // leaves out the rest of the drawing.
        if (HUDTarget) HUDTarget->Visible = false;
        return;
    }
    // Without a cursor manager the keys keep their default values.
    TAidKeys keys;
    if (CursorManager) {
        keys.Pan = CursorManager->PanKeyPressed;
        keys.Shift = CursorManager->ShiftPressed;
        keys.AngleAdjust = CursorManager->AidAdjustAnglelPressed;
        keys.Radial = CursorManager->AidRadialPressed;
    }
    const TVector2f m = Ask(Host.MouseClientPos, TVector2f(0.0f));
    // The depth test is turned off so that scene depth cannot hide the aid, and turned back on
    // only if it was on before, so the nodes drawn next find the state they expect.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    GeometricAid.Render(ri, glm::vec2(m.x, m.y), keys);
    if (depth) glEnable(GL_DEPTH_TEST);
}

} // namespace lw

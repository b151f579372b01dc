// The main window's side of the eyedropper.
#include "uEyeDropperControl.h"
#include "uMainWindowHookQuery.h"

#include <cmath>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uExtraImage.h"
#include "uEyeDropper.h"
#include "uGLUtils.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uResources.h"
#include "uSCursor.h"
#include "uSettingsModel.h"
#include "uSimMisc.h"
#include "uVisShaders.h"

namespace lw {

namespace {

// Calls a host entry, or gives def while it is unbound. The entry is tested at each call, so one
// bound after construction takes effect at once.
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}

// The ring's proportions (scaled by 2 / scene scale: the outer rim is 1 / scale scene units, about
// 45 screen pixels from the centre at any zoom).
constexpr float kOuterRadius = 0.5f, kInnerRadius = 0.4f, kRimInner = 0.38f;
// Just above the paper and the overlay, under the brush.
constexpr float kRingHeight = 0.006f;

} // namespace

// Builds the ring and its materials first, then binds the callbacks, and hands the objects to the
// simulation's eyedropper last, when they are complete.
TEyeDropperControl::TEyeDropperControl(TMainWindow& window)
    : W(window), FHint(std::make_unique<TEyeDropperHint>()), FAltPresser(std::make_unique<TDoublePresser>(1500)) {
    TGLDummyCube& root = W.Scene.Root;
    // Everything from the HUD group on stays last of the tree.
    std::vector<std::unique_ptr<TGLBaseSceneObject>> after;
    std::vector<TGLBaseSceneObject*> tail;
    bool seen = W.Scene.DCHUD == nullptr;
    // Nodes are only collected here and removed in a second loop, because removing them now would
    // shift the indices still to come. With children A, DCHUD, B the tail is DCHUD, B, and the
    // tree ends as A, DCDropper, DCHUD, B.
    for (int i = 0; i < root.ChildCount(); ++i) {
        TGLBaseSceneObject* c = &root.Child(i);
        if (c == W.Scene.DCHUD) seen = true;
        if (seen) tail.push_back(c);
    }
    for (TGLBaseSceneObject* c : tail)
        after.push_back(root.RemoveChild(c));

    DCDropper = &root.AddChild<TGLDummyCube>("DCDropper");
    DCDropper->Position.y = kRingHeight;
    GLDropperOutterRing = &DCDropper->AddChild<TGLDisk>("GLDropperOutterRing");
    LayPlaneOnPaper(*GLDropperOutterRing, 0.0f);
    GLDropperOutterRing->InnerRadius = kInnerRadius;
    GLDropperOutterRing->OuterRadius = kOuterRadius;
    GLDropperOutterRing->Slices = 64;
    GLDropperInnerRing = &GLDropperOutterRing->AddChild<TGLDisk>("GLDropperInnerRing");
    GLDropperInnerRing->InnerRadius = kRimInner;
    GLDropperInnerRing->OuterRadius = kInnerRadius;
    GLDropperInnerRing->Slices = 64;
    // The half-way mark: the outer ring's sector once more, turned half round.
    DGL_DropperOutterRing = &GLDropperOutterRing->AddChild<TGLDirectOpenGL>("DGL_DropperOutterRing");
    DGL_DropperOutterRing->Visible = false;
    // Draws the outer ring's own disk again with its current shape and material. The roll goes
    // back to 0 afterwards, otherwise the ring itself would be drawn turned the next time.
    DGL_DropperOutterRing->OnRender = [this](const TGLRenderInfo& ri) {
        GLDropperOutterRing->SetRollAngle(180.0f);
        GLDropperOutterRing->RenderDisk(ri);
        GLDropperOutterRing->SetRollAngle(0.0f);
    };
    // Ownership goes back to the root in the collected order, so the moved nodes keep their order
    // among themselves.
    for (auto& c : after)
        root.AdoptChild(std::move(c));

    // The sample material: the simulation's sample display, over a sample texture that starts white.
    TGLMaterialLibrary& lib = W.BrushVisuals->MLMisc;
    // An existing entry is reused, so the library does not get a second material of this name.
    SampleMaterial = lib.Find("EyeDropperSample");
    if (!SampleMaterial) SampleMaterial = &lib.Add("EyeDropperSample");
    FillTextureImage(&SampleMaterial->Texture, 0xFFFFFFFFu, 128, 128); // opaque white
    if (SampleMaterial->Texture.Width() != 128) SampleMaterial->Texture.SetBlankSize(128, 128);
    SampleMaterial->TextureEnabled = true;
    SampleMaterial->Blending = bmTransparency;
    SampleMaterial->Shader = W.Sim().FindShader("ShEyedropperSample");
    GLDropperOutterRing->Material = {&lib, "EyeDropperSample"};
    // The inner rim: a dark line that keeps the ring readable on light and dark paint.
    FRimShader.SetVertexProgram(std::string(GetResource("Standard.vp")));
    FRimShader.SetFragmentProgram(std::string(GetResource("FlatColor.fp")));
    FRimShader.VertexName = "Standard.vp";
    FRimShader.FragmentName = "FlatColor.fp";
    FRimShader.Enabled = true;
    TGLLibMaterial& rim = FMLRim.Add("EyeDropperRim");
    rim.Shader = &FRimShader;
    rim.Blending = bmTransparency;
    rim.TextureEnabled = false;
    rim.FrontDiffuse = glm::vec4(0.15f, 0.15f, 0.15f, 0.8f);
    GLDropperInnerRing->Material = {&FMLRim, "EyeDropperRim"};

    // The brush hint shows the loading indicator alone while the eyedropper is on.
    if (W.HUD) {
        TMainHUD* hud = W.HUD.get();
        FHint->OnDisplayChange = [hud](bool shown) { hud->BrushHint.SetShowForEyeDropper(shown); };
    }
    TGLLibMaterial* mat = SampleMaterial;
    // Gives null while the material's texture is disabled, so the display must accept having no
    // sample.
    VisDisplayHost.EyeDropperSample = [mat] { return mat->TextureEnabled ? &mat->Texture : nullptr; };
    TModPaintSim& sim = W.Sim();
    sim.Host.OnEyeDropperEnabledChange = [this](bool enabled) { OnEnabledChange(enabled); };
    // Host is read when the simulation asks, not now, so the panel may bind its entries later.
    // Unbound, the answer is true: over the window, not over a panel, no panel focus.
    sim.Host.PointerOverCanvas = [this] {
        return Ask(Host.MouseOverMainWindow, true) && !Ask(Host.MouseOverPanels, false) &&
               !Ask(Host.PanelsHaveFocus, false);
    };
    // The window's parts that ask for the eyedropper's state or hand it their moves.
    auto enabled = [] { return EyeDropper && EyeDropper->Enabled(); };
    if (W.Stroke) {
        W.Stroke->Host.EyeDropperEnabled = enabled;
        W.Stroke->Host.EyeDropperPointerUp = [this] { PointerUp(); };
    }
    if (W.BrushPose) W.BrushPose->Host.EyeDropperEnabled = enabled;
    if (W.KeyPoller) {
        W.KeyPoller->Host.EyeDropperEnabled = enabled;
        W.KeyPoller->Host.AltEyeDropper = [this] { AltStep(); };
    }
    if (W.CursorManager) {
        W.CursorManager->Host.EyeDropperEnabled = enabled;
        W.CursorManager->Host.EyeDropperOnMouseMove = [this] { OnMouseMove(); };
    }
    if (W.Pointer) {
        W.Pointer->Host.EyeDropperEnabled = enabled;
        W.Pointer->Host.EyeDropperOnMouseMove = [this] { OnMouseMove(); };
    }
    W.Overlay.Hooks.EyeDropperPick = [this](double dt) { Pick(dt); };
    if (EyeDropper) {
        EyeDropper->SetSceneObjects(GLDropperOutterRing, GLDropperInnerRing, DGL_DropperOutterRing, SampleMaterial,
                                    FHint.get());
        // A pick between two Alt presses clears the first one, so the next Alt starts another
        // sampling instead of opening the quick picker.
        EyeDropper->OnColorPicked = [this](TEyeDropper*) { FAltPresser->SetJustPressed(false); };
    }
}

// Takes back the pointers and callbacks given to the eyedropper, the window's parts and the
// simulation, since they refer to this object or its members and would dangle there.
TEyeDropperControl::~TEyeDropperControl() {
    if (EyeDropper) {
        EyeDropper->SetSceneObjects(nullptr, nullptr, nullptr, nullptr, nullptr);
        EyeDropper->OnColorPicked = nullptr;
    }
    VisDisplayHost.EyeDropperSample = nullptr;
    if (W.Stroke) W.Stroke->Host.EyeDropperEnabled = nullptr, W.Stroke->Host.EyeDropperPointerUp = nullptr;
    if (W.BrushPose) W.BrushPose->Host.EyeDropperEnabled = nullptr;
    if (W.KeyPoller) W.KeyPoller->Host.EyeDropperEnabled = nullptr, W.KeyPoller->Host.AltEyeDropper = nullptr;
    if (W.CursorManager)
        W.CursorManager->Host.EyeDropperEnabled = nullptr, W.CursorManager->Host.EyeDropperOnMouseMove = nullptr;
    if (W.Pointer) W.Pointer->Host.EyeDropperEnabled = nullptr, W.Pointer->Host.EyeDropperOnMouseMove = nullptr;
    W.Overlay.Hooks.EyeDropperPick = nullptr;
    TModPaintSim& sim = W.Sim();
    sim.Host.OnEyeDropperEnabledChange = nullptr;
    sim.Host.PointerOverCanvas = nullptr;
}

bool TEyeDropperControl::Bool(TColorsCtl row) const {
    return W.Sim().Settings.Bool(row);
}

bool TEyeDropperControl::PaperPoint(float x, float y, TVector2f& p) const {
    if (!W.Pointer) return false;
    const glm::vec3 q = W.Pointer->GetBrushPosFromCursorPos(int(std::lround(x)), int(std::lround(y)));
    if (q.x == -10.0f && q.y == 0.0f && q.z == 0.0f) return false; // the ray missed the table
    p = TVector2f(q.x, q.z);
    const TVector2f paper = W.Sim().GLPaperSize();
    // The paper is centred on the origin, so half its size is the limit on each side, edges
    // included. On a 2 x 1 paper (0.9, 0.4) is inside and (0.9, 0.6) is not. p is already written
    // in both cases.
    return std::abs(p.x) <= paper.x / 2 && std::abs(p.y) <= paper.y / 2;
}

// Has no paper test, unlike the sampling, so the ring also follows the cursor beyond the paper's
// edge. The scene scale goes along because the ring's size depends on the zoom.
void TEyeDropperControl::RingToCursor() {
    if (!EyeDropper || !W.Pointer) return;
    const glm::vec3 q = W.Pointer->GetBrushPosFromCursorPos(SceneCursor.GetX(), SceneCursor.GetY());
    EyeDropper->UpdatePosition(TVector2f(q.x, q.z), W.View.SceneScale());
}

void TEyeDropperControl::OnMouseMove() {
    if (!EyeDropper || !EyeDropper->Enabled()) return;
    RingToCursor();
    // The ring has already moved by now; only the sample is held while a half-way stroke mixes it.
    if (EyeDropper->SampleHalfWay() && EyeDropper->StrokeDown()) return;
    TVector2f p;
    // Off the paper the sample would read the textures' edge texels: the last colour stays.
    if (!PaperPoint(float(SceneCursor.GetX()), float(SceneCursor.GetY()), p)) return;
    const TEyeDropperInclude inc = EyeDropper->EyeDropperInclude();
    const bool shift = W.CursorManager && W.CursorManager->ShiftPressed;
    // Shift reverses the reference setting while it is held: on with Shift gives off, off with
    // Shift gives on.
    const bool reference = inc.Reference != shift;
    // A null texture leaves that layer out of the sample; the same holds for the underlay below.
    TGLTexture* over = reference && Overlay ? Overlay->GetSampledTexture() : nullptr;
    TGLTexture* under = inc.Background && Underlay ? Underlay->GetSampledTexture() : nullptr;
    const bool multiply = Overlay && Overlay->BlendMultiply();
    // The overlay and the underlay lie over the whole paper.
    const TVector2f paper = W.Sim().GLPaperSize();
    EyeDropper->SampleColor(Paper, inc.PaintLayers, over, under, multiply, p, paper, paper, paper,
                            SampleMaterial ? &SampleMaterial->Texture : nullptr);
}

void TEyeDropperControl::MousePress() {
    if (!EyeDropper || !EyeDropper->Enabled() || Ask(W.Host.PenInProximity, false)) return;
    SceneCursor.SetPressure(SceneCursor.FLeftMouseButtonDown ? 1.0f : 0.0f);
}

void TEyeDropperControl::Pick(double deltaTime) {
    if (!EyeDropper || !EyeDropper->Enabled()) {
        // Forgets the press, so that one still held when the eyedropper comes back counts as new
        // and samples afresh.
        FPressing = false;
        return;
    }
    if (!Ask(Host.MouseOverMainWindow, true) || Ask(Host.MouseOverPanels, false) || Ask(Host.PanelsHaveFocus, false))
        return;
    const bool pressed = SceneCursor.FPressure > 0;
    // Only the change from no pressure to pressure samples here, and it must come before
    // PickColor, which works with that sample.
    if (pressed && !FPressing) OnMouseMove();
    FPressing = pressed;
    // Called with zero pressure too, so the eyedropper also sees the frames in which nothing is
    // pressed.
    EyeDropper->PickColor(SceneCursor.FPressure, deltaTime, W.Sim().Settings.Float(TColorsCtl::FrameSlider_MasterAlpha));
}

void TEyeDropperControl::PointerUp() {
    if (!EyeDropper) return;
    // A press with the eyedropper opens no stroke, so no stroke end clears its stroke flag: the
    // release does, and the ring takes its shape before the stroke again.
    if (EyeDropper->StrokeDown() && !(BrushHead && BrushHead->IsStroking())) EyeDropper->SetStrokeDown(false);
    if (!EyeDropper->Enabled() || !Bool(TColorsCtl::SpdBtn_EyeDropper_To_PanSet) || !BrushHead) return;
    const TVector4f c = BrushHead->BrushLoading->LastDabColor();
    if (Host.AddPanSetItem) Host.AddPanSetItem(c);
    if (Host.AssignColorToUI) Host.AssignColorToUI(c);
}

void TEyeDropperControl::OnEnabledChange(bool enabled) {
    if (enabled) RingToCursor();
    if (W.HUD) W.HUD->Fader.SetForceHidden(enabled);
}

// Works on the change of alt against FAltActive: the press edge saves and switches the colour
// source, the release edge restores it, and the steps between only keep the enabled state and the
// half-way mode up to date.
void TEyeDropperControl::AltStep() {
    if (!EyeDropper || !W.CursorManager) return;
    TCursorManager& c = *W.CursorManager;
    const bool option = Bool(TColorsCtl::EyeDropperToggleSwitch);
    bool alt = c.ReadyToAcceptSingleAlt && c.AltPressed && option;
    // Another key pressed with Alt makes it a shortcut, and over a panel Alt is not for the
    // canvas; either one also ends a sampling in progress.
    if (c.AltKeyCombinationPressed || Ask(Host.MouseOverPanels, false)) alt = false;
    const bool stroking = BrushHead && BrushHead->IsStroking();
    const bool popped = Ask(Host.QuickPickerPoppedUp, false);
    const int source = Ask(Host.ColorSource, int(kSourceHex));
    // Alt is one way in, the panel's eyedropper page the other, so with source 1 the eyedropper
    // stays on after Alt is released. A stroke or an open quick picker overrules both.
    EyeDropper->SetEnabled(!stroking && !popped && option && (alt || source == kSourceEyeDropper));
    if (EyeDropper->Enabled())
        EyeDropper->SetSampleHalfWay(c.CtrlPressed || Bool(TColorsCtl::SpeedButton_EyeDropper_Sample_Halfway));
    if (alt && !FAltActive) {
        RingToCursor();
        // Asked before SetJustPressed below, otherwise this press would count as its own
        // predecessor.
        if (FAltPresser->JustPressed()) {
            // A second Alt within the window: the quick colour picker over the canvas.
            if (Host.PopUpQuickPicker && BrushHead)
                Host.PopUpQuickPicker(BrushHead->BrushLoading->DepositColor());
            // Undoes the enabling done earlier in this same step, since alt is still true here.
            EyeDropper->SetEnabled(false);
        } else {
            // Saved on a first press only. From source 0, Alt saves 0 and shows the wheel (2), and
            // the release restores 0; a quick second Alt leaves the saved 0 alone, so its release
            // sets 0 again.
            FSavedSource = source;
            const bool pans = Ask(Host.PansTabVisible, false) && Bool(TColorsCtl::SpdBtn_EyeDropper_To_PanSet);
            if (Host.SetColorSource) Host.SetColorSource(pans ? kSourcePans : kSourceWheel);
        }
        FAltPresser->SetJustPressed(true);
    } else if (!alt && FAltActive) {
        if (Host.SetColorSource) Host.SetColorSource(FSavedSource);
    }
    // Updated last, because both edge tests above compare with the previous step's value.
    FAltActive = alt;
}

void TEyeDropperControl::Deactivate() {
    if (EyeDropper) EyeDropper->SetEnabled(false);
}

std::vector<std::string> TEyeDropperControl::EmptyHooks() const {
    return EmptyMainWindowEntries(Host);
}

} // namespace lw

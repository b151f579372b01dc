// The main window's scene and the viewer buffer.
#include "uMainScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "uGLMaterial.h"
#include "uGLPassChanges.h"
#include "uGLShader.h"
#include "uResources.h"

namespace lw {

namespace {
constexpr float kPaperLongSide = 10.0f; // scene units, as the simulation's paper plane
}

// Root owns the nodes and the members only point at them. The order of the children matters:
// whatever is added before GLPaper must draw nothing, or PaperDrawsFirst turns the kept paper
// picture off.
TMainScene::TMainScene() {
    DCCameraFocus = &Root.AddChild<TGLDummyCube>("DCCameraFocus");
    GLCameraUser = &DCCameraFocus->AddChild<TGLCamera>("GLCameraUser");
    SetTopDownCamera(*GLCameraUser);

    // Twice the paper's side, 20 by 20 units, so rays that miss the paper's edge can still land on
    // it.
    GLTable = &Root.AddChild<TGLPlane>("GLTable", kPaperLongSide * 2, kPaperLongSide * 2);
    LayPlaneOnPaper(*GLTable, -0.01f);
    GLTable->Visible = false;

    GLPaper = &Root.AddChild<TGLPlane>("GLPaper", kPaperLongSide, kPaperLongSide);
    LayPlaneOnPaper(*GLPaper, 0.0f);
    GLPaper->Material = {&PaperVis.Library, "CacheComposite"};

    // Each node of the rig is the parent of the next, so a position or turn set on one carries
    // everything below it.
    DCShadowingObjects = &Root.AddChild<TGLDummyCube>("DCShadowingObjects");
    DCBrushPosAndViewAdjust = &DCShadowingObjects->AddChild<TGLDummyCube>("DCBrushPosAndViewAdjust");
    DCBrushPenOrientation = &DCBrushPosAndViewAdjust->AddChild<TGLDummyCube>("DCBrushPenOrientation");
    DCBrushRoll = &DCBrushPenOrientation->AddChild<TGLDummyCube>("DCBrushRoll");
    DCBrushPitch = &DCBrushRoll->AddChild<TGLDummyCube>("DCBrushPitch");
    DCBrushTurnAndBase = &DCBrushPitch->AddChild<TGLDummyCube>("DCBrushTurnAndBase");
    DCBrushTurnAndBase->Position = {0.0f, 0.75f, 0.0f};
    DCBrushScale = &DCBrushTurnAndBase->AddChild<TGLDummyCube>("DCBrushScale");
    DCShadowingObjects->Visible = false; // shown when a pose is applied

    DCSelection = &Root.AddChild<TGLDummyCube>("DCSelection");
    DCSelection->Visible = false;
    DCHUD = &Root.AddChild<TGLDummyCube>("DCHUD");
    DGLPaintLayer = &Root.AddChild<TGLDummyCube>("DGLPaintLayer");
    DGLPaintLayer->Visible = false;
}

// Read from the plane itself, so the value starts at 10 and follows later changes of the plane.
float TMainScene::PaperWidth() const {
    return GLPaper->Width;
}
float TMainScene::PaperHeight() const {
    return GLPaper->Height;
}

// A canvas of zero size becomes 1 by 1. The window calls this before each render, so an unchanged
// size returns at once.
void TSceneViewerBuffer::SetSize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == FViewer.Width() && h == FViewer.Height()) return;
    FViewer.SetFormat(tfRGBA);
    FViewer.SetSize(w, h);
}

// Tries the cheapest way first: the paper-space picture while the view moves, then the kept paper
// picture, then the whole scene. The first two return false before they draw anything, so the next
// way starts from an untouched viewer. Only completed renders are counted, and the window derives
// its frame rate from that count.
bool TSceneViewerBuffer::Render(TGLBaseSceneObject& root, TGLCamera& camera) {
    if (FFrozen || FViewer.Width() <= 0) return false;
    if (ViewMoving && KeepPaperPicture && PaperPlane && !Antialiasing() && RenderWithMovingPicture(root, camera)) {
        ++FRenderCount;
        return true;
    }
    if (KeepPaperPicture && PaperPlane && !Antialiasing() && RenderWithPaperPicture(root, camera)) {
        ++FRenderCount;
        return true;
    }
    // A plain render does not keep the paper picture up to date, so the next kept render must draw
    // it whole.
    FPaperChanges.Forget();
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    FViewer.Render(root);
    ++FRenderCount;
    return true;
}

bool TSceneViewerBuffer::PaperDrawsFirst(TGLBaseSceneObject& root) const {
    // The plane hangs straight under the root, and nothing before it draws: then the background and
    // the plane are the bottom of every render, and the rest of the scene goes over them.
    if (!root.Visible || PaperPlane->Parent() != &root) return false;
    // The first child that draws decides: if it comes before the plane, a paper picture laid down
    // first would be in the wrong order.
    for (int i = 0; i < root.ChildCount(); ++i) {
        TGLBaseSceneObject& c = root.Child(i);
        if (&c == PaperPlane) return true;
        if (!DrawsNothing(c)) return false;
    }
    return false;
}

// Describes the draw in pass, lets changes compare it with the last one recorded, and draws only
// what differs. The caller picks the target, its change record and the camera, and these must stay
// together: a record is only true for the target it was kept for.
TGLPlanePassChanges::TKind TSceneViewerBuffer::DrawPaperPicture(TGLMemoryViewer& target,
                                                                TGLPlanePassChanges& changes, TGLCamera& camera) {
    const int w = target.Width(), h = target.Height();
    TGLLibMaterial* mat = PaperPlane->Material.Resolve();
    TGLPlanePassChanges::TPass pass;
    pass.Root = PaperPlane;
    pass.PlaneAlone = true;
    pass.Material = mat;
    pass.Shader = mat ? mat->Shader : nullptr;
    pass.Info = camera.MakeRenderInfo(w, h);
    pass.Targets = {&target.Buffer()};
    // The picture includes the background around the plane, so a new colour has to count as a
    // change.
    PutKey(pass.Extra, BackgroundColor);
    changes.PlaneMap = PaperSource.PlaneMap;
    changes.Reach = PaperSource.Reach;
    int part[4] = {0, 0, 0, 0};
    const TGLPlanePassChanges::TKind kind = changes.Check(pass, part);
    if (kind != TGLPlanePassChanges::pcNone) {
        target.Camera = &camera;
        target.BackgroundColor = BackgroundColor;
        // The plane alone: what hangs under it draws with the rest of the scene.
        std::vector<bool> shown;
        for (int i = 0; i < PaperPlane->ChildCount(); ++i) {
            shown.push_back(PaperPlane->Child(i).Visible);
            PaperPlane->Child(i).Visible = false;
        }
        // Puts the children's visibility back also when the draw throws; it lives inside the try
        // block, so this happens before the handler runs.
        struct TShowAgain {
            TGLPlane& P;
            std::vector<bool>& Shown;
            ~TShowAgain() {
                for (int i = 0; i < P.ChildCount() && i < static_cast<int>(Shown.size()); ++i)
                    P.Child(i).Visible = Shown[static_cast<std::size_t>(i)];
            }
        };
        try {
            TShowAgain again{*PaperPlane, shown};
            if (kind == TGLPlanePassChanges::pcWhole)
                target.Render(*PaperPlane);
            else
                target.RenderPart(*PaperPlane, part[0], part[1], part[2], part[3]);
        } catch (...) {
            changes.Forget(); // a failed draw leaves no picture to trust
            throw;
        }
        // Recorded only after a draw that succeeded, so the next check compares with what the
        // target really holds.
        changes.Drawn(pass.Targets);
    }
    return kind;
}

bool TSceneViewerBuffer::RenderWithPaperPicture(TGLBaseSceneObject& root, TGLCamera& camera) {
    if (!PaperDrawsFirst(root)) return false;
    const int w = FViewer.Width(), h = FViewer.Height();
    FPaper.SetFormat(tfRGBA);
    // The same size as the viewer, so the copy below matches it texel for texel.
    FPaper.SetSize(w, h);
    const TGLPlanePassChanges::TKind kind = DrawPaperPicture(FPaper, FPaperChanges, camera);
    if (kind != TGLPlanePassChanges::pcNone)
        ++(kind == TGLPlanePassChanges::pcWhole ? FPaperFullDraws : FPaperPartDraws);
    // The picture, then the scene over it with the plane drawing nothing of its own.
    FViewer.CopyFromTexture(FPaper.Buffer());
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    // Clearing would wipe out the picture just copied in.
    FViewer.ClearBuffer = false;
    // Holds a copy of the plane's material and restores it together with the clearing, also when
    // the render throws. Left empty, the plane would show no paper in later renders.
    struct TPutBack {
        TGLMemoryViewer& V;
        TGLPlane& P;
        TGLMaterialRef M;
        ~TPutBack() {
            V.ClearBuffer = true;
            P.Material = std::move(M);
        }
    } putBack{FViewer, *PaperPlane, PaperPlane->Material};
    // The material is emptied instead of hiding the plane, so what hangs under the plane still
    // draws.
    PaperPlane->Material = {};
    FViewer.Render(root);
    return true;
}

// Keeps the paper in FFlat as its own camera sees it, then draws the scene with that picture on
// the plane. Moving the user's camera changes nothing in the first pass, so it is often skipped.
bool TSceneViewerBuffer::RenderWithMovingPicture(TGLBaseSceneObject& root, TGLCamera& camera) {
    TGLCamera* paperCamera = PaperCamera ? PaperCamera() : nullptr;
    const TDim2D d = PaperPictureSize ? PaperPictureSize() : TDim2D{0, 0};
    if (!paperCamera || d.Width <= 0 || d.Height <= 0 || !PaperDrawsFirst(root)) return false;
    // Built on first use. Enabled doubles as the mark that this is done, and it is set after the
    // programs have been loaded.
    if (!FMovingProgram.Enabled) {
        FMovingProgram.SetVertexProgram(std::string(GetResource("CacheComposite.vp")));
        FMovingProgram.SetFragmentProgram(std::string(GetResource("PaperPicture.fp")));
        FMovingProgram.VertexName = "CacheComposite.vp";
        FMovingProgram.FragmentName = "PaperPicture.fp";
        // FFlat's texture is looked up at each use, so the program follows the buffer when it is
        // resized.
        FMovingProgram.OnApply = [this](TGLSLShader& s) { s.SetTexture("uPicture", FFlat.Buffer()); };
        FMovingProgram.Enabled = true;
        TGLLibMaterial& m = FMovingLib.Add("PaperPicture");
        m.Shader = &FMovingProgram;
        m.TextureEnabled = false;
    }
    FFlat.SetFormat(tfRGBA);
    // A resized buffer holds no picture yet, so nothing may be left out of the next draw.
    if (FFlat.Width() != d.Width || FFlat.Height() != d.Height) {
        FFlat.SetSize(d.Width, d.Height);
        FFlatChanges.Forget();
    }
    // Must come before the material is swapped below: DrawPaperPicture draws with the plane's
    // current material, and with the swapped one FFlat would be drawn from itself.
    if (DrawPaperPicture(FFlat, FFlatChanges, *paperCamera) != TGLPlanePassChanges::pcNone) {
        // Zoomed out the picture is minified: its mipmaps keep it from shimmering.
        FFlat.Buffer().SetMinFilter(miLinearMipmapLinear);
        FFlat.Buffer().GenerateMipmaps();
    }
    // The resting view draws its paper picture whole again.
    FPaperChanges.Forget();
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    struct TPutBack {
        TGLPlane& P;
        TGLMaterialRef M;
        ~TPutBack() { P.Material = std::move(M); }
    } putBack{*PaperPlane, PaperPlane->Material};
    PaperPlane->Material = {&FMovingLib, "PaperPicture"};
    FViewer.Render(root);
    ++FMovingRenders;
    return true;
}

TPixels32 TSceneViewerBuffer::Snapshot() {
    TPixels32 p = FViewer.Buffer().ToPixels32();
    // Swaps row y with row Height - 1 - y to bring the top row first. With 5 rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays.
    for (int y = 0; y < p.Height / 2; ++y)
        std::swap_ranges(p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(p.Height - 1 - y) * p.Width);
    p.DrawMode = dmOpaque;
    return p;
}

// Reads the viewer directly, without the flip made by Snapshot: in a buffer 600 high, y 0 here is
// row 599 there.
glm::vec4 TSceneViewerBuffer::Pixel(int x, int y) {
    glm::vec4 c(0.0f);
    FViewer.ReadPixels(x, y, 1, 1, ttFloat, &c);
    return c;
}

} // namespace lw

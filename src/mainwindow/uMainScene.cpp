// The main window's scene and the viewer buffer.
#include "uMainScene.h"

#include <algorithm>

namespace lw {

namespace {
constexpr float kPaperLongSide = 10.0f; // scene units, as the simulation's paper plane
}

TMainScene::TMainScene() {
    DCCameraFocus = &Root.AddChild<TGLDummyCube>("DCCameraFocus");
    GLCameraUser = &DCCameraFocus->AddChild<TGLCamera>("GLCameraUser");
    SetTopDownCamera(*GLCameraUser);

    GLTable = &Root.AddChild<TGLPlane>("GLTable", kPaperLongSide * 2, kPaperLongSide * 2);
    LayPlaneOnPaper(*GLTable, -0.01f);
    GLTable->Visible = false;

    GLPaper = &Root.AddChild<TGLPlane>("GLPaper", kPaperLongSide, kPaperLongSide);
    LayPlaneOnPaper(*GLPaper, 0.0f);
    GLPaper->Material = {&PaperVis.Library, "CacheComposite"};

    DCShadowingObjects = &Root.AddChild<TGLDummyCube>("DCShadowingObjects");
    DCBrushPosAndViewAdjust = &DCShadowingObjects->AddChild<TGLDummyCube>("DCBrushPosAndViewAdjust");
    DCBrushPenOrientation = &DCBrushPosAndViewAdjust->AddChild<TGLDummyCube>("DCBrushPenOrientation");
    DCBrushRoll = &DCBrushPenOrientation->AddChild<TGLDummyCube>("DCBrushRoll");
    DCBrushPitch = &DCBrushRoll->AddChild<TGLDummyCube>("DCBrushPitch");
    DCBrushTurnAndBase = &DCBrushPitch->AddChild<TGLDummyCube>("DCBrushTurnAndBase");
    DCBrushTurnAndBase->Position = {0.0f, 0.75f, 0.0f};
    DCBrushScale = &DCBrushTurnAndBase->AddChild<TGLDummyCube>("DCBrushScale");
    DCShadowingObjects->Visible = false; // shown when a pose is applied

    DCHUD = &Root.AddChild<TGLDummyCube>("DCHUD");
    DGLPaintLayer = &Root.AddChild<TGLDummyCube>("DGLPaintLayer");
    DGLPaintLayer->Visible = false;
}

float TMainScene::PaperWidth() const {
    return GLPaper->Width;
}
float TMainScene::PaperHeight() const {
    return GLPaper->Height;
}

void TSceneViewerBuffer::SetSize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == FViewer.Width() && h == FViewer.Height()) return;
    FViewer.SetFormat(tfRGBA);
    FViewer.SetSize(w, h);
}

bool TSceneViewerBuffer::Render(TGLBaseSceneObject& root, TGLCamera& camera) {
    if (FFrozen || FViewer.Width() <= 0) return false;
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    FViewer.Render(root);
    ++FRenderCount;
    return true;
}

TPixels32 TSceneViewerBuffer::Snapshot() {
    TPixels32 p = FViewer.Buffer().ToPixels32();
    for (int y = 0; y < p.Height / 2; ++y)
        std::swap_ranges(p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(p.Height - 1 - y) * p.Width);
    p.DrawMode = dmOpaque;
    return p;
}

glm::vec4 TSceneViewerBuffer::Pixel(int x, int y) {
    glm::vec4 c(0.0f);
    FViewer.ReadPixels(x, y, 1, 1, ttFloat, &c);
    return c;
}

} // namespace lw

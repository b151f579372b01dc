// The main window's scene and the viewer buffer.
#include "uMainScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "uGLMaterial.h"
#include "uGLShader.h"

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
    if (KeepPaperPicture && PaperPlane && !Antialiasing() && RenderWithPaperPicture(root, camera)) {
        ++FRenderCount;
        return true;
    }
    FPaperKey.clear();
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    FViewer.Render(root);
    ++FRenderCount;
    return true;
}

namespace {
// Nothing of a group without geometry is drawn.
bool DrawsNothing(TGLBaseSceneObject& o) {
    if (!o.Visible) return true;
    if (!dynamic_cast<TGLDummyCube*>(&o) && !dynamic_cast<TGLCamera*>(&o)) return false;
    for (int i = 0; i < o.ChildCount(); ++i)
        if (!DrawsNothing(o.Child(i))) return false;
    return true;
}

template <class T> void Put(std::vector<uint8_t>& key, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    key.insert(key.end(), p, p + sizeof v);
}
void PutBytes(std::vector<uint8_t>& key, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    key.insert(key.end(), p, p + n);
}
} // namespace

bool TSceneViewerBuffer::PaperDrawsFirst(TGLBaseSceneObject& root) const {
    // The plane hangs straight under the root, and nothing before it draws: then the background and
    // the plane are the bottom of every render, and the rest of the scene goes over them.
    if (!root.Visible || PaperPlane->Parent() != &root) return false;
    for (int i = 0; i < root.ChildCount(); ++i) {
        TGLBaseSceneObject& c = root.Child(i);
        if (&c == PaperPlane) return true;
        if (!DrawsNothing(c)) return false;
    }
    return false;
}

std::vector<uint8_t> TSceneViewerBuffer::PaperKey(const TGLRenderInfo& ri, const TPaperPictureSource::TStamp& stamp) {
    std::vector<uint8_t> key;
    key.swap(FKeyScratch);
    key.clear();
    FLiveRead = false;
    Put(key, ri.ViewportWidth);
    Put(key, ri.ViewportHeight);
    Put(key, ri.View);
    Put(key, ri.Projection);
    Put(key, BackgroundColor);
    TGLPlane& plane = *PaperPlane;
    Put(key, plane.Visible);
    Put(key, plane.AbsoluteMatrix());
    Put(key, plane.Width);
    Put(key, plane.Height);
    TGLLibMaterial* mat = plane.Material.Resolve();
    Put(key, mat);
    if (!mat || !plane.Visible) return key;
    Put(key, mat->Shader);
    Put(key, mat->Blending);
    Put(key, mat->TextureEnabled);
    Put(key, mat->FrontDiffuse);
    Put(key, mat->FrontEmission);
    auto putTexture = [&key](TGLTexture& t) {
        Put(key, &t);
        Put(key, t.GLHandle());
        Put(key, t.WriteCount());
        Put(key, t.Width());
        Put(key, t.Height());
        Put(key, t.Format());
        Put(key, t.MinFilter());
        Put(key, t.MagFilter());
        Put(key, t.WrapS());
        Put(key, t.WrapT());
        Put(key, t.Enabled());
    };
    putTexture(mat->Texture);
    TGLSLShader* sh = mat->Shader;
    Put(key, sh && sh->Enabled);
    if (!sh || !sh->Enabled) return key;
    // Everything the program is handed, as a draw would hand it; the live maps by name only (the
    // stamp follows their texels).
    FLiveMipmaps = false;
    FLiveTexel = 0.0f;
    TGLSLShader::TSetRecorder record = [&](std::string_view name, const void* bytes, std::size_t size,
                                           TGLTexture* texture) {
        PutBytes(key, name.data(), name.size());
        PutBytes(key, bytes, size);
        if (!texture) return;
        const auto addr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(texture));
        bool live = false;
        for (std::size_t k = 0; k < stamp.size(); k += 2)
            live = live || (stamp[k] != 0 && stamp[k] == addr);
        if (!live) {
            putTexture(*texture);
            return;
        }
        Put(key, 'L');
        FLiveRead = true;
        FLiveMipmaps = FLiveMipmaps || texture->UsesMipmaps();
        if (texture->Width() > 0 && texture->Height() > 0)
            FLiveTexel = std::max({FLiveTexel, 1.0f / static_cast<float>(texture->Width()),
                                   1.0f / static_cast<float>(texture->Height())});
    };
    struct TStopRecording {
        TGLSLShader& S;
        ~TStopRecording() {
            S.UnApply();
            S.Recorder = nullptr;
        }
    };
    sh->Recorder = &record;
    {
        TStopRecording stop{*sh};
        sh->Apply();
    }
    return key;
}

bool TSceneViewerBuffer::BoxOnViewport(const TGLRenderInfo& ri, const TMyRect& box, int out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (box.IsEmpty()) return true;
    const TDim2D d = PaperSource.BoxDim ? PaperSource.BoxDim() : TDim2D{};
    if (d.Width <= 0 || d.Height <= 0) return false;
    // A texel changed reaches the pixels whose reads filter over it: the box grows by a texel of the
    // box's map and one of the (perhaps coarser) map read.
    const float gu = 1.0f / static_cast<float>(d.Width) + FLiveTexel, gv = 1.0f / static_cast<float>(d.Height) + FLiveTexel;
    const float u0 = static_cast<float>(box.Left) / static_cast<float>(d.Width) - gu;
    const float u1 = static_cast<float>(box.Right) / static_cast<float>(d.Width) + gu;
    const float v0 = static_cast<float>(box.Top) / static_cast<float>(d.Height) - gv;
    const float v1 = static_cast<float>(box.Bottom) / static_cast<float>(d.Height) + gv;
    const glm::mat4 m = ri.Projection * ri.View * PaperPlane->AbsoluteMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const glm::vec2 uv : {glm::vec2(u0, v0), glm::vec2(u1, v0), glm::vec2(u0, v1), glm::vec2(u1, v1)}) {
        // The plane's quad: texture (0, 0) .. (1, 1) at (-w/2, -h/2) .. (w/2, h/2).
        const glm::vec4 c = m * glm::vec4((uv.x - 0.5f) * PaperPlane->Width, (uv.y - 0.5f) * PaperPlane->Height, 0.0f, 1.0f);
        if (!(c.w > 1e-6f)) return false;
        const float px = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportWidth);
        const float py = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportHeight);
        if (!std::isfinite(px) || !std::isfinite(py)) return false;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    }
    const auto clampTo = [](float v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi)));
    };
    const int ix0 = clampTo(std::floor(x0) - 2.0f, ri.ViewportWidth), ix1 = clampTo(std::ceil(x1) + 2.0f, ri.ViewportWidth);
    const int iy0 = clampTo(std::floor(y0) - 2.0f, ri.ViewportHeight), iy1 = clampTo(std::ceil(y1) + 2.0f, ri.ViewportHeight);
    if (ix1 > ix0 && iy1 > iy0) {
        out[0] = ix0;
        out[1] = iy0;
        out[2] = ix1 - ix0;
        out[3] = iy1 - iy0;
    }
    return true;
}

bool TSceneViewerBuffer::RenderWithPaperPicture(TGLBaseSceneObject& root, TGLCamera& camera) {
    if (!PaperDrawsFirst(root)) return false;
    const int w = FViewer.Width(), h = FViewer.Height();
    const TGLRenderInfo ri = camera.MakeRenderInfo(w, h);
    const TPaperPictureSource::TStamp stamp = PaperSource.Stamp ? PaperSource.Stamp() : TPaperPictureSource::TStamp{};
    std::vector<uint8_t> key = PaperKey(ri, stamp);
    bool whole = FPaper.Width() != w || FPaper.Height() != h || key != FPaperKey;
    int part[4] = {0, 0, 0, 0};
    // Writes to the live maps matter only to a program that reads one (the plain composite reads
    // the screen cache's stacks, whose renders change the key).
    if (!whole && FLiveRead && !(stamp == FPaperStamp)) {
        TMyRect box;
        whole = FLiveMipmaps || !PaperSource.ChangedSince || !PaperSource.ChangedSince(FPaperStamp, box) ||
                !BoxOnViewport(ri, box, part);
    }
    if (whole || part[2] > 0) {
        FPaperKey.clear(); // a failed draw leaves no picture to trust
        FPaper.SetFormat(tfRGBA);
        FPaper.SetSize(w, h);
        FPaper.Camera = &camera;
        FPaper.BackgroundColor = BackgroundColor;
        // The plane alone: what hangs under it draws with the rest of the scene.
        std::vector<bool> shown;
        for (int i = 0; i < PaperPlane->ChildCount(); ++i) {
            shown.push_back(PaperPlane->Child(i).Visible);
            PaperPlane->Child(i).Visible = false;
        }
        struct TShowAgain {
            TGLPlane& P;
            std::vector<bool>& Shown;
            ~TShowAgain() {
                for (int i = 0; i < P.ChildCount() && i < static_cast<int>(Shown.size()); ++i)
                    P.Child(i).Visible = Shown[static_cast<std::size_t>(i)];
            }
        };
        {
            TShowAgain again{*PaperPlane, shown};
            if (whole)
                FPaper.Render(*PaperPlane);
            else
                FPaper.RenderPart(*PaperPlane, part[0], part[1], part[2], part[3]);
        }
        ++(whole ? FPaperFullDraws : FPaperPartDraws);
    }
    FPaperKey.swap(key);
    FKeyScratch.swap(key);
    FPaperStamp = stamp;
    // The picture, then the scene over it with the plane drawing nothing of its own.
    FViewer.CopyFromTexture(FPaper.Buffer());
    FViewer.Camera = &camera;
    FViewer.BackgroundColor = BackgroundColor;
    FViewer.ClearBuffer = false;
    struct TPutBack {
        TGLMemoryViewer& V;
        TGLPlane& P;
        TGLMaterialRef M;
        ~TPutBack() {
            V.ClearBuffer = true;
            P.Material = std::move(M);
        }
    } putBack{FViewer, *PaperPlane, PaperPlane->Material};
    PaperPlane->Material = {};
    FViewer.Render(root);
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

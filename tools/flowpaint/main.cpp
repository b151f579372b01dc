// Developer tool: paints scripted drops and strokes headless through the fluid passes and writes
// PNGs of the paint map (over white paper) beside the wet mask, at several moments of each scene.
//
//   lw_flowpaint [output folder] [size]      (default: current folder, 128)
//
// Scenes: wet-on-dry stroke, wet-on-wet, bloom, two colours meeting. Water and pigment go straight
// into the textures as discs and ellipses (a stroke is a run of ellipses over frames).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uFlowProbe.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimFlowPasses.h"
#include "uSimStartup.h"
#include "uTexOpShaders.h"

#include "../ToolArgs.h"

using namespace lw;

namespace {

// An opaque picture; y counts up from the paper's bottom row (texture row 0), so the top of the
// paper becomes the top of the PNG.
struct TImage {
    TPixels32 Pix;
    void Init(int w, int h) { Pix.SetSize(w, h, 0xFFFFFFFFU); }
    void Set(int x, int y, glm::vec3 c) {
        auto byte = [](float v) {
            return static_cast<uint32_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        Pix.At(x, Pix.Height - 1 - y) = 0xFF000000U | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
};

class TFlowPainter {
public:
    explicit TFlowPainter(int size) : FSize(size) {
        FSim = std::make_unique<TModPaintSim>(FSettings);
        TSimStartupOptions o;
        o.ViewerSize = {size, size};
        o.PaperSize = {size, size};
        o.DryMaskRatio = 1;
        FStartup = std::make_unique<TSimStartup>(*FSim, o);
        FStartup->Start();
        // A paper of gentle fibre noise.
        TGLTexture& dis = FSim->Tex("MLInput", "DisorderMap");
        std::vector<glm::vec4> px(static_cast<size_t>(size) * size);
        uint32_t h = 12345;
        for (glm::vec4& v : px) {
            h = h * 1664525u + 1013904223u;
            v = glm::vec4(static_cast<float>(h >> 8) / 16777216.0f);
        }
        dis.SetFormat(tfRGBA);
        dis.SetBlankSize(size, size);
        dis.WriteRegion(0, 0, size, size, ttFloat, px.data());
        FPasses = std::make_unique<TSimFlowPasses>(*FSim);
        FPasses->Host.FrameCount = [this] { return FFrame; };
        FPasses->Bind();
    }
    ~TFlowPainter() {
        FPasses.reset();
        FStartup.reset();
        FSim.reset();
    }

    void Clear() {
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap, s.DryPaint})
            p->ClearAllTextures();
        for (const char* n : {"SupPaintMap", "PaintMapBar"})
            TexOp->ClearTexture(FSim->Tex("MLPaintMap2", n));
        TexOp->ClearTexture(FSim->Tex("MLWetMask2", "SeepMap"));
        Paper->Evaporation = {0.0002f, 0.005f};
        FFrame = 0;
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    void Deposit(TFlowDeposit d) {
        d.CenterX *= FSize;
        d.CenterY *= FSize;
        d.RadiusX *= FSize;
        d.RadiusY *= FSize;
        FlowDeposit(Set(), FSim->Tex("MLPaintMap2", "SupPaintMap"), d);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i, ++FFrame)
            FPasses->RenderFluidPasses();
    }
    // A stroke from a to b in paper units (0..1), `frames` frames long, one ellipse per frame.
    void Stroke(glm::vec2 a, glm::vec2 b, float radius, int frames, TFlowDeposit d) {
        for (int i = 0; i < frames; ++i) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / std::max(frames - 1, 1));
            d.CenterX = p.x;
            d.CenterY = p.y;
            d.RadiusX = d.RadiusY = radius;
            Deposit(d);
            Step(1);
        }
    }
    // Paint over white paper | wet mask (grey, dark = wet).
    void Snapshot(TImage& img, int column) {
        const std::vector<glm::vec4> paint = FlowReadTexels(*Set().PaintMap->PingTex(0));
        const std::vector<glm::vec4> mask = FlowReadTexels(*Set().WetMask->PingTex(0));
        for (int y = 0; y < FSize; ++y)
            for (int x = 0; x < FSize; ++x) {
                const glm::vec4 p = paint[static_cast<size_t>(y) * FSize + x];
                const float cover = 1.0f - std::exp(-2.0f * std::max(p.a, 0.0f));
                img.Set(column * 2 * FSize + x, y, glm::mix(glm::vec3(1.0f), glm::vec3(p), cover));
                const float m = std::clamp(mask[static_cast<size_t>(y) * FSize + x].r, 0.0f, 1.0f);
                img.Set(column * 2 * FSize + FSize + x, y, glm::vec3(1.0f - 0.6f * m));
            }
    }
    int Size() const { return FSize; }

private:
    int FSize;
    int FFrame = 0;
    TSettingsModel FSettings;
    std::unique_ptr<TModPaintSim> FSim;
    std::unique_ptr<TSimStartup> FStartup;
    std::unique_ptr<TSimFlowPasses> FPasses;
};

TFlowDeposit Paint(glm::vec3 color, float water, float conc) {
    TFlowDeposit d;
    d.Color = color;
    d.Water = water;
    d.Concentration = conc;
    return d;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    const int size = argc > 2 ? std::max(64, std::atoi(argv[2])) : 128;
    if (!lw::tools::PrepareOutputFolder(out, "lw_flowpaint [output folder] [size]")) return 2;
    auto ctx = TGLContext::CreateHeadless();
    ctx->MakeCurrent();
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
    TFlowPainter p(size);
    const glm::vec3 ultramarine{0.15f, 0.3f, 0.75f}, gamboge{0.95f, 0.8f, 0.1f}, rose{0.85f, 0.2f, 0.35f},
        phthalo{0.05f, 0.55f, 0.6f};

    struct TScene {
        const char* Name;
        std::function<void(TFlowPainter&, std::function<void(int)>)> Run;
    };
    const std::vector<TScene> scenes = {
        {"wet-on-dry",
         [&](TFlowPainter& f, auto shot) {
             f.Stroke({0.2f, 0.3f}, {0.8f, 0.7f}, 0.07f, 30, Paint(ultramarine, 0.25f, 0.6f));
             shot(0);
             f.Step(150);
             shot(1);
             f.Step(600);
             shot(2);
         }},
        {"wet-on-wet",
         [&](TFlowPainter& f, auto shot) {
             TFlowDeposit water = Paint(glm::vec3(1.0f), 0.3f, 0.0f);
             water.CenterX = water.CenterY = 0.5f;
             water.RadiusX = water.RadiusY = 0.3f;
             f.Deposit(water);
             f.Step(40);
             f.Stroke({0.3f, 0.5f}, {0.7f, 0.5f}, 0.05f, 25, Paint(rose, 0.15f, 0.8f));
             shot(0);
             f.Step(150);
             shot(1);
             f.Step(600);
             shot(2);
         }},
        {"bloom",
         [&](TFlowPainter& f, auto shot) {
             TFlowDeposit wash = Paint(phthalo, 0.25f, 0.5f);
             wash.CenterX = wash.CenterY = 0.5f;
             wash.RadiusX = wash.RadiusY = 0.3f;
             f.Deposit(wash);
             f.Step(250); // the wash goes damp
             shot(0);
             TFlowDeposit drop = Paint(glm::vec3(1.0f), 0.6f, 0.0f);
             drop.CenterX = 0.45f;
             drop.CenterY = 0.55f;
             drop.RadiusX = drop.RadiusY = 0.08f;
             f.Deposit(drop);
             f.Step(120);
             shot(1);
             f.Step(600);
             shot(2);
         }},
        {"mixing",
         [&](TFlowPainter& f, auto shot) {
             f.Stroke({0.25f, 0.3f}, {0.45f, 0.7f}, 0.09f, 20, Paint(gamboge, 0.3f, 0.7f));
             f.Stroke({0.75f, 0.3f}, {0.55f, 0.7f}, 0.09f, 20, Paint(phthalo, 0.3f, 0.7f));
             shot(0);
             f.Step(150);
             shot(1);
             f.Step(600);
             shot(2);
         }},
    };
    int failures = 0;
    for (const TScene& s : scenes) {
        p.Clear();
        TImage img;
        img.Init(p.Size() * 2 * 3, p.Size());
        s.Run(p, [&](int column) { p.Snapshot(img, column); });
        const std::filesystem::path file = out / (std::string("flow-") + s.Name + ".png");
        if (SaveBitmap32AsPNG(img.Pix, file)) {
            std::cout << file.string() << "\n";
        } else {
            std::cerr << "cannot write " << file.string() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Developer tool: paints scripted strokes headless through the program's start-up and writes PNGs
// of what the full-mode passes make of them: a stroke's distance map, a drying drop with and without
// the edge drift, the colour blur, and the three flow masks (backrun, LIC pattern, ridges).
//
//   lw_fullmodepaint [output folder] [size]      (default: current folder, 128)
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uFlowMaskGenerator.h"
#include "uFlowProbe.h"
#include "uGLContext.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimFlowPasses.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

#include "../ToolArgs.h"

using namespace lw;

namespace {

// Runs a table of small painting scenes and saves each as one PNG of square panels side by side.
// One TPainter, made after the GL context is current, serves them all: main clears its layer, then
// the scene deposits paint, steps the fluid passes and runs the mask or blur pass it shows. The
// shots read the resulting textures back and turn each texel into a colour in a TImage. Scenes
// share the painter's textures and the program's globals, so that clearing is what keeps one scene
// out of the next.
struct TImage {
    TPixels32 Pix;
    void Init(int w, int h) { Pix.SetSize(w, h, 0xFFFFFFFFU); }
    void Set(int x, int y, glm::vec3 c) {
        // Clamping comes before the cast, so a value outside 0 to 1 cannot spill into the
        // neighbouring channel's bits.
        auto byte = [](float v) { return static_cast<uint32_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        // Texture row 0 becomes the bottom row of the picture: at height 128, y = 0 lands in row
        // 127. The colour (1, 0.5, 0) packs to 0xFFFF8000.
        Pix.At(x, Pix.Height - 1 - y) = 0xFF000000U | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
};

class TPainter {
public:
    explicit TPainter(int size) : FSize(size) {
        FSim = std::make_unique<TModPaintSim>(FSettings);
        TSimStartupOptions o;
        o.ViewerSize = {size, size};
        o.PaperSize = {size, size};
        o.DryMaskRatio = 1;
        FStartup = std::make_unique<TSimStartup>(*FSim, o);
        FStartup->Start();
        // Start-up's disorder map is replaced by noise from a fixed seed, so every run paints over
        // the same grain.
        TGLTexture& dis = FSim->Tex("MLInput", "DisorderMap");
        std::vector<glm::vec4> px(static_cast<size_t>(size) * size);
        uint32_t h = 12345;
        for (glm::vec4& v : px) {
            h = h * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give a value in [0, 1) that a float holds exactly;
            // the generator's low bits repeat too soon to use. All four channels get the same
            // value.
            v = glm::vec4(static_cast<float>(h >> 8) / 16777216.0f);
        }
        dis.SetFormat(tfRGBA);
        dis.SetBlankSize(size, size);
        dis.WriteRegion(0, 0, size, size, ttFloat, px.data());
    }
    ~TPainter() {
        // The start-up object was built on a reference to the simulation, so it goes first.
        FStartup.reset();
        FSim.reset();
    }
    TModPaintSim& Sim() { return *FSim; }
    TSettingsModel& Settings() { return FSettings; }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    void Clear() {
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap, s.DryPaint, s.FlowMask}) p->ClearAllTextures();
        for (const char* n : {"SupPaintMap", "PaintMapBar", "FlowMaskSMap"}) TexOp->ClearTexture(FSim->Tex("MLPaintMap2", n));
        TexOp->ClearTexture(FSim->Tex("MLWetMask2", "SeepMap"));
        TexOp->ClearTexture(*SDFGenerator.GetMap(0));
        Paper->Evaporation = {0.0002f, 0.005f};
    }
    // Takes centre and radii as fractions of the paper and scales its own copy to texels: at size
    // 128 a centre of 0.5 becomes 64 and a radius of 0.3 becomes 38.4. Callers must not scale
    // beforehand.
    void Deposit(TFlowDeposit d) {
        d.CenterX *= FSize;
        d.CenterY *= FSize;
        d.RadiusX *= FSize;
        d.RadiusY *= FSize;
        FlowDeposit(Set(), FSim->Tex("MLPaintMap2", "SupPaintMap"), d);
    }
    // One frame of the fluid passes; the distance map follows when asked, as the frame end makes it.
    void Step(int n, bool field = true, const std::function<void()>& after = {}) {
        for (int i = 0; i < n; ++i) {
            FSim->FlowPasses()->RenderFluidPasses();
            if (field) SDFGenerator.GenerateForLayer(0);
            else TexOp->ClearTexture(*SDFGenerator.GetMap(0));
            // Runs once per frame, after the distance map has been brought up to date or blanked.
            if (after) after();
        }
    }
    // Lays one full deposit per frame, so more frames mean more paint as well as closer dabs. From
    // 0.2 to 0.8 in 20 frames the dabs are 0.6 / 19, about 0.032, apart.
    void Stroke(glm::vec2 a, glm::vec2 b, float radius, int frames, TFlowDeposit d) {
        for (int i = 0; i < frames; ++i) {
            // Dividing by frames - 1 puts the last dab exactly on b; the lower bound of 1 lets a
            // single-frame stroke land on a without dividing by zero.
            const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / std::max(frames - 1, 1));
            d.CenterX = p.x;
            d.CenterY = p.y;
            d.RadiusX = d.RadiusY = radius;
            Deposit(d);
            Step(1);
        }
    }
    void ShotPaint(TImage& img, int column) {
        const std::vector<glm::vec4> paint = FlowReadTexels(*Set().PaintMap->PingTex(0));
        Each(img, column, [&](int x, int y) {
            const glm::vec4 p = paint[static_cast<size_t>(y) * FSize + x];
            // Alpha is treated as an amount of paint, with cover approaching 1 as it grows: 0
            // leaves white paper, 0.5 covers about 0.63 and 1 about 0.86.
            const float cover = 1.0f - std::exp(-2.0f * std::max(p.a, 0.0f));
            return glm::mix(glm::vec3(1.0f), glm::vec3(p), cover);
        });
    }
    void ShotMap(TImage& img, int column, TGLTexture& t, const std::function<glm::vec3(glm::vec4)>& look) {
        const std::vector<glm::vec4> v = FlowReadTexels(t);
        // A map finer than the picture is sampled, not averaged: with a 512 map at size 128 the
        // step is 4, and pixel (3, 2) reads texel (12, 8). The map must be at least FSize on each
        // side.
        const int sx = t.Width() / FSize, sy = t.Height() / FSize;
        Each(img, column, [&](int x, int y) { return look(v[static_cast<size_t>(y * sy) * t.Width() + x * sx]); });
    }
    int Size() const { return FSize; }

private:
    // Panel 1 at size 128 fills x from 128 to 255, so the image must have been made wide enough
    // for the column.
    void Each(TImage& img, int column, const std::function<glm::vec3(int, int)>& f) {
        for (int y = 0; y < FSize; ++y)
            for (int x = 0; x < FSize; ++x) img.Set(column * FSize + x, y, f(x, y));
    }
    int FSize;
    // Declared before the simulation that refers to it, and so destroyed after it.
    TSettingsModel FSettings;
    std::unique_ptr<TModPaintSim> FSim;
    std::unique_ptr<TSimStartup> FStartup;
};

// Leaves position and radii unset; the caller fills them in, or Stroke does so for each dab.
TFlowDeposit Paint(glm::vec3 color, float water, float conc) {
    TFlowDeposit d;
    d.Color = color;
    d.Water = water;
    d.Concentration = conc;
    return d;
}

// Inverted, so an empty mask shows as white paper and a full one as black.
glm::vec3 Grey(float v) { return glm::vec3(1.0f - std::clamp(v, 0.0f, 1.0f)); }

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    // Text that is not a number reads as 0 and so ends up as 64, the smallest size.
    const int size = argc > 2 ? std::max(64, std::atoi(argv[2])) : 128;
    if (!lw::tools::PrepareOutputFolder(out, "lw_fullmodepaint [output folder] [size]")) return 2;
    auto ctx = TGLContext::CreateHeadless();
    ctx->MakeCurrent();
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
    TPainter p(size);
    const glm::vec3 ultramarine{0.15f, 0.3f, 0.75f}, rose{0.85f, 0.2f, 0.35f}, phthalo{0.05f, 0.55f, 0.6f},
        gamboge{0.95f, 0.8f, 0.1f};
    auto mapOf = [&] { return SDFGenerator.GetMap(0); };
    // Null until a scene sets it; a scene must do so before calling flowMask.
    TGLMatLibPingPong* flow = nullptr;
    auto flowMask = [&]() -> TGLTexture& { return *flow->PingTex(flow->IndexOf("FlowMaskMap")); };

    struct TScene {
        const char* Name;
        // Must exceed the highest column Run draws into, since it sets the picture's width.
        int Columns;
        std::function<void(TImage&)> Run;
    };
    const std::vector<TScene> scenes = {
        {"sdf", 2,
         [&](TImage& img) {
             p.Stroke({0.2f, 0.3f}, {0.8f, 0.7f}, 0.07f, 30, Paint(ultramarine, 0.25f, 0.6f));
             p.Step(60);
             p.ShotPaint(img, 0);
             p.ShotMap(img, 1, *mapOf(), [](glm::vec4 t) {
                 // Blue selects the ramp: above 0.5, red runs from pale to deep blue; otherwise
                 // green runs from red to white.
                 return t.b > 0.5f ? glm::mix(glm::vec3(0.85f, 0.9f, 1.0f), glm::vec3(0.1f, 0.2f, 0.8f), t.r)
                                   : glm::mix(glm::vec3(1.0f, 0.3f, 0.2f), glm::vec3(1.0f), t.g);
             });
         }},
        {"drift", 2,
         [&](TImage& img) {
             for (int on = 0; on < 2; ++on) {
                 // The second run needs its own clearing to start from the same blank layer,
                 // leaving the distance map as the only difference between the panels.
                 p.Clear();
                 TFlowDeposit d = Paint(rose, 0.3f, 0.5f);
                 d.CenterX = d.CenterY = 0.5f;
                 d.RadiusX = d.RadiusY = 0.3f;
                 p.Deposit(d);
                 p.Step(400, on == 1);
                 p.ShotPaint(img, on);
             }
         }},
        {"blur", 2,
         [&](TImage& img) {
             p.Stroke({0.2f, 0.45f}, {0.8f, 0.45f}, 0.08f, 20, Paint(gamboge, 0.3f, 0.7f));
             // The strokes just touch: 0.45 + 0.08 and 0.58 - 0.05 both give 0.53.
             p.Stroke({0.2f, 0.58f}, {0.8f, 0.58f}, 0.05f, 20, Paint(phthalo, 0.3f, 0.9f));
             p.ShotPaint(img, 0);
             SimStepper.BlurPaint(12, false, true);
             p.ShotPaint(img, 1);
         }},
        {"backrun", 3,
         [&](TImage& img) {
             flow = p.Set().FlowMask;
             TFlowDeposit wash = Paint(phthalo, 0.3f, 0.5f);
             wash.CenterX = wash.CenterY = 0.5f;
             wash.RadiusX = 0.35f;
             wash.RadiusY = 0.25f;
             p.Deposit(wash);
             // Called after each frame, so the mask is worked on throughout the drying; the two
             // mask panels show it after 60 and 300 frames.
             const auto gen = [] { FlowMaskGenerator.GenerateMask(1); };
             p.Step(60, true, gen);
             p.ShotPaint(img, 0);
             p.ShotMap(img, 1, flowMask(), [](glm::vec4 t) { return Grey(t.g); });
             p.Step(240, true, gen);
             p.ShotMap(img, 2, flowMask(), [](glm::vec4 t) { return Grey(t.g); });
         }},
        {"lic", 2,
         [&](TImage& img) {
             TFlowDeposit drop = Paint(ultramarine, 0.5f, 0.4f);
             drop.CenterX = drop.CenterY = 0.5f;
             drop.RadiusX = drop.RadiusY = 0.15f;
             p.Deposit(drop);
             p.Step(40);
             FlowMaskGenerator.GeneratePattern();
             p.ShotPaint(img, 0);
             TGLMatLibPingPong& dp = *p.Set().DryPaint;
             // Green is shown as it is, not inverted, and only where blue is above 0; elsewhere
             // the panel stays white.
             p.ShotMap(img, 1, *dp.PingTex(dp.IndexOf("DryAttribMap")), [](glm::vec4 t) { return t.b > 0.0f ? glm::vec3(t.g) : glm::vec3(1.0f); });
         }},
        {"ridges", 2,
         [&](TImage& img) {
             flow = p.Set().FlowMask;
             p.Stroke({0.15f, 0.5f}, {0.85f, 0.5f}, 0.12f, 30, Paint(rose, 0.35f, 0.5f));
             p.Step(60);
             FlowMaskGenerator.GenerateStreams(1);
             p.ShotPaint(img, 0);
             // The ridges are read from the blue channel of the same map whose green channel the
             // backrun scene shows.
             p.ShotMap(img, 1, flowMask(), [](glm::vec4 t) { return Grey(t.b); });
         }},
    };
    int failures = 0;
    for (const TScene& s : scenes) {
        p.Clear();
        TImage img;
        img.Init(p.Size() * s.Columns, p.Size());
        s.Run(img);
        const std::filesystem::path file = out / (std::string("fullmode-") + s.Name + ".png");
        if (SaveBitmap32AsPNG(img.Pix, file)) {
            std::cout << file.string() << "\n";
        } else {
            std::cerr << "cannot write " << file.string() << "\n";
            // A picture that cannot be written does not stop the remaining scenes; it only turns
            // the exit code to 1.
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// The simulation's textures: the layout's libraries and pictures, sizes, formats and clear colours,
// and the maps remade after a change of the simulation dimensions.
#include "uSimTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uErrors.h"
#include "uGLUtils.h"
#include "uSimLayers.h"
#include "uUtilsMath.h"

namespace lw {

namespace {

// ---------------------------------------------------------------------------------------------------
// Pictures the layout carries. Deterministic, made here at their sizes.

float Unit(uint32_t h) {
    // Only the low 24 bits of the hash count, which a float holds exactly. Dividing by 0xFFFFFF
    // rather than 0x1000000 makes both ends reachable, so the result runs from 0 to 1 inclusive.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
uint32_t Byte(float v) {
    // Clamping comes first, so values outside 0 to 1 saturate instead of spilling into a
    // neighbouring channel when Pixel shifts them. With the default rounding mode 0.5 becomes
    // 127.5 and then 128.
    return static_cast<uint32_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
uint32_t Pixel(float r, float g, float b) {
    // Alpha is fixed at 255, with red in bits 16 to 23, green in 8 to 15 and blue in the lowest
    // byte.
    return 0xFF000000U | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

// Smooth value noise on a lattice of `cell` pixels that wraps around `size`.
float ValueNoise(int x, int y, int size, int cell, uint32_t seed) {
    // The noise tiles without a seam only if cell divides size, as it does for the callers here:
    // 160 / 16 = 10, 160 / 8 = 20 and 720 / 90 = 8 cells. The minimum of 1 keeps the modulo below
    // valid when cell is larger than size.
    const int cells = std::max(1, size / cell);
    const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto v = [&](int i, int j) {
        // Adding cells and taking the remainder again turns a negative index into a valid one. In
        // the last cell x0 + 1 equals cells and becomes 0, so the right edge blends into the left
        // one.
        return Unit(LatticeHash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed));
    };
    // The easing has zero slope at 0 and 1, so neighbouring cells join without a visible crease at
    // the lattice lines.
    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    // Blends along x on the upper and lower lattice rows, then along y between the two. The result
    // never leaves the range of the four corner values, so it stays within 0 to 1.
    const float a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * s(tx);
    const float b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * s(tx);
    return a + (b - a) * s(ty);
}

TPixels32 MakeNoiseMap() { // 256 x 256 RGB white noise
    TPixels32 p;
    p.SetSize(256, 256);
    // Each channel hashes the same pixel with its own seed (1, 2, 3); one shared seed would give
    // grey noise.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            p.At(x, y) =
                Pixel(Unit(LatticeHash(x, y, 1)), Unit(LatticeHash(x, y, 2)), Unit(LatticeHash(x, y, 3)));
    return p;
}

TPixels32 MakeSmoothNoiseMap() { // 160 x 160 grey smooth noise
    TPixels32 p;
    p.SetSize(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            // Two octaves, coarse cells of 16 pixels and finer ones of 8. The weights add up to 1,
            // so v needs no rescaling, and both cell sizes divide 160, so the sum tiles too.
            const float v = 0.6f * ValueNoise(x, y, 160, 16, 11) + 0.4f * ValueNoise(x, y, 160, 8, 12);
            p.At(x, y) = Pixel(v, v, v);
        }
    return p;
}

// 720 x 720 flow-velocity field: a divergence-free swirl from a stream function of smooth noise,
// velocity (x, y) encoded around 0.5 in red and green.
TPixels32 MakeFlowVelMap(uint32_t seed) {
    const int n = 720, cell = 90;
    // The stream function is kept in float for the whole map first, because each velocity below
    // needs neighbours on all four sides, and differences of 8-bit values would be too coarse.
    std::vector<float> psi(static_cast<size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            psi[static_cast<size_t>(y) * n + x] = ValueNoise(x, y, n, cell, seed);
    // Wraps around the map, so index -1 reads 719 and 720 reads 0 and the velocity field tiles
    // like the noise. Adding n once is enough because the callers step at most one texel outside.
    auto at = [&](int x, int y) { return psi[static_cast<size_t>((y + n) % n) * n + (x + n) % n]; };
    TPixels32 p;
    p.SetSize(n, n);
    // Scales the two-texel differences to the cell size: 90 / 4 = 22.5. The easing's steepest
    // slope is 1.5 per cell, so a difference is at most 2 * 1.5 / 90 = 0.033 and a velocity at
    // most 0.75. Velocities beyond 0.5 are cut off by the clamp in Byte.
    const float k = cell / 4.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The velocity is the gradient of psi turned by a right angle. Taking the divergence
            // with the same central differences makes the mixed terms cancel, so the flow has no
            // sources or sinks before clamping and 8-bit rounding. Changing the sign of only one
            // component would break this.
            const float vx = (at(x, y + 1) - at(x, y - 1)) * k;
            const float vy = -(at(x + 1, y) - at(x - 1, y)) * k;
            p.At(x, y) = Pixel(0.5f + vx, 0.5f + vy, 0.5f);
        }
    return p;
}

void AddTextures(TGLMaterialLibrary& lib, std::initializer_list<const char*> names) {
    for (const char* n : names)
        lib.Add(n);
}

void SetSize(TGLMaterialLibrary& lib, const char* name, TDim2D d, TGLTextureFormat f) {
    // The result of Find is used unchecked, so the name must have been added to this library
    // before.
    TGLTexture& t = lib.Find(name)->Texture;
    t.SetFormat(f);
    t.SetBlankSize(d);
}

} // namespace

TSimTextures::TSimTextures() {
    // All names are registered before anything below looks one up. The strings are also the keys
    // that Lib, Tex and IndexOf callers use, so a renamed map must be renamed at every lookup.
    AddTextures(MLWetMask, {"MaskMap"});
    AddTextures(MLLBM, {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"});
    AddTextures(MLPaintMap, {"PaintMap", "DampPaintMap"});
    AddTextures(MLDryPaint, {"DryPaintMap", "DryMaskMap", "DryAttribMap"});
    AddTextures(MLInput, {"PaperHeightField", "DisorderMap", "PinningMap", "NoiseMap", "SmoothNoiseMap",
                          "BrushMarkTexture", "SuminagashiLUT", "FlowVelMap1", "FlowVelMap2"});
    AddTextures(MLTempSDF, {"SDFMap00", "SDFMap01", "SDFMap02"});
    AddTextures(MLScreenCache, {"NewStroke", "NewStrokeBG", "BrushLayer"});
    AddTextures(MLThumbnails, {"MainThumb"});
    AddTextures(MLWetMask2, {"SeepMap"});
    AddTextures(MLPaintMap2, {"PaintMapBar", "SupPaintMap", "DryPaintMapFloat", "FlowBump", "FlowMaskSMap"});
    AddTextures(MLSFX, {"SFXMap", "SrcColMap"});
    AddTextures(MLPickup, {"PickupMap"});
    AddTextures(MLFlowMask, {"FlowMaskMap"});

    // Clamped edges make a sample beyond the border repeat the edge texel instead of fetching from
    // the opposite side of the map.
    for (int i = 0; i < MLTempSDF.Count(); ++i) {
        MLTempSDF[i].Texture.SetMinFilter(miLinear);
        MLTempSDF[i].Texture.SetWrap(twClampToEdge, twClampToEdge);
    }
    // Nearest filtering in both directions returns stored texels unchanged, with no blending
    // between neighbours.
    for (int i = 0; i < MLScreenCache.Count(); ++i) {
        MLScreenCache[i].Texture.SetMinFilter(miNearest);
        MLScreenCache[i].Texture.SetMagFilter(maNearest);
    }
    MLScreenCache.Find("NewStroke")->Blending = bmTransparency;
    MLScreenCache.Find("BrushLayer")->Blending = bmTransparency;
    MLPaintMap2.Find("PaintMapBar")->Texture.SetMinFilter(miLinear);
    MLFlowMask.Find("FlowMaskMap")->Texture.SetWrap(twClampToEdge, twClampToEdge);

    // The sizes the layout declares until start-up sets the simulation dimensions.
    const TPaintSimDimensons d = TPaintSimDimensons::Defaults();
    const TDim2D paint = d.GetPaintMapDim(), lbm = d.GetLBMDim(), dry = d.GetDryMaskDim(),
                 dbl = d.GetDoublePaintDim();
    SetSize(MLWetMask, "MaskMap", paint, tfRGBAFloat16);
    for (const char* n : {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"})
        SetSize(MLLBM, n, lbm, tfRGBAFloat16);
    // Matches the initial PaintMapFormat. Later sizing reads that field instead, so a change of
    // precision reaches the textures only when they are sized again.
    SetSize(MLPaintMap, "PaintMap", paint, tfRGBAFloat32);
    SetSize(MLPaintMap, "DampPaintMap", paint, tfRGBAFloat32);
    for (const char* n : {"DryPaintMap", "DryMaskMap", "DryAttribMap"})
        SetSize(MLDryPaint, n, dry, tfRGBA);
    SetSize(MLFlowMask, "FlowMaskMap", dbl, tfRGBAFloat16);
    SetSize(MLWetMask2, "SeepMap", paint, tfRGBA); // written by the wet-mask pass, texel for texel
    SetSize(MLPaintMap2, "PaintMapBar", paint, tfRGBAFloat32);
    SetSize(MLPaintMap2, "SupPaintMap", paint, tfRGBA);
    // Only the pigment adjuster needs it at the dry-mask size; until then it is as small as a texture
    // gets (a 0 x 0 texture cannot be cleared with its library).
    SetSize(MLPaintMap2, "DryPaintMapFloat", {1, 1}, tfRGBAFloat32);
    SetSize(MLPaintMap2, "FlowBump", dbl, tfRGBAFloat16);
    SetSize(MLPaintMap2, "FlowMaskSMap", dbl, tfRGBAFloat16);
    for (const char* n : {"SDFMap00", "SDFMap01", "SDFMap02"})
        SetSize(MLTempSDF, n, paint, tfRGBA);
    // One texel for the same reason as DryPaintMapFloat above: the libraries can then be cleared
    // as a whole.
    for (const char* n : {"SFXMap", "SrcColMap"})
        SetSize(MLSFX, n, {1, 1}, tfRGBA);
    SetSize(MLPickup, "PickupMap", {128, 128}, tfRGBA);
    for (const char* n : {"NewStroke", "NewStrokeBG", "BrushLayer"})
        SetSize(MLScreenCache, n, paint, tfRGBA);
    SetSize(MLThumbnails, "MainThumb", lbm, tfRGBA);
    SetSize(MLInput, "PaperHeightField", paint, tfRGBA);
    SetSize(MLInput, "DisorderMap", paint, tfRGBA);
    for (const char* n : {"PinningMap", "BrushMarkTexture", "SuminagashiLUT"})
        SetSize(MLInput, n, {1, 1}, tfRGBA);
    MLInput.Find("NoiseMap")->Texture.SetPicture(MakeNoiseMap());
    MLInput.Find("SmoothNoiseMap")->Texture.SetPicture(MakeSmoothNoiseMap());
    // The two fields differ only in their seed, so they share size, scale and tiling but not their
    // swirls.
    MLInput.Find("FlowVelMap1")->Texture.SetPicture(MakeFlowVelMap(21));
    MLInput.Find("FlowVelMap2")->Texture.SetPicture(MakeFlowVelMap(22));

    // Stand-in for the main window's paper library.
    AddTextures(OwnPaperLib, {"PaperSim", "TuftSim", "BCLBM", "BCMask", "BCPaintMap"});
}

std::vector<TGLMaterialLibrary*> TSimTextures::Libraries() {
    // OwnPaperLib is not in this list, so Lib and Tex do not find "MLPaper". The pointers refer to
    // members and are valid only as long as this object.
    return {&MLWetMask,    &MLLBM,      &MLPaintMap,  &MLDryPaint, &MLInput,  &MLTempSDF, &MLScreenCache,
            &MLThumbnails, &MLWetMask2, &MLPaintMap2, &MLSFX,      &MLPickup, &MLFlowMask};
}

TGLMaterialLibrary& TSimTextures::Lib(std::string_view name) {
    for (TGLMaterialLibrary* l : Libraries())
        if (l->Name() == name) return *l;
    throw ELumiwash("Unknown material library: " + std::string(name));
}

TGLTexture& TSimTextures::Tex(std::string_view lib, std::string_view material) {
    // An unknown library already raises inside Lib, so the check below concerns only the material
    // name.
    TGLLibMaterial* m = Lib(lib).Find(material);
    if (!m) throw ELumiwash("Unknown material " + std::string(material) + " in " + std::string(lib));
    return m->Texture;
}

glm::vec4 TSimTextures::PaintMapClearColor() {
    return AlphaModeMan.GetAlphaMode() == laAlphaFromRGB ? glm::vec4(1.0f, 1.0f, 1.0f, 0.0f) : glm::vec4(0.0f);
}

glm::vec2 TSimTextures::DisorderScaledTexel(int x, int y, float scale) {
    const TGLTexture& t = Tex("MLInput", "DisorderMap");
    // The minimum of 1 avoids a division by zero while the map has no size.
    const float w = static_cast<float>(std::max(1, t.Width())),
                h = static_cast<float>(std::max(1, t.Height()));
    // For a map 512 texels wide, x = 1 and scale = 2 give 2 / 512, about 0.0039.
    return {x / w * scale, y / h * scale};
}

void TSimTextures::SetupAuxiliary(const TPaintSimDimensons& dims) {
    const TDim2D paint = dims.GetPaintMapDim(), dbl = dims.GetDoublePaintDim();
    SetupTexture(&Tex("MLPaintMap2", "SupPaintMap"), paint, tfRGBA);
    // The bar takes the same format as the active paint map in SizeFresh, so PaintMapFormat must
    // be set before either method runs.
    SetupTexture(&Tex("MLPaintMap2", "PaintMapBar"), paint, PaintMapFormat);
    SetupTexture(&Tex("MLPaintMap2", "FlowMaskSMap"), dbl, tfRGBAFloat16);
    SetupTexture(&Tex("MLPaintMap2", "FlowBump"), dbl, tfRGBAFloat16);
}

void TSimTextures::SizeFresh(const TActiveLayerMLPPSet& s, const TPaintSimDimensons& dims, bool settledPaint) {
    const TDim2D paint = dims.GetPaintMapDim(), lbm = dims.GetLBMDim(), dry = dims.GetDryMaskDim(),
                 dbl = dims.GetDoublePaintDim();
    s.LBM->SetSizeAndFormat(lbm, tfRGBAFloat16);
    s.LBM->SetMipMap(false);
    s.WetMask->SetSizeAndFormat(paint, tfRGBAFloat16);
    SetupTexture(&Tex("MLWetMask2", "SeepMap"), paint, tfRGBA);
    s.WetMask->SetMipMap(false);
    SetMatLibMipmapping(MLWetMask2, false);
    // Sizes just this one map of the set. Without settled paint the mask and attribute maps are
    // left as they are, so the maps of the set may then differ in size.
    s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryPaintMap"));
    if (settledPaint) {
        s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryMaskMap"));
        s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryAttribMap"));
    }
    s.DryPaint->SetMipMap(false);
    s.FlowMask->SetMipMap(false);
    s.FlowMask->SetSizeAndFormat(dbl, tfRGBAFloat16);
    s.PaintMap->SetSizeAndFormat(paint, PaintMapFormat);
    s.PaintMap->SetMipMap(false);
    SetMatLibMipmapping(MLPaintMap2, false);
}

// The margins count paint-map texels and are scaled to each map's resolution. With a left margin
// of 10 and a dryMaskRatio of 3, the paint, lattice and wet maps change by 10 texels, the flow
// mask by 20 and the dry maps by 30.
void TSimTextures::CropExpand(const TActiveLayerMLPPSet& s, int dryMaskRatio, const TMargin4i& d, float apart) {
    const glm::vec4 paintClear = PaintMapClearColor();
    s.PaintMap->CropExpand(d, paintClear);
    s.LBM->CropExpand(d);
    s.WetMask->CropExpand(d);
    // These helpers lose their contents but keep their old size here; SetupAuxiliary is what fits
    // them to new dimensions. Textures without a size are skipped because they cannot be cleared.
    for (int i = 0; i < MLPaintMap2.Count(); ++i) {
        TGLTexture& t = MLPaintMap2[i].Texture;
        if (t.Width() > 0 && t.Height() > 0) TexOp->ClearTexture(t);
    }
    // Unlike the helpers above, these maps keep their contents and move with the wet mask.
    for (int i = 0; i < MLWetMask2.Count(); ++i)
        TexOp->CropExpand(MLWetMask2[i].Texture, d);
    s.FlowMask->CropExpand(d.Scaled(2.0f));
    const TMargin4i dm = d.Scaled(static_cast<float>(dryMaskRatio));
    // New dry-paint texels take the same clear colour as new paint-map texels, so both read as
    // empty paint in the current alpha mode.
    s.DryPaint->CropExpand("DryPaintMap", dm, paintClear);
    s.DryPaint->CropExpand("DryAttribMap", dm);
    s.DryPaint->CropExpand("DryMaskMap", dm, DryMaskClearColor(apart));
}

void TSimTextures::Reset(const TActiveLayerMLPPSet& s, const TPaintSimDimensons& dims) {
    const TDim2D paint = dims.GetPaintMapDim(), lbm = dims.GetLBMDim(), dry = dims.GetDryMaskDim(),
                 dbl = dims.GetDoublePaintDim();
    const TDim2D small{64, 64};
    auto resetSet = [&](TGLMatLibPingPong* p, TDim2D size, TGLTextureFormat f) {
        // Going through 64 x 64 makes even a map that already has the right size change size on
        // the way, unless the target is 64 x 64 itself. The clear follows each sizing, so the last
        // one acts on the final texture.
        for (TDim2D d : {small, size}) {
            p->SetSizeAndFormat(d, f);
            p->ClearAllTextures();
        }
    };
    auto resetTex = [&](TGLTexture& t, TDim2D size, TGLTextureFormat f) {
        for (TDim2D d : {small, size}) {
            SetupTexture(&t, d, f);
            TexOp->ClearTexture(t);
        }
    };
    resetSet(s.LBM, lbm, tfRGBAFloat16);
    resetSet(s.WetMask, paint, tfRGBAFloat16);
    SetupTexture(&Tex("MLWetMask2", "SeepMap"), paint, tfRGBA);
    resetSet(s.DryPaint, dry, tfRGBA);
    resetSet(s.PaintMap, paint, PaintMapFormat);
    SetupTexture(&Tex("MLPaintMap2", "SupPaintMap"), paint, tfRGBA);
    resetTex(Tex("MLPaintMap2", "PaintMapBar"), paint, PaintMapFormat);
    resetTex(Tex("MLPaintMap2", "FlowMaskSMap"), dbl, tfRGBAFloat16);
    resetTex(Tex("MLTempSDF", "SDFMap00"), paint, tfRGBA);
}

} // namespace lw

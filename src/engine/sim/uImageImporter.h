#pragma once
// The image importer: a picture becomes settled paint (DryPaintMap, DryMaskMap, DryAttribMap) of
// the active layer. The picture is laid one picture pixel per dry-mask texel, centred on the
// paper; the paper grows first when asked to and the picture is larger than the dry-mask map. The
// import runs the import program (ImportDryPaint.fp) in a fixed sequence of stages, each from the
// ping maps into the pong maps, which are then copied back. One instance, owned by the module.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uArtworkAlphaMode.h"
#include "uPaperDimensions.h"
#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

class TGLTexture;
class TGLSLShader;
class TModPaintSim;

enum TImportMode { imOver = 0, imReplace = 1 };

// How the paper grows for a picture (all sizes in texels).
struct TImportGrowth {
    bool Needed = false;      // the picture is wider or taller than the dry-mask map
    bool SizeDiffers = false; // the new paint-map size differs from the present one
    TDim2D NewPaintMapDim;
    TMargin4i Delta; // paint-map texels: left, top, right, bottom
};
// The new paint-map size holds the picture at the paper's dry-mask ratio (each side rounded up to
// a whole paint-map texel, never smaller than now); the growth is centred, the odd texel going to
// the right and the bottom.
TImportGrowth ComputeImportGrowth(TDim2D picture, const TPaintSimDimensons& dims);

class TImageImporter {
public:
    explicit TImageImporter(TModPaintSim& sim);
    TImageImporter(const TImageImporter&) = delete;
    TImageImporter& operator=(const TImageImporter&) = delete;

    // Binds the import program's handler. Called once the module's programs exist.
    void Init();

    TImportMode ImportMode = imReplace;
    int32_t ProcessStage() const { return FProcessStage; }
    void SetProcessStage(int32_t v) { FProcessStage = v; }

    // Runs at the start of every render (a place to look in, or to fail, for tests).
    std::function<void()> OnBeforeRender;

    // One pass of the import program at aWidth x aHeight from the active layer's ping settled maps
    // into their pong maps; false (and nothing more) when the render raised.
    bool RenderToTexture(int32_t aWidth, int32_t aHeight);

    // One stage. aExpandFlag: below 0 ask the user, 0 never grow, above 0 grow without asking.
    // A picture that would need a paper beyond the GPU's texture limit raises ELumiwash before
    // anything changes; a failed render raises ELumiwash after the settled maps were left as
    // they were.
    void ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo, TArtworkAlphaMode aAlphaMode,
                     int32_t aStage);
    // A whole import: stage 0 (growth and undo as asked), the alpha multiplied in for a
    // premultiplied artwork, then stages 1, 1, 1, 2, 2, 2, 3, 4.
    void ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo, TArtworkAlphaMode aAlphaMode);

    // The active layer's settled paint run through PaintSettleFlatten (for the clipboard).
    void FlattenSettledPaint();

    // Handler of the import program.
    void ShImportDryPaintApply(TGLSLShader& s);

private:
    TModPaintSim& FSim;
    int32_t FProcessStage = 1;
    TGLTexture* FInput = nullptr;
    TArtworkAlphaMode FAlphaMode = laStraightRGBA;
    TGLTexture* FTargetTex[3] = {nullptr, nullptr, nullptr};
    std::string FLastRenderError;
};

// Decodes a PNG or JPEG file and imports it whole into the active layer (the paper grows without
// asking when aExpand, undo saved). Raises ELumiwash with a clear message when the file cannot be
// read or decoded, is empty, or needs a paper beyond the GPU's limit; nothing is changed then.
void ImportImageFile(TModPaintSim& sim, const std::filesystem::path& file, bool aExpand);

} // namespace lw

#pragma once
// The image importer: a picture becomes settled paint (DryPaintMap, DryMaskMap, DryAttribMap) of
// the active layer. The picture is laid one picture pixel per dry-mask texel, centred on the
// paper; the paper grows first when asked to and the picture is larger than the dry-mask map. Each
// stage renders the import scene (TModPaintSim::ImportScene) with the simulation camera through
// the renderer "ImageImporter_FBORenderer" into the pong maps: the base plane copies the ping maps
// (ShTexSimple), the picture plane over it runs the import program (ImportDryPaint.fp) where the
// picture lies; the pong maps are then copied back. One instance, owned by the module.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uArtworkAlphaMode.h"
#include "uGLFBORenderer.h"
#include "uGLTexture.h"
#include "uPaperDimensions.h"
#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

class TGLTexture;
class TGLSLShader;
class TGLPlane;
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

// Sizes target to a texture of textureDim at the texel size of master, a plane showing a texture of
// artworkTexDim (master height / artwork height per texel), and centres it on master (both laid
// on the paper under parents without transforms of their own). With roundOffForExactTexel an odd
// leftover (artwork minus texture) moves the plane half a texel toward the first column and row,
// so that its edges lie on texel edges.
void AlignGLPlaneByTexelSize(const TGLPlane& master, TGLPlane& target, TDim2D textureDim,
                             TDim2D artworkTexDim, bool roundOffForExactTexel);

class TImageImporter {
public:
    explicit TImageImporter(TModPaintSim& sim);
    TImageImporter(const TImageImporter&) = delete;
    TImageImporter& operator=(const TImageImporter&) = delete;

    // Binds the programs' handlers, prepares the renderer (the simulation camera, colour cleared,
    // no depth) and gives the import scene's materials their programs. Called once the module's
    // programs exist.
    void Init();
    TGLFBORenderer& FBORenderer() { return FFBORenderer; }

    TImportMode ImportMode = imReplace;
    int32_t ProcessStage() const { return FProcessStage; }
    void SetProcessStage(int32_t v) { FProcessStage = v; }

    // Runs at the start of every render (a place to look in, or to fail, for tests).
    std::function<void()> OnBeforeRender;

    // One render of the import scene at aWidth x aHeight from the active layer's ping settled maps
    // into their pong maps; false (and nothing more) when the render raised. DCImport is hidden
    // again however the render ends.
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

    // The settings' "Run": one stage of the picture of the material "ImportImage" at the present
    // size, without undo, at ProcessStage and the artwork's alpha mode.
    void RunProcessStage();

private:
    TModPaintSim& FSim;
    int32_t FProcessStage = 1;
    TGLTexture* FInput = nullptr;
    TArtworkAlphaMode FAlphaMode = laStraightRGBA;
    TGLTexture* FTargetTex[3] = {nullptr, nullptr, nullptr};
    std::string FLastRenderError;
    TGLFBORenderer FFBORenderer{"ImageImporter_FBORenderer"};
    TTexSimpleParams FBaseInput; // the base plane's sources: settled paint, dry mask, dry attributes
    // A premultiplied artwork's settled paint made straight for stage 0.
    TGLTexture FStraightPaint;
    bool FStraightSource = false;
    TGLTexture* PaintSource();  // the settled paint the stage reads
    void AssignScenePrograms(); // the import scene's materials draw with the module's programs
};

// After a dry stroke map was loaded into the active layer's DryMaskMap: the wet mask's MaskMap is
// re-derived from it (ImportDryMask.fp): paper under the loaded strokes is dry and has seen no
// water, so that a later dry-mask fill keeps the loaded marks; elsewhere the wet mask is kept.
void ApplyImportedDryMask(TModPaintSim& sim);

// Decodes a PNG or JPEG file and imports it whole into the active layer (the paper grows without
// asking when aExpand, undo saved). Raises ELumiwash with a clear message when the file cannot be
// read or decoded, is empty, or needs a paper beyond the GPU's limit; nothing is changed then.
void ImportImageFile(TModPaintSim& sim, const std::filesystem::path& file, bool aExpand);

} // namespace lw

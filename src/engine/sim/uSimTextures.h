#pragma once
// The simulation's textures: the material libraries of the simulation maps (their names, sizes,
// formats and filters, the pictures the layout carries), the stand-in for the main window's paper
// library, the paint map's format and the clear colours; the maps sized, cropped or reset when the
// simulation dimensions change. Owned by the simulation module (uPaintSim.h), which tells the paper,
// the camera and the main window around a change. Main thread only.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLMaterial.h"
#include "uPaperDimensions.h"
#include "uSimBase.h"

namespace lw {

struct TActiveLayerMLPPSet;

class TSimTextures {
public:
    // The libraries and their maps at the default simulation dimensions.
    TSimTextures();
    TSimTextures(const TSimTextures&) = delete;
    TSimTextures& operator=(const TSimTextures&) = delete;

    TGLMaterialLibrary MLWetMask{"MLWetMask"}, MLLBM{"MLLBM"}, MLPaintMap{"MLPaintMap"},
        MLDryPaint{"MLDryPaint"}, MLInput{"MLInput"}, MLTempSDF{"MLTempSDF"}, MLScreenCache{"MLScreenCache"},
        MLThumbnails{"MLThumbnails"}, MLWetMask2{"MLWetMask2"}, MLPaintMap2{"MLPaintMap2"}, MLSFX{"MLSFX"},
        MLPickup{"MLPickup"}, MLFlowMask{"MLFlowMask"};
    // Stands in for the main window's paper library: "PaperSim", "TuftSim", "BCLBM", "BCMask",
    // "BCPaintMap".
    TGLMaterialLibrary OwnPaperLib{"MLPaper"};

    std::vector<TGLMaterialLibrary*> Libraries();
    // A library or a map by name; raises ELumiwash for an unknown name.
    TGLMaterialLibrary& Lib(std::string_view name);
    TGLTexture& Tex(std::string_view lib, std::string_view material);

    // Float32 paint maps (else float16).
    bool HighPrecision = true;
    TGLTextureFormat PaintMapFormat = tfRGBAFloat32;
    TGLTextureFormat PigmentAdjustmentTempFormat = tfRGBAFloat32;

    // White with no alpha where the alpha comes from RGB, else clear.
    static glm::vec4 PaintMapClearColor();
    static glm::vec4 DryMaskClearColor(float apart) { return {apart, 0.0f, 0.0f, 0.0f}; }
    static glm::vec4 PackedDryMaskClearColor(float apart) { return {apart, 0.0f, apart, 0.0f}; }
    // A texel of the disorder map in texture coordinates, times scale.
    glm::vec2 DisorderScaledTexel(int x, int y, float scale);

    // The active set's maps and the module's own at dims, made anew (the dry mask and attributes
    // only with settled paint); the auxiliary maps are SetupAuxiliary's.
    void SizeFresh(const TActiveLayerMLPPSet& s, const TPaintSimDimensons& dims, bool settledPaint);
    // The active set's maps cropped or expanded by d (paint-map texels; the dry maps by the dry-mask
    // ratio, the flow mask twice), the module's paint-map helpers cleared; new dry-mask texels take
    // the clear colour of apart.
    void CropExpand(const TActiveLayerMLPPSet& s, int dryMaskRatio, const TMargin4i& d, float apart);
    // The supplementary paint map, the advection bar, the flow-mask smoothing and flow bump at dims.
    void SetupAuxiliary(const TPaintSimDimensons& dims);
    // Every map of the active set and the module's helpers remade (through a small size) and cleared.
    void Reset(const TActiveLayerMLPPSet& s, const TPaintSimDimensons& dims);
};

} // namespace lw

#pragma once
// The format converter's operations on stored textures: what loading an artwork of an older data
// version runs on each layer (docs/layers.md, "Format conversions"), and the simulation's handler of
// the artwork reader's version event. Each fills a TFormatConverter record and runs ShConvertFormat
// or ShConvertFormatHD over the target through TexOp with that record as the draw's input.
// Main thread, with the module initialised.
#include <array>
#include <cstdint>

namespace lw {

class TModPaintSim;
class TGLTexture;

// The layer's flow map from an old flow texture (wet mask r, g) and an old mask texture (aggregates
// r, g), packed as the layer form packs them ("ConvertFormatTo14 as FlowMap").
void ConvertFormatTo14(TModPaintSim& sim, TGLTexture& oldFlow, TGLTexture& oldMask, TGLTexture& flowMap);
// Rebuilds a dry mask of the first packed version from itself (r, g) and the dry paint (r, g).
void FixDryMaskVersion15(TModPaintSim& sim, TGLTexture& dryMask, TGLTexture& dryPaint);
// The mode-2 dry-mask conversion: apart value param[1] becomes param[0] (all zero keeps the mask).
void DryMaskConvertFormatMode2(TModPaintSim& sim, TGLTexture& dryMask, std::array<float, 4> param);
// Merges the wet part of settled paint into the dry-brush channel ("Merging SP_Wet to SP_FB...").
void ConvertDryAttribMapMergeSP_WetIntoSP_FB(TModPaintSim& sim, TGLTexture& dryMask);
// The merge over the whole artwork ("Merging SP_Wet to SP_FB for all layers..."): the active
// layer's dry mask, then each inactive layer's own dry mask while the layers keep their dry masks in
// the plain form (the packed form holds the dry attributes where the plain one holds the wet settled
// paint, so there is nothing to merge and the attributes must stay).
void ConvertDryAttribMapMergeSP_WetIntoSP_FB_All(TModPaintSim& sim);
// An older artwork's inactive layers made ready for the dry attribute map: the z and w channels of
// each inactive layer's own dry mask cleared to 0 ("ConvertToUseDryAttribMap..."). The active
// layer's maps stay as they are.
void ConvertToUseDryAttribMap(TModPaintSim& sim);
// Apart value oldValue becomes newValue ("ConvertFormatToUseDefaultApart..."); the module's default
// apart value becomes newValue.
void ConvertToApartDefaultValue(TModPaintSim& sim, TGLTexture& dryMask, float newValue, float oldValue);
// Swaps the dry-mask channels y and w of the active layer and of the first inactive layer.
void DryMaskConvertFormat(TModPaintSim& sim);
// The version event (current version, stored version): stored versions 2, 3 and 4 convert the old
// layer format; version 2 also swaps the dry-mask channels.
void OnArtworkDataVersion(TModPaintSim& sim, int32_t currentVersion, int32_t storedVersion);

} // namespace lw

#pragma once
// The distance maps of the paint layers. Every layer i has a map "SDFMap%02d" in the module's
// MLTempSDF library, made from the layer's wet mask (the live MaskMap for the active layer, the
// stored Ly0FlowMap for the others) by the pass FBOSDFGen. The maps feed the second colour-advection
// pass (edge drift), the lift passes, the wet-area views and the debug view. One instance,
// SDFGenerator. Main thread only.
//
// Encoding (RGBA8, one texel per paint texel): r = distance into the wet area, 0 at its edge,
// rising to 1 at kRange texels in; g = the same distance out of the wet area over dry paper;
// b = 1 where the texel is wet; a = 1. The edge lies half-way between a wet and a dry texel, so a wet
// texel beside a dry one holds 0.5 / kRange.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uGLPassChanges.h"
#include "uGLTexture.h"
#include "uTypes.h"

namespace lw {

class TGLMaterialLibrary;
class TGLSLShader;
class TModPaintSim;
class TViewCache;

class TSDFGenerator {
public:
    // Distance in paint texels at which the encoded value reaches 1.
    static constexpr float kRange = 16.0f;
    // Paint texels per side of the blocks that tell where an edge may be near (kBlock in SDFGen.fp).
    static constexpr int kBlock = 8;

    TSDFGenerator();
    ~TSDFGenerator();
    TSDFGenerator(const TSDFGenerator&) = delete;
    TSDFGenerator& operator=(const TSDFGenerator&) = delete;

    // ---- fields, in the order the rest of the program knows them
    TGLMaterialLibrary* Library = nullptr;
    TDim2D MapDim;
    TGLTexture* SourceMask = nullptr;
    int32_t SourceIsStored = 0;
    TGLTexture* TargetMap = nullptr;

    // Milliseconds of the last GenerateForLayer (timed in debug mode only).
    double LastGenerateMs = 0.0;
    // How the frame end last made the active layer's map: not at all, whole, or over the part its
    // wet mask changed in (tests, benches).
    enum TMade { mdNone, mdWhole, mdPart };
    TMade LastActiveMade = mdNone;
    // Debug mode of the settings window; empty: off.
    std::function<bool()> DebugMode;
    // The brush's stroke rectangle at a paint-map size (scissored expansion); empty: the whole map.
    std::function<TMyRect(TDim2D paintDim)> StrokeRect;

    // Installs FBOSDFGen's callbacks and the two apply handlers on the module and binds its MLTempSDF.
    void Bind(TModPaintSim& sim);
    // Removes what Bind installed (the module's end, tests).
    void Unbind();
    TModPaintSim* Module() const { return FSim; }

    void SetLibrary(TGLMaterialLibrary* lib) { Library = lib; }
    // Every map to that size, RGBA8, shown with ShTexVis.
    void SetDimensions(TDim2D d);
    // A map for a new layer at the end; DeleteMap(i) removes layer i's map: the maps after it move
    // down one index (their content with them) and each map keeps the name of its index.
    void AddMap();
    void DeleteMap(int32_t index);
    // Adds or removes maps at the end until there is one per layer.
    void MatchLayerCount(int32_t layers);
    int32_t MapCount() const;
    TGLTexture* GetMap(int32_t index) const; // nullptr when there is no such map
    static std::string MapName(int32_t index);

    void GenerateForLayer(int32_t layer);
    // Frame end: the active layer's map, unless an enabled view cache has not asked for it, or
    // nothing it is made from changed since this made it last (the same texels would come out).
    void UpdateActiveLayer(TViewCache* cache);
    void GenerateAllLayers();
    // Grows the active layer's wet area in its map by the sample delta, count times.
    void Expand(int32_t count, bool scissored);
    void RenderSDF(TGLTexture& source, TGLTexture& target, int32_t stored);

private:
    // The passes of one generation, in order; the last writes the layer's map with ShSDFGen, the
    // others run the generator's own variants of the same program.
    enum TSweep { swMask, swBlock, swNear, swRow, swMap, swCount };
    void ApplyGen(TGLSLShader& s);
    void ApplyExpand(TGLSLShader& s);
    void SetCommonUniforms(TGLSLShader& s) const;
    TGLTexture& SweepTarget();
    // What the active layer's map was made from, and the map and the scratch maps as it left them
    // (objects, write counts, sizes and the settings the programs read).
    struct TActiveStamp {
        TMapRead Mask;
        uint64_t Map = 0, MapCount = 0, Scratch[4][2] = {};
        TDim2D Dim, Lattice, DryMask;
        float SampleDelta = 0.0f;
        bool Diagonal = false;
        bool operator==(const TActiveStamp&) const = default;
        // Equal but for the wet mask.
        bool SameBut(const TActiveStamp& o) const;
    };
    bool ActiveStamp(int32_t active, TActiveStamp& out) const;
    // The map texels whose wet mask texel changed since the stamp; false: unknown.
    bool MaskChangedSince(const TActiveStamp& then, TMyRect& box) const;
    TActiveStamp FActiveMade;
    bool FActiveMadeValid = false;
    void MakeActive(int32_t active);
    // The part of the maps a generation draws (map texels; empty: all of them).
    TMyRect FPart;
    TModPaintSim* FSim = nullptr;
    std::unique_ptr<TGLSLShader> FSweepShader[swMap];
    // Paint size, RGBA8: the wet texels (r); the row distances (r, texels / 255) with the wet flag (b),
    // also Expand's scratch target.
    TGLTexture FMask, FRowMap;
    // One texel per block of paint texels: which kinds the block holds; whether it is near an edge.
    TGLTexture FBlockMap, FNearMap;
    int FSweep = swMap;
};

extern TSDFGenerator SDFGenerator;

// The active layer's distance map (GetMap of the active index; the module's "SDFMap00" while the
// generator is not bound or has no map for it). Every pass that reads "the" distance map reads this.
TGLTexture& ActiveDistanceMap(TModPaintSim& sim);
// Layer i's distance map, or nullptr.
TGLTexture* LayerDistanceMap(TModPaintSim& sim, int32_t i);

} // namespace lw

#pragma once
// The program's composition root for the painting: the settings-side value objects the panels
// stand for (paper material, layers, colours) over the module's settings model, and the binding of
// every engine hook whose owner exists. TSimStartup owns one and runs it; a host that builds more
// of the program (the main window, the stroke recorder) binds its own hooks afterwards and checks
// what is still empty with EmptyHooks.
//
//   TSimComposition c(sim);        // after sim.CreateSimulationObjects()
//   c.BindObjects();               // the hooks of the objects made so far
//   sim.Init(); c.BindInitialised(); // the rest, then the panels' values go out once
//   c.ReportEmptyHooks();          // the start-up self-check, on the debug console
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uArtworkInfo.h"
#include "uColorAlphaSwitch.h"
#include "uPanelValues.h"
#include "uPaperMatValues.h"
#include "uPaperTextures.h"

namespace lw {

class TModPaintSim;
class TColorBlurPasses;
class TGLTexture;
class TFullModeStampPasses;
class TFlowMaskPasses;
class THookRegistry;

class TSettingsModel;

// Every view cache dirty by content and, unless the screen cache keeps three stacks, its layer 1
// drawn again at once: after a change to how the painting is drawn, not to its data.
void RefreshRendering();
// The flow-mask velocity list's index for the flow mask's and the bump's switches: "Map2" (1) while
// the flow mask is off, else "Bump" (2) with the bump and "Map1" (0) without.
int FlowVelocityModeOf(bool flowMaskEnabled, bool bumpEnabled);
// The damp-paint exchange's wetness threshold of the developer page's value 0..1: 0.001 .. 0.1.
float DampExchangeThresholdOf(float value);
// The developer's layer-activity lines: the active index (layer < 0), else one layer's flag.
std::string FormatLayerActivity(int32_t activeIndex, int32_t layer, bool active);
// The settled-paint imprint's transit t: graininess 1 - t/2 and softness t/2 (their handlers run),
// then the view redraws.
void ApplyImprintTransit(TSettingsModel& m);

class TSimComposition {
public:
    // The value objects over sim.Settings; nothing is bound yet. sim outlives this object.
    explicit TSimComposition(TModPaintSim& sim);
    // Empties every hook this object bound that points into it.
    ~TSimComposition();
    TSimComposition(const TSimComposition&) = delete;
    TSimComposition& operator=(const TSimComposition&) = delete;

    TPaperMaterialValues PaperMat;
    TLayersPanelValues Layers;
    TColorPanelValues Colors;
    // The colour panel's RGBA switch over Colors; its engine hooks are bound here, the artwork
    // file's and the layers panel's by the colour panel's binding.
    TRGBAModeSwitch RGBASwitch;
    // The paper's height field and disorder map from a paper preset's data folder.
    TPaperTextureLoader PaperTextures;

    // The settings window's undo-level list shows the automatic level in its first entry
    // ("Auto(N)"); empty: the caption is only kept in AutoUndoLevelCaption.
    std::function<void(const std::string& caption)> ShowAutoUndoLevel;
    std::string AutoUndoLevelCaption;
    // The effects counter's dry-paper event first lets the main window leave its idle state.
    std::function<void()> OnDryPaperResetIdle;
    // The drying flash went on or off: the main window wakes a parked loop, whose last frame still
    // shows the paint with the flash's state before (dried strokes stayed a fifth towards white
    // until the view moved).
    std::function<void()> OnDryingFlashChanged;
    // The display mode changed (the cached-rendering list, which the oil and floating-ink modes set
    // too): the main window draws its views again at its next frame, a parked loop included (the
    // canvas kept the picture of the mode before until the pointer came over it).
    std::function<void()> OnDisplayModeChanged;

    // Binds the hooks of the module's simulation objects (paper, brush head, stepper, passes,
    // caches, display handlers) to their owners. Call after CreateSimulationObjects; again is harmless.
    void BindObjects();
    // After TModPaintSim::Init: binds what Init made (undo manager, caches) and sends the panels'
    // current values to the engine once, as a restore of the panels does.
    void BindInitialised();

    // The developer page's rows that reach the simulation (uSimCompositionDevRows.cpp; BindInitialised).
    void BindDeveloperRows();
    // The flow-mask, apart-generation and workbench rows (uSimCompositionDevCommands.cpp).
    void BindDeveloperCommands();

    // The end-of-frame bookkeeping of the main view: with the automatic undo level asked for and
    // the brush not stroking, the level is worked out from the GPU tier and shown.
    void UpdateGPUMemoryUsage();

    // The overlay and underlay controls' values the artwork file writes and reads: alpha, eye and
    // blend mode act on the overlay and underlay images; the lightbox level and the underlay's voxel
    // flag are kept as read.
    TOverlayUnderlayValues OverlayUnderlayValues() const;
    void SetOverlayUnderlayValues(const TOverlayUnderlayValues& v);

    // "Struct.Member" of every optional hook the engine reads that is still empty.
    std::vector<std::string> EmptyHooks() const;
    // The start-up self-check: one debug-console line per empty hook, then their count.
    void ReportEmptyHooks() const;
    // Hands every engine host this composition reaches to the program's hook registry.
    void WatchHosts(THookRegistry& Registry) const;

private:
    void BindSettingsHandlers();
    // The paper dryer's and the effects counter's hooks (BindObjects calls it).
    void BindPaperDryerAndEffects();
    void BindSettlerAndLifter(); // uSimCompositionSettler.cpp
    void BindSettleOverlay();    // uSimCompositionSettler.cpp
    void BindArtworkInfo(); // uSimCompositionArtwork.cpp
    void BindRGBASwitch();  // uSimCompositionAlpha.cpp
    void UnbindRGBASwitch();
    void BindBrushMarks(); // uSimCompositionBrushMarks.cpp
    // The ink drops' hooks and the sprayer controls (uSimCompositionParticles.cpp).
    void BindParticles();
    // The settings' import group and the importer (uSimCompositionImport.cpp; BindInitialised).
    void BindImageImporter();
    bool FImporterBound = false;
    bool FDeveloperRowsBound = false;
    void AppendEmptyParticleHooks(std::vector<std::string>& empty) const;
    bool FParticlesBound = false;
    TOverlayUnderlayValues FRefImages;
    // The distance maps and the full-mode passes: colour blur, 2-D stamps, flow masks
    // (uSimCompositionFullMode.cpp); the unbinding runs first in the destructor.
    void BindFullModePasses();
    void UnbindFullModePasses();
    std::unique_ptr<TColorBlurPasses> FColorBlur;
    std::unique_ptr<TFullModeStampPasses> FStampPasses;
    std::unique_ptr<TFlowMaskPasses> FFlowMask;
    bool FLayerEventsWrapped = false;
    // The brush loading's colours as the loading swatch beside the brush hint draws them, rebuilt
    // when the loading's revision changes.
    TGLTexture* LoadingSwatchTexture();
    std::unique_ptr<TGLTexture> FLoadingTex;
    uint64_t FLoadingTexRevision = ~uint64_t(0);
    TModPaintSim& FSim;
    std::vector<int> FTokens;
};

} // namespace lw

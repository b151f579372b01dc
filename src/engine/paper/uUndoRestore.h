#pragma once
// The simulation module's two handlers around every undo and redo restore: before it, the active
// layer moves off a layer that a redo is about to delete; after it, the water velocities, the
// supplementary paint, the paper's mipmaps, the thumbnails, every layer's distance map and the
// reference-image previews are brought up to date. The module creates one, fills the hooks and
// binds it to its undo manager. Main thread only.
#include <functional>

#include "uUndoManager.h"
#include "uUndoOperation.h"

namespace lw {

class TPaper;
class TGLSLShader;

// What the handlers reach beyond the paper; an unassigned hook is skipped.
struct TUndoRestoreHooks {
    std::function<void()> RestartSettleOverlayTimer; // the settle-paint overlay's ReStartTimer(true)
    std::function<void()> RefreshLayerThumbnails;    // the settings window's layer thumbnails
    std::function<void()> GenerateAllDistanceMaps;   // every layer's distance map
    std::function<void()> MarkCachesDirtyByContent;
    // The module's counted render-to-bitmap bracket.
    std::function<void()> BeforeRenderToBitmap;
    std::function<void()> AfterRenderToBitmap;
    // The underlay's 100-pixel thumbnail into the layer panel's underlay loader.
    std::function<void()> RenderUnderlayThumbnail;
    std::function<void()> UpdateUnderlayLoaderHint; // hint and caption
    std::function<void()> UpdateOverlayLoaderHint;
};

class TUndoRestoreHandlers {
public:
    // shUndoDist writes the rest state of "Dist1Map" (target 0) and "Dist2Map" (target 1); null
    // skips the velocity reset.
    TUndoRestoreHandlers(TPaper& aPaper, TGLSLShader* shUndoDist) : FPaper(aPaper), FShUndoDist(shUndoDist) {}

    void DoBeforeUndoRedoRestore(const TUndoOperation& Op, TIsUndoRedo IsUndoRedo);
    void DoAfterUndoRedoRestore(const TUndoOperation& Op, TIsUndoRedo IsUndoRedo);
    // Assigns both handlers to the manager's restore events.
    void Bind(TUndoManager& Manager);

    TUndoRestoreHooks Hooks;

private:
    void ResetVelocityDistributions();

    TPaper& FPaper;
    TGLSLShader* FShUndoDist;
};

} // namespace lw

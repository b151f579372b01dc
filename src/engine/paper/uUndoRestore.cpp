/*
 * Runs the work that surrounds an undo or redo restore. Binding puts two callbacks on the undo
 * manager: the first may move the active layer before the copies go back, the second resets the
 * velocity maps, refreshes the paper and then calls the assigned hooks in a fixed order. Thumbnail
 * and hint updates run last, inside the render-to-bitmap bracket.
 */
#include "uUndoRestore.h"

#include "GLMatLibPingPong.h"
#include "uGLShader.h"
#include "uPaper.h"

namespace lw {

// Both lambdas hold this, so the object must stay at its address for as long as the manager can
// raise the events.
void TUndoRestoreHandlers::Bind(TUndoManager& Manager) {
    Manager.OnBeforeUndoRedoRestore = [this](const TUndoOperation& op, TIsUndoRedo k) {
        DoBeforeUndoRedoRestore(op, k);
    };
    Manager.OnAfterUndoRedoRestore = [this](const TUndoOperation& op, TIsUndoRedo k) {
        DoAfterUndoRedoRestore(op, k);
    };
}

void TUndoRestoreHandlers::DoBeforeUndoRedoRestore(const TUndoOperation& Op, TIsUndoRedo) {
    if (Hooks.RestartSettleOverlayTimer) Hooks.RestartSettleOverlayTimer();
    if (Op.ActionType == uaLayerDeleteRev && FPaper.LayerManager) {
        // A redo is about to delete layer Param: move the active layer where the delete leaves it.
        TLayerManager& lm = *FPaper.LayerManager;
        int32_t beforeDeletion = 0;
        const int32_t next = lm.GetNextActiveLayerIndex(Op.Param, beforeDeletion);
        if (next >= 0 && next < lm.Count()) lm.DoSetActiveLayerIndex(next, false);
    }
}

void TUndoRestoreHandlers::ResetVelocityDistributions() {
    if (!FShUndoDist || !FPaper.LayerManager || !TexOp) return;
    TGLMatLibPingPong* lbm = FPaper.LayerManager->ActiveMLPPSet().LBM;
    if (!lbm) return;
    const int d1 = lbm->IndexOf("Dist1Map"), d2 = lbm->IndexOf("Dist2Map");
    if (d1 < 0 || d2 < 0) return;
    // One pass writes both pong sides; copying them to ping leaves the two sides of each map
    // equal, whichever is read next.
    TexOp->ProcessTexture(TGLTextureArray{lbm->PongTex(d1), lbm->PongTex(d2)}, *FShUndoDist);
    lbm->CopyPongToPing(d1);
    lbm->CopyPongToPing(d2);
}

void TUndoRestoreHandlers::DoAfterUndoRedoRestore(const TUndoOperation& Op, TIsUndoRedo) {
    ResetVelocityDistributions();
    if (FPaper.LayerManager) {
        FPaper.ClearSupPaintMap();
        FPaper.OnUndoRedoRestore();
    }
    if (Hooks.RefreshLayerThumbnails) Hooks.RefreshLayerThumbnails();
    if (Hooks.GenerateAllDistanceMaps) Hooks.GenerateAllDistanceMaps();
    if (Hooks.MarkCachesDirtyByContent) Hooks.MarkCachesDirtyByContent();
    // A local object closes the bracket in its destructor, so AfterRenderToBitmap also runs when a
    // thumbnail or hint hook throws.
    struct TBracket {
        const TUndoRestoreHooks& H;
        explicit TBracket(const TUndoRestoreHooks& h) : H(h) {
            if (H.BeforeRenderToBitmap) H.BeforeRenderToBitmap();
        }
        ~TBracket() {
            if (H.AfterRenderToBitmap) H.AfterRenderToBitmap();
        }
    } bracket(Hooks);
    const TUndoAction a = Op.ActionType;
    if ((a == uaSnapDown || a == uaSnapDownRev || a == uaUnderlayOnly) && Hooks.RenderUnderlayThumbnail)
        Hooks.RenderUnderlayThumbnail();
    if (a == uaUnderlayOnly && Hooks.UpdateUnderlayLoaderHint) Hooks.UpdateUnderlayLoaderHint();
    // An overlay clear is undone from its copy too, so the loader shows the picture again.
    if ((a == uaOverlayOnly || a == uaOverlayClear) && Hooks.UpdateOverlayLoaderHint)
        Hooks.UpdateOverlayLoaderHint();
}

} // namespace lw

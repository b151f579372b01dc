#pragma once
// What the layer and artwork operations of the simulation module (reordering, merging, crop/expand,
// flips, the layer count) need of the main window and its panels. An empty entry does nothing
// (or gives the default noted); the owner binds it when it exists.
#include <cstdint>
#include <functional>
#include <string>

#include "uTypes.h"

namespace lw {

struct TLayerOpsHooks {
    // The main viewer's buffer, frozen while layers are exchanged so that no half-done frame shows.
    std::function<void()> FreezeViewer, MeltViewer;
    // The layer thumbnails' tree: no row updates between Begin and End.
    std::function<void()> BeginTreeUpdate, EndTreeUpdate;
    // The wait cursor, shown for a whole merge, crop/expand or conversion.
    std::function<void(bool Show)> WaitCursor;
    // The screen hint line and its "done" form.
    std::function<void(const std::string&Text)> ScreenHint, ScreenHintDone;
    // The settings window's layer thumbnails.
    std::function<void()> RefreshSettingsThumbnails;
    // The layer panel swaps two rows (with their colours when asked).
    std::function<void(int32_t Row0, int32_t Row1, bool SwapColour)> SwapLayerRows;
    // In select-active-layer mode the layer thumbnails re-apply the active layer from one row to another.
    std::function<void(int32_t From, int32_t To)> ReapplyActiveLayer;
    // The layer thumbnails select the row of the active layer.
    std::function<void(int32_t Row)> SelectLayerRow;
    // The layer thumbnails: visibility list of Count rows (all visible), and their interface for Count.
    std::function<void(int32_t Count)> SetThumbnailLayerCount;
    // The current artwork file: its status follows the paper's content (unsaved / new blank).
    std::function<void(bool HasContent)> SetFileStatus;
    // The current artwork file's version (-1: not saved yet) and the move to the version written now.
    std::function<int32_t()> ArtworkFileVersion;
    std::function<void()> FileVersionToSave;
    // The main window's debug texture planes: visible, and rebuilt for the paper's dimensions.
    std::function<bool()> DebugPlanesVisible;
    std::function<void(TDim2D PaintDim)> RebuildDebugPlanes;
    // Before a merge with settling: the dry mask filled, then the top layer's paint settled.
    std::function<void()> DryMaskFill;
    std::function<void()> SettleTopLayer;
    // The overlay, underlay and big-reference images, each only when loaded: flip (vertical or
    // horizontal), and their dimension scale before the paper changes size.
    std::function<void(bool Vertical)> FlipReferenceImages;
    std::function<void()> UpdateReferenceDimScale;
    // The main window renders at once.
    std::function<void()> RenderNow;
};

} // namespace lw

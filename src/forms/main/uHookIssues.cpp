// The entries of the host structs that stay empty until an open issue builds their owner, each with
// that title, and the entries whose emptiness is an answer of their own.
#include "uHookSelfCheck.h"

namespace lw {

namespace {

// The titles of the open issues that fill entries.
const char* const kReferences =
    "Reference images: overlay, underlay and big-reference panels with lightbox, paste, "
    "auto-reload and image sequences";

} // namespace

void DescribeWaitingHooks(THookRegistry& r) {
    const auto waits = [&r](const char* title, std::initializer_list<const char*> entries) {
        for (const char* e : entries)
            r.Waits(e, title);
    };

    // Entries that fall back on their owner's own object or answer, and seams for tests.
    for (const char* e : {
             "TPaintSimHost.DCSimScene",
             "TPaintSimHost.DCSimPaper",
             "TPaintSimHost.SimPaper",
             "TPaintSimHost.GLProxyCachedObjects",
             "TPaintSimHost.DCBoundaryCondition",
             "TPaintSimHost.DCBCMask",
             "TPaintSimHost.DCBCLBM",
             "TPaintSimHost.DCBCPaintMap",
             "TPaintSimHost.DCBrushTurnAndBase",
             "TPaintSimHost.GLSprayerRing",
             "TPaintSimHost.PaperLibrary",
             "TPaintSimHost.DCImport",
             "TPaintSimHost.DCImportTarget",
             "TPaintSimHost.GLPlaneImportBase",
             "TPaintSimHost.GLPlaneImport",
             "TPaintSimHost.SnapshotRoot",
             "TMainWindowHost.AverageFPS",
             "TPaintSimHost.MainViewCamera",
             "TPaintSimHost.FBOBrushLayer",
             "TPaintSimHost.ReadGLContextInfo",
             "TPaintSimHost.RecoverFromBrushDown",
             "TPaintSimHost.RestartApplication",
             "TTexOpHost.MainRenderingContext",
             "TBrushSettingsHost.PaintMapHeight",
             "TBrushHeadHost.DryMaskDim",
             "TBrushHeadHost.DryMaskTextureDim",
             "TBrushHeadHost.CopyDryMaskPingToPong",
             "TBrushHeadHost.ClearAfterErasing",
             "TBrushHeadHost.Stamp2DEnabled",
             "TBrushHeadHost.Stamp2DRect",
             "TRGBASwitchHooks.Confirm",
             "TDialogSetPaperSizeHost.RunModal",
             "TDialogSnapshotHost.RunModal",
             "TFormBatchProcessHost.RunModal",
             "TFormBatchProcessHost.ConverterAvailable",
             "TDialogSnapshotHost.BeforePreviewRender",
             "TFrColorsHost.ShowInformation",
             "TUndoMainWindowHooks.ProcessMessages",
             // The layer panel follows the layer operations that a restore runs (their refresh
             // re-reads the rows, the selection and the thumbnails), so an undo needs no row hooks.
             "TUndoMainWindowHooks.LayerPanelBeginUpdate",
             "TUndoMainWindowHooks.LayerPanelEndUpdate",
             "TUndoMainWindowHooks.LayerPanelAddOneLayer",
             "TUndoMainWindowHooks.LayerPanelSelectRow",
             "TUndoMainWindowHooks.LayerPanelRefreshThumbnail",
             // Bound while the system-information window shows, empty while nobody listens.
             "TJoystickRelay.SystemInfo",
             "TJoystickRelay.SystemInfoChecked",
         })
        r.Optional(e);

    waits(kReferences, {
                           "TAADisplaySnapHost.SnapDown",
                       });
}

} // namespace lw

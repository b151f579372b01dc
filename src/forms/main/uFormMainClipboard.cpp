// The main window's Copy and Paste (Paint menu, Ctrl+C and Ctrl+V) over the system clipboard, the
// overlay and underlay planes, and the brush handle's rescaling when the paper changes size.
#include "uClipboardOps.h"
#include "uFormMain.h"
#include "uQtClipboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <cstring>

#include "uArtworkOps.h"
#include "uBrushVisuals.h"
#include "uDialogSnapshotBinding.h"
#include "uExtraImage.h"
#include "uGLContext.h"
#include "uOverlayPlanes.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uTranslate.h"

namespace lw {

void TFormMain::CreateClipboardActions() {
    TMainWindow& logic = *FLogic;
    FOverlayPlanes = std::make_unique<TOverlayPlanes>(
        logic.Scene.GLPaper, logic.BrushVisuals ? logic.BrushVisuals->GLPaperOverlay1 : nullptr,
        [](const std::string& name) -> TGLTexture* {
            TExtraImage* image = name == "PaperOverlay"    ? Overlay
                                 : name == "PaperUnderlay" ? Underlay
                                 : name == "BigRef"        ? BigRef
                                                           : nullptr;
            return image ? image->Texture : nullptr;
        });
    FClipboard = std::make_unique<TQtClipboard>();
    FClipboardOps = std::make_unique<TClipboardOps>(logic, logic.Sim(), *FArtworkOps, *FOverlayPlanes);
    TClipboardOps& ops = *FClipboardOps;
    ops.Clipboard = FClipboard.get();
    ops.Host.ShowSnapshotExportDialog = [this](bool show) {
        if (show)
            FArtworkOps->ShowSnapshotExportDialog();
        else
            ShowSnapshotExportDialog(*this, false, false);
    };
    ops.Host.CopyEnabled = [this] { return Action_Copy && Action_Copy->isEnabled(); };
    ops.Host.SetCopyEnabled = [this](bool on) {
        if (Action_Copy) Action_Copy->setEnabled(on);
    };

    // The underlay clears from the paint operations (clearing everything) and the layers panel.
    FPaintOps->Host.UnderlayLoaded = [] { return Underlay && Underlay->Loaded; };
    FPaintOps->Host.ClearUnderlay = [this] { FOverlayPlanes->ClearUnderlay(); };
    // A new paper size: the handle model and its scale follow the brush's radius.
    logic.Host.ScaleBrushHandle = [&logic] {
        if (logic.BrushVisuals) logic.BrushVisuals->OnBrushDimChange();
    };

    QMenu* menu = menuBar()->findChild<QMenu*>("MenuPaint");
    if (menu) menu->addSeparator();
    Action_Copy = MakeAction(menu, "Action_Copy", "Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)},
                             [&ops] { ops.ActionCopy(); });
    Action_Paste = MakeAction(menu, "Action_Paste", "Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)},
                              [&ops] { ops.ActionPaste(); });
}

} // namespace lw

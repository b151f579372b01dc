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

// FArtworkOps and FPaintOps must exist before this runs, since both are dereferenced here, and the
// Paint menu must already carry its object name for the lookup below to find it.
void TFormMain::CreateClipboardActions() {
    TMainWindow& logic = *FLogic;
    // The lookup reads the global images at each call, so one created or replaced later is still
    // found. An unknown name or a missing image gives nullptr.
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
    // A raw pointer: FClipboard keeps ownership and is declared before FClipboardOps, so the
    // member order destroys the operations first.
    ops.Clipboard = FClipboard.get();
    ops.Host.ShowSnapshotExportDialog = [this](bool show) {
        if (show)
            FArtworkOps->ShowSnapshotExportDialog();
        else
            ShowSnapshotExportDialog(*this, false, false);
    };
    // These hooks are set before the two actions are made below, hence the null checks: until then
    // Copy reports disabled and enabling it does nothing.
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

// Returns the stored list that stands in for the action's own shortcuts, or nullptr when the
// action's shortcuts are the live ones: keys not away, or an action other than Copy and Paste.
QList<QKeySequence>* TFormMain::AwayKeys(const QAction& a) {
    if (!FCopyPasteAway) return nullptr;
    if (&a == Action_Copy) return &FAwayCopyKeys;
    if (&a == Action_Paste) return &FAwayPasteKeys;
    return nullptr;
}

// The early return protects the stored keys. A second call with true would otherwise read the
// already emptied shortcuts, store an empty list over Ctrl+C, and leave Copy without a key on the
// return.
void TFormMain::SetCopyPasteKeysAway(bool away) {
    if (away == FCopyPasteAway) return;
    if (away) {
        FAwayCopyKeys = Action_Copy ? Action_Copy->shortcuts() : QList<QKeySequence>{};
        FAwayPasteKeys = Action_Paste ? Action_Paste->shortcuts() : QList<QKeySequence>{};
        for (QAction* a : {Action_Copy, Action_Paste})
            if (a) a->setShortcuts({});
        FCopyPasteAway = true;
    } else {
        FCopyPasteAway = false;
        if (Action_Copy) Action_Copy->setShortcuts(FAwayCopyKeys);
        if (Action_Paste) Action_Paste->setShortcuts(FAwayPasteKeys);
    }
}

// Repeats the choice made in AwayKeys, which is not const and so cannot be called from here; a
// further action whose keys are given up needs adding to both.
QList<QKeySequence> TFormMain::ActionKeys(const QAction& a) const {
    if (FCopyPasteAway && &a == Action_Copy) return FAwayCopyKeys;
    if (FCopyPasteAway && &a == Action_Paste) return FAwayPasteKeys;
    return a.shortcuts();
}

// While away, new keys go only to the stored list, and SetCopyPasteKeysAway(false) installs them.
// Set on the action directly, they would be active at once and then be overwritten by the old list
// on the return.
void TFormMain::SetActionKeys(QAction& a, const QList<QKeySequence>& keys) {
    if (QList<QKeySequence>* away = AwayKeys(a))
        *away = keys;
    else
        a.setShortcuts(keys);
}

} // namespace lw

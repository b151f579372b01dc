// The main window's Layer menu: select the layer below or above (the layers cycle while the
// thumbnail list, which selects rows, is not there), swap the top two layers, merge. Nothing happens
// while a stroke is in progress.
#include "uFormMain.h"

#include <QAction>
#include <QMenu>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uGLContext.h"
#include "uPaintSim.h"

namespace lw {

void TFormMain::CreateLayerActions() {
    QMenu* menu = new QMenu(tr("&Layer"), this);
    menu->setObjectName("MenuLayer");
    auto make = [this, menu](const char* name, const char* caption, QList<QKeySequence> keys, auto run) {
        auto* a = new QAction(tr(caption), this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, run] {
            if (BrushHead && BrushHead->IsStroking()) return;
            if (FProgramContext) FProgramContext->MakeCurrent();
            run(FLogic->Sim());
            if (CacheManager) CacheManager->UpdateAllCache();
            FLogic->UpdateUndoRedoEnabled();
            RenderAndRepaint();
        });
        return a;
    };
    Action_LayerBelow = make("Action_LayerBelow", "Select layer below", {QKeySequence(Qt::Key_L)},
                             [](TModPaintSim& sim) { sim.UserCycleLayers(true); });
    Action_LayerAbove = make("Action_LayerAbove", "Select layer above", {QKeySequence(Qt::SHIFT | Qt::Key_L)},
                             [](TModPaintSim& sim) { sim.UserCycleLayers(true); });
    Action_Layer_Swap =
        make("Action_Layer_Swap", "Swap Layers", {}, [](TModPaintSim& sim) { sim.UserSwapLayers(0, 1); });
    Action_Layer_Merge =
        make("Action_Layer_Merge", "Merge Layers", {}, [](TModPaintSim& sim) { sim.MergeLayers(false); });
}

} // namespace lw

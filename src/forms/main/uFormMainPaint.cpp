// The main window's Paint and Layer menus: clearing, drying, wetting, settling, lifting, snapping
// down, flips and the pigment adjuster; adding, deleting, duplicating, swapping, selecting and
// merging layers. Each is an action with its shortcut, run with the program's context current; the
// screen hint over the canvas shows their progress and done texts.
#include "uFormMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "uArtworkOps.h"
#include "uCacheManager.h"
#include "uGLContext.h"
#include "uLayerOps.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uRecorderPlayback.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {

// Menu, shortcut and trigger() all pass through the same handler, which makes the context current,
// runs the operation and then redraws. Adding the action to the window as well keeps its shortcut
// working when menu is null. The object name matters too, because other code finds actions by it.
QAction* TFormMain::MakeAction(QMenu* menu, const char* name, const char* caption, QList<QKeySequence> keys,
                               std::function<void()> run) {
    auto* a = new QAction(Tr(caption), this);
    a->setObjectName(name);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    if (menu) menu->addAction(a);
    // The connection owns its copy of run, which therefore lives as long as the action. Whatever
    // run refers to must live that long as well.
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        run();
        RenderAndRepaint();
    });
    return a;
}

// The label is a child of the canvas, so FCanvas must exist first and the label's positions count
// from the canvas's top left corner.
void TFormMain::CreateScreenHint() {
    FScreenHint = new QLabel(FCanvas);
    FScreenHint->setObjectName("Label_ScreenHint");
    FScreenHint->setStyleSheet("QLabel { background: rgba(40, 40, 40, 200); color: white; padding: 4px 12px; }");
    FScreenHint->hide();
    FScreenHintTimer = new QTimer(this);
    FScreenHintTimer->setSingleShot(true);
    FScreenHintTimer->setInterval(1250);
    connect(FScreenHintTimer, &QTimer::timeout, FScreenHint, &QWidget::hide);
    TMainWindowHost& h = FLogic->Host;
    h.DisplayHint = [this](const std::string& text, bool autoHide) {
        // Stopped before anything else, so a timer started for an earlier text cannot hide the new
        // one too soon.
        FScreenHintTimer->stop();
        // An empty text is the way to take the hint down.
        if (text.empty()) {
            FScreenHint->hide();
            return;
        }
        FScreenHint->setText(QString::fromStdString(text));
        // The label must have its new size before the move, because centring uses its width: a
        // canvas 1000 wide and a label 200 wide give x = 400.
        FScreenHint->adjustSize();
        FScreenHint->move((FCanvas->width() - FScreenHint->width()) / 2, 0);
        FScreenHint->show();
        FScreenHint->raise();
        // A text that hides itself can wait for the event loop to draw it. One that stays usually
        // stands for work about to run, when no paint event would arrive, so it is drawn at once.
        if (autoHide)
            FScreenHintTimer->start();
        else
            FScreenHint->repaint();
    };
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    h.WaitCursor = [](bool show) {
        if (show)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
}

// The menu's handlers hold a reference to the object FPaintOps owns, so it must not be replaced
// while these actions exist. FArtworkOps is read only when a callback runs, so it may be created
// later, but before the first clear or snap-down.
void TFormMain::CreatePaintActions() {
    FPaintOps = std::make_unique<TPaintOps>(*FLogic, FLogic->Sim());
    TPaintOps& p = *FPaintOps;
    p.Host.LastArtworkCleared = [this] { FArtworkOps->LastUsed.LastArtworkFile.clear(); };
    // The same call as the Save As action makes. Its result goes back to the snap-down that asked
    // for the save.
    p.Host.SaveArtworkForSnapDown = [this] { return FArtworkOps->GuardedSave(true, false); };
    if (FLogic->Playback) {
        // During playback a clear is skipped while the paper is translating. With no paper at all
        // it goes through to the operation.
        FLogic->Playback->Host.ClearPaper = [&p] {
            if (!Paper || !Paper->IsTranslating()) p.ClearFromIconOrPlayback();
        };
        // Playback asks the same presser that the paint operations use, so both share one record
        // of recent presses.
        FLogic->Playback->Host.ClearDoublePressed = [&p] { return p.ClearPresser.JustPressed(); };
    }
    QMenu* m = menuBar()->addMenu(Tr("&Paint"));
    m->setObjectName("MenuPaint");
    // A key without a modifier works wherever the focus is in the window, except that a focused
    // text field takes it as typing.
    Action_Clear_Active_Layer = MakeAction(m, "Action_Clear_Active_Layer", "Clear active layer",
                                           {QKeySequence(Qt::Key_C)}, [&p] { p.ActionClearActiveLayer(); });
    Action_Clear_Artwork =
        MakeAction(m, "Action_Clear_Artwork", "Clear all layers", {}, [&p] { p.ActionClearArtwork(); });
    Action_ClearActiveLayerWetPaintOnly =
        MakeAction(m, "Action_ClearActiveLayerWetPaintOnly", "Clear active paint only", {},
                   [&p] { p.ActionClearActiveLayerWetPaintOnly(); });
    Action_ClearActiveLayerSettledPaintOnly =
        MakeAction(m, "Action_ClearActiveLayerSettledPaintOnly", "Clear settled paint only", {},
                   [&p] { p.ActionClearActiveLayerSettledPaintOnly(); });
    m->addSeparator();
    Action_DryPaper = MakeAction(m, "Action_DryPaper", "Reduce surface moisture", {QKeySequence(Qt::Key_D)},
                                 [&p] { p.ActionDryPaper(); });
    Action_DryCompletely = MakeAction(m, "Action_DryCompletely", "Dry-to-touch",
                                      {QKeySequence(Qt::CTRL | Qt::Key_D)}, [&p] { p.ActionDryCompletely(); });
    Action_Rewet_Strokes = MakeAction(m, "Action_Rewet_Strokes", "Rewet strokes", {QKeySequence(Qt::Key_Y)},
                                      [&p] { p.ActionRewetStrokes(); });
    Action_WetWholePaper =
        MakeAction(m, "Action_WetWholePaper", "Wet Whole Paper", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y)},
                   [&p] { p.ActionWetWholePaper(); });
    m->addSeparator();
    // CreateHUD copies this pointer for the settle icon, so this method has to run before it.
    Action_SettlePaint = MakeAction(m, "Action_SettlePaint", "Settle paint", {QKeySequence(Qt::Key_V)},
                                    [&p] { p.ActionSettlePaint(); });
    Action_LiftPaint = MakeAction(m, "Action_LiftPaint", "Lift paint", {QKeySequence(Qt::SHIFT | Qt::Key_V)},
                                  [&p] { p.ActionLiftPaint(); });
    // From the menu the snap-down goes on at once; a shortcut assigned later asks first.
    Action_SnapDown = MakeAction(m, "Action_SnapDown", "Snap Down", {}, [&p] { p.ActionSnapDown(true); });
    Action_Reset_ActiveLayer = MakeAction(m, "Action_Reset_ActiveLayer", "Reset ActiveLayer", {},
                                          [&p] { p.ActionResetActiveLayer(); });
    m->addSeparator();
    ActionFlipH = MakeAction(m, "ActionFlipH", "Flip Horizontally", {QKeySequence(Qt::Key_H)},
                             [&p] { p.ActionFlipH(); });
    ActionFlipV = MakeAction(m, "ActionFlipV", "Flip Vertically", {}, [&p] { p.ActionFlipV(); });
    Action_Cycle_Pigment_Adjuster = MakeAction(m, "Action_Cycle_Pigment_Adjuster", "Rubber",
                                               {QKeySequence(Qt::Key_G)}, [&p] { p.ActionCyclePigmentAdjuster(); });
}

// As with the paint actions, the handlers refer to the object held by FLayerOps, which must
// outlive them. The menus stand in the bar in the order in which these methods are called.
void TFormMain::CreateLayerActions() {
    FLayerOps = std::make_unique<TLayerOps>(*FLogic, FLogic->Sim());
    TLayerOps& l = *FLayerOps;
    QMenu* m = menuBar()->addMenu(Tr("&Layer"));
    m->setObjectName("MenuLayer");
    // An empty key list leaves the action without a shortcut, but the menu and a lookup by object
    // name still reach it.
    Action_LayerAdd = MakeAction(m, "Action_LayerAdd", "Add layer", {}, [&l] { l.ActionLayerAdd(); });
    Action_LayerDelete = MakeAction(m, "Action_LayerDelete", "Delete layer", {}, [&l] { l.ActionLayerDelete(); });
    Action_Layer_Duplicate =
        MakeAction(m, "Action_Layer_Duplicate", "Duplicate layer", {}, [&l] { l.ActionLayerDuplicate(); });
    m->addSeparator();
    // L goes down and Shift+L goes up. Qt matches the whole combination, so the shifted press does
    // not also trigger this one.
    Action_LayerBelow = MakeAction(m, "Action_LayerBelow", "Select layer below", {QKeySequence(Qt::Key_L)},
                                   [&l] { l.ActionLayerBelow(); });
    Action_LayerAbove = MakeAction(m, "Action_LayerAbove", "Select layer above",
                                   {QKeySequence(Qt::SHIFT | Qt::Key_L)}, [&l] { l.ActionLayerAbove(); });
    Action_Layer_Swap = MakeAction(m, "Action_Layer_Swap", "Swap Layers", {}, [&l] { l.ActionLayerSwap(); });
    Action_Layer_Merge = MakeAction(m, "Action_Layer_Merge", "Merge Layers", {}, [&l] { l.ActionLayerMerge(); });
}

} // namespace lw
